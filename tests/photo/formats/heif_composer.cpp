/*
 * Composes small HEIF files byte by byte from a list of items and a layout. ComposeHeif writes
 * ftyp, meta and mdat in that order; Meta describes the items and computes where each extent will
 * lie, and ComposeHeif then stores the bytes. The two share no position table, so both must walk
 * items and extents in the same reverse order with the same three filler bytes after each extent.
 * Values are not checked, which lets tests ask for layouts that a reader should refuse.
 */
#include "heif_composer.h"

#include <algorithm>

namespace stampwise::testing {
namespace {

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Writes the low bytes of the value, big-endian: 0x0102 in 4 bytes gives 00 00 01 02. A width of 0
// writes nothing, which is how an absent base offset field is left out. Higher bytes that do not
// fit are dropped, and the width must not exceed 8.
void AppendNumber(Bytes& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = bytes; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// A box whose payload starts with a version byte and three flag bytes, here zero.
Bytes FullBox(const std::string& type, std::uint8_t version, const Bytes& payload) {
  Bytes body = {version, 0, 0, 0};
  Append(body, payload);
  return Box(type, body);
}

// A half-open range of one item's data; item is the index in the list, not the item's id.
struct Extent {
  std::size_t item;
  std::size_t begin;
  std::size_t end;
};

// Splits {12, 60} of a 100-byte item give 0-12, 12-60 and 60-100; no splits give one extent. The
// splits must ascend and stay within the data, or a length would wrap around.
std::vector<std::vector<Extent>> ExtentsOf(const std::vector<HeifComposedItem>& items) {
  std::vector<std::vector<Extent>> extents(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::size_t begin = 0;
    for (const std::size_t split : items[i].splits) {
      extents[i].push_back({i, begin, split});
      begin = split;
    }
    extents[i].push_back({i, begin, items[i].data.size()});
  }
  return extents;
}

// mdat_payload is the file offset of the first byte inside mdat. It changes only the values of the
// fields, not their widths.
Bytes Meta(const std::vector<HeifComposedItem>& items, const HeifLayout& layout,
           std::uint64_t mdat_payload) {
  Bytes meta =
      FullBox("hdlr", 0, {0, 0, 0, 0, 'p', 'i', 'c', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Bytes iinf_payload;
  AppendNumber(iinf_payload, items.size(), 2);
  for (const HeifComposedItem& item : items) {
    Bytes infe;
    // The item id has four bytes from infe version 3 on and two before.
    AppendNumber(infe, item.id, layout.infe_version >= 3 ? 4 : 2);
    AppendNumber(infe, item.protection, 2);
    if (layout.infe_version >= 2) {
      infe.insert(infe.end(), item.type.begin(), item.type.end());
      AppendText(infe, "");
      if (item.type == "mime") {
        AppendText(infe, item.content_type);
        if (!item.content_encoding.empty()) AppendText(infe, item.content_encoding);
      }
    } else {
      AppendText(infe, "");
      AppendText(infe, item.content_type);
      AppendText(infe, item.content_encoding);
    }
    Append(iinf_payload, FullBox("infe", layout.infe_version, infe));
  }
  Append(meta, FullBox("iinf", 0, iinf_payload));

  const auto extents = ExtentsOf(items);
  // mdat holds the extents of every item stored there, last first; idat the others in order.
  std::vector<std::uint64_t> positions;
  Bytes idat;
  std::uint64_t mdat_at = 0;
  std::vector<std::vector<std::uint64_t>> offset_of(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) offset_of[i].resize(extents[i].size());
  for (std::size_t i = items.size(); i-- > 0;) {
    for (std::size_t e = extents[i].size(); e-- > 0;) {
      const Extent& extent = extents[i][e];
      const std::uint64_t length = extent.end - extent.begin;
      // Only method 1 goes to idat. An item with method 2 still has its bytes in mdat; just its
      // method field says otherwise.
      if (items[i].construction == 1) continue;
      // With a base offset field the offsets count from the mdat payload, otherwise from the start
      // of the file. With the payload at 500 and a last item of 40 bytes, that item is at 500 and
      // the extent after it at 500 + 40 + 3 = 543.
      offset_of[i][e] = mdat_at + (layout.base_offset_size ? 0 : mdat_payload);
      mdat_at += length + 3;
    }
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].construction != 1) continue;
    for (std::size_t e = 0; e < extents[i].size(); ++e) {
      // Offsets of method 1 count from the start of the idat payload, so the base offset written
      // for these items is 0.
      offset_of[i][e] = idat.size();
      idat.insert(idat.end(),
                  items[i].data.begin() + static_cast<std::ptrdiff_t>(extents[i][e].begin),
                  items[i].data.begin() + static_cast<std::ptrdiff_t>(extents[i][e].end));
    }
  }
  // Each field size takes half a byte: offsets and lengths of 4 bytes give 0x44.
  Bytes iloc = {static_cast<std::uint8_t>(layout.offset_size << 4 | layout.length_size),
                static_cast<std::uint8_t>(layout.base_offset_size << 4)};
  AppendNumber(iloc, items.size(), layout.iloc_version < 2 ? 2 : 4);
  for (std::size_t i = 0; i < items.size(); ++i) {
    AppendNumber(iloc, items[i].id, layout.iloc_version < 2 ? 2 : 4);
    // Version 0 has no method field, so a method other than 0 would not show in the file.
    if (layout.iloc_version >= 1) AppendNumber(iloc, items[i].construction, 2);
    AppendNumber(iloc, items[i].data_reference, 2);
    AppendNumber(iloc, items[i].construction == 1 ? 0 : mdat_payload, layout.base_offset_size);
    AppendNumber(iloc, extents[i].size(), 2);
    for (std::size_t e = 0; e < extents[i].size(); ++e) {
      AppendNumber(iloc, offset_of[i][e], layout.offset_size);
      AppendNumber(iloc, extents[i][e].end - extents[i][e].begin, layout.length_size);
    }
  }
  Append(meta, FullBox("iloc", layout.iloc_version, iloc));
  if (!idat.empty()) Append(meta, Box("idat", idat));
  return FullBox("meta", 0, meta);
}

}  // namespace

Bytes Box(const std::string& type, const Bytes& payload) {
  Bytes box;
  // The size counts the 8 header bytes too: a payload of 40 gives 48. The type must have four
  // characters.
  AppendNumber(box, payload.size() + 8, 4);
  box.insert(box.end(), type.begin(), type.end());
  Append(box, payload);
  return box;
}

Bytes ComposeHeif(const std::vector<HeifComposedItem>& items, const HeifLayout& layout) {
  Bytes ftyp_payload(layout.brand.begin(), layout.brand.end());
  AppendNumber(ftyp_payload, 0, 4);
  for (const std::string& brand : {std::string("mif1"), layout.brand}) {
    ftyp_payload.insert(ftyp_payload.end(), brand.begin(), brand.end());
  }
  // Keeps only the major brand and the minor version, so that no compatible brand marks the file
  // as HEIF.
  if (layout.brand == "isom") ftyp_payload.resize(8);
  const Bytes ftyp = Box("ftyp", ftyp_payload);
  // The meta box's size does not depend on the offsets it holds.
  const std::uint64_t mdat_payload = ftyp.size() + Meta(items, layout, 0).size() + 8;
  Bytes file = ftyp;
  Append(file, Meta(items, layout, mdat_payload));
  Bytes mdat;
  const auto extents = ExtentsOf(items);
  // Must match the order in Meta, or the offsets in iloc would point at other bytes.
  for (std::size_t i = items.size(); i-- > 0;) {
    if (items[i].construction == 1) continue;
    for (std::size_t e = extents[i].size(); e-- > 0;) {
      mdat.insert(mdat.end(),
                  items[i].data.begin() + static_cast<std::ptrdiff_t>(extents[i][e].begin),
                  items[i].data.begin() + static_cast<std::ptrdiff_t>(extents[i][e].end));
      // The filler keeps neighbouring extents apart, so that a write running past an extent's end
      // does not land in the next one unnoticed.
      mdat.insert(mdat.end(), 3, 0xEE);
    }
  }
  Append(file, Box("mdat", mdat));
  return file;
}

Bytes ExifItemData(const Bytes& tiff) {
  // The offset counts from the end of its own four bytes: 6 skips "Exif" and two zeros, so the
  // TIFF structure starts at byte 10 of the item.
  Bytes data = {0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0};
  Append(data, tiff);
  return data;
}

}  // namespace stampwise::testing
