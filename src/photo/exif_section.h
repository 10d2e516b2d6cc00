#pragma once
// A section of an EXIF container: the tags of one directory, sorted by ID.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "photo/exif_tag.h"
#include "photo/tiff_parser.h"

namespace stampwise {

enum TExifSectionKind { esGeneral, esDetails, esInterop, esGPS, esThumbnail, esMakerNote };
inline constexpr int kSectionCount = 6;

class TCustomExifData;

class TExifSection {
 public:
  TExifSection(TExifSectionKind kind, TCustomExifData& owner);
  virtual ~TExifSection() = default;
  TExifSection(const TExifSection&) = delete;
  TExifSection& operator=(const TExifSection&) = delete;

  [[nodiscard]] TExifSectionKind Kind() const { return kind_; }
  [[nodiscard]] const std::vector<TExifTag>& Tags() const { return tags_; }
  [[nodiscard]] bool Empty() const { return tags_.empty(); }
  [[nodiscard]] const TExifTag* Find(std::uint16_t id) const;
  [[nodiscard]] TMetadataLoadErrors LoadErrors() const { return load_errors_; }
  [[nodiscard]] std::uint32_t FirstTagHeaderOffset() const { return first_tag_header_offset_; }
  [[nodiscard]] bool Modified() const { return modified_; }
  void ClearModified() { modified_ = false; }
  [[nodiscard]] virtual bool Extendable() const { return false; }

  // Stores a value, adding the tag when it is missing; raises when the section cannot hold it.
  void SetValue(std::uint16_t id, std::uint16_t data_type, std::int32_t element_count,
                std::vector<std::uint8_t> data);
  // ASCII text with its terminating zero.
  void SetString(std::uint16_t id, std::string_view text);
  // One LONG, or one SHORT when the tag already is a single SHORT and the value fits.
  void SetCardinal(std::uint16_t id, std::uint32_t value, bool keep_short);
  bool Remove(std::uint16_t id);

  void Clear();
  void Load(const TTiffParser& parser, const TFoundTiffDirectory& directory);

 private:
  void CheckChange(const TExifTag* existing, std::uint16_t data_type,
                   std::int32_t element_count) const;
  void Changed();

  TExifSectionKind kind_;
  TCustomExifData& owner_;
  std::vector<TExifTag> tags_;
  TMetadataLoadErrors load_errors_ = 0;
  std::uint32_t first_tag_header_offset_ = 0;
  bool modified_ = false;
};

// The loading container's sections, to which tags may be added.
class TExtendableExifSection final : public TExifSection {
 public:
  using TExifSection::TExifSection;
  [[nodiscard]] bool Extendable() const override { return true; }

  // A new tag with a zeroed value; raises ETagAlreadyExists when the ID is taken.
  void Add(std::uint16_t id, std::uint16_t data_type, std::int32_t element_count);
  void AddOrUpdate(std::uint16_t id, std::uint16_t data_type, std::int32_t element_count,
                   std::vector<std::uint8_t> data) {
    SetValue(id, data_type, element_count, std::move(data));
  }
};

}  // namespace stampwise
