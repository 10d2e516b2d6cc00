/*
 * Moves the settings records to and from the registry, driven by tables that pair a value name
 * with a record member. GroupReader and GroupWriter walk such a table, and std::visit picks the
 * Load or Store overload for the member's type, so the two sets of overloads must stay mirror
 * images. Name patterns are the exception: they live as separate values in a "List" key of their
 * own. A write clears the group before filling it, whereas a read leaves alone whatever the store
 * does not mention, so records should come in with their defaults set.
 */
#include "model/persistence.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "model/stored_values.h"
#include "platform/text.h"

namespace stampwise {

namespace {

using platform::Registry;
using platform::RegistryKey;
using platform::RegistryValueType;

std::u16string Quoted(std::u16string_view name) { return u"\"" + std::u16string(name) + u"\""; }

// Being noreturn, it lets callers use the checked optional right after the test without an else
// branch.
[[noreturn]] void WrongType(std::u16string_view key_path, const std::u16string& name,
                            std::u16string_view expected) {
  throw SettingsError(name, u"The stored value " + Quoted(name) + u" in " +
                                std::u16string(key_path) + u" is not " + std::u16string(expected) +
                                u".");
}

// Holds a reference to the key and a view of its path, so both must outlive the reader. The path
// serves only for error texts.
class GroupReader {
 public:
  GroupReader(const RegistryKey& key, std::u16string_view key_path)
      : key_(key), key_path_(key_path) {}

  template <class Record>
  void Read(std::span<const StoredValue<Record>> values, Record& record) const {
    for (const StoredValue<Record>& value : values) {
      const std::u16string name(value.name);
      const RegistryValueType type = key_.TypeOf(name);
      // An absent value is not an error: the field keeps what it had, normally its default.
      if (type == RegistryValueType::None) continue;
      std::visit([&](auto member) { Load(name, type, FieldOf(record, member)); }, value.field);
    }
  }

  [[nodiscard]] std::u16string Text(const std::u16string& name) const {
    std::optional<std::u16string> text = key_.ReadString(name);
    if (!text) WrongType(key_path_, name, u"a text");
    return std::move(*text);
  }

 private:
  // Any type but a dword is refused without being read, so a number stored as text raises the
  // error instead of being converted.
  [[nodiscard]] std::uint32_t Integer(const std::u16string& name, RegistryValueType type) const {
    const std::optional<std::uint32_t> value =
        type == RegistryValueType::Dword ? key_.ReadDword(name) : std::nullopt;
    if (!value) WrongType(key_path_, name, u"an integer (a dword)");
    return *value;
  }

  // Only the low byte counts: 0x102 gives 2, cbGrayed. The mask does not limit the result to the
  // three named states.
  void Load(const std::u16string& name, RegistryValueType type, TCheckBoxState& field) const {
    field = static_cast<TCheckBoxState>(Integer(name, type) & 0xFF);
  }
  void Load(const std::u16string& name, RegistryValueType type, bool& field) const {
    field = Integer(name, type) != 0;
  }
  // The cast brings back negative numbers, such as offsets: a stored 0xFFFFFFFF becomes -1.
  void Load(const std::u16string& name, RegistryValueType type, std::int32_t& field) const {
    field = static_cast<std::int32_t>(Integer(name, type));
  }
  void Load(const std::u16string& name, RegistryValueType type, std::uint32_t& field) const {
    field = Integer(name, type);
  }
  void Load(const std::u16string& name, RegistryValueType type, TDateTime& field) const {
    const std::optional<std::vector<std::uint8_t>> bytes =
        type == RegistryValueType::Binary ? key_.ReadBinary(name) : std::nullopt;
    // The size is checked before the loop below, which indexes eight bytes without further tests.
    if (!bytes || bytes->size() != sizeof(TDateTime)) {
      WrongType(key_path_, name, u"a date (8 bytes of binary data)");
    }
    // The bytes are put together lowest first, whatever the machine's own byte order, and the bits
    // are then taken as a floating-point date. 29221.0 is stored as 00 00 00 00 40 89 DC 40,
    // giving the bits 0x40DC894000000000.
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof bits; ++i) bits |= std::uint64_t{(*bytes)[i]} << (8 * i);
    field = std::bit_cast<TDateTime>(bits);
  }
  void Load(const std::u16string& name, RegistryValueType, std::u16string& field) const {
    field = Text(name);
  }

  const RegistryKey& key_;
  std::u16string_view key_path_;
};

// Keeps a reference to the open key, which must outlive it. The first value that fails throws,
// leaving the values written before it in the store.
class GroupWriter {
 public:
  explicit GroupWriter(RegistryKey& key) : key_(key) {}

  template <class Record>
  void Write(std::span<const StoredValue<Record>> values, const Record& record) {
    for (const StoredValue<Record>& value : values) {
      const std::u16string name(value.name);
      std::visit([&](auto member) { Check(name, Store(name, FieldOf(record, member))); },
                 value.field);
    }
  }

  void Text(const std::u16string& name, const std::u16string& text) {
    Check(name, key_.WriteString(name, text));
  }

 private:
  static void Check(const std::u16string& name, bool written) {
    if (!written) {
      throw SettingsError(name, u"The value " + Quoted(name) + u" cannot be stored.");
    }
  }

  bool Store(const std::u16string& name, TCheckBoxState field) {
    return key_.WriteDword(name, field);
  }
  bool Store(const std::u16string& name, bool field) {
    return key_.WriteDword(name, field ? 1 : 0);
  }
  bool Store(const std::u16string& name, std::int32_t field) {
    return key_.WriteDword(name, static_cast<std::uint32_t>(field));
  }
  bool Store(const std::u16string& name, std::uint32_t field) {
    return key_.WriteDword(name, field);
  }
  // Must write the very layout that the date overload of Load expects: eight bytes, lowest first.
  bool Store(const std::u16string& name, TDateTime field) {
    const auto bits = std::bit_cast<std::uint64_t>(field);
    std::vector<std::uint8_t> bytes(sizeof bits);
    for (std::size_t i = 0; i < sizeof bits; ++i)
      bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return key_.WriteBinary(name, bytes);
  }
  bool Store(const std::u16string& name, const std::u16string& field) {
    return key_.WriteString(name, field);
  }

  RegistryKey& key_;
};

// Patterns are appended, not replaced, so a list that already holds some keeps them in front. When
// the key is missing the list stays as it is.
void ReadNamePatterns(std::u16string_view list_path, TStringList& patterns, Registry& registry) {
  const std::unique_ptr<RegistryKey> list = registry.OpenKey(std::u16string(list_path), false);
  if (!list) return;
  const GroupReader reader(*list, list_path);
  // Every value of the key is a pattern, whatever its name.
  for (const std::u16string& name : list->ValueNames()) patterns.push_back(reader.Text(name));
}

// The record and its filter are separate tables over the same key, so their value names share one
// namespace and must not collide.
template <class Record, class Filter>
void ReadGroup(std::u16string_view key_path, std::span<const StoredValue<Record>> values,
               Record& record, std::span<const StoredValue<Filter>> filter_values, Filter& filter,
               Registry& registry) {
  const std::unique_ptr<RegistryKey> key = registry.OpenKey(std::u16string(key_path), false);
  if (!key) return;
  const GroupReader reader(*key, key_path);
  reader.Read(values, record);
  reader.Read(filter_values, filter);
}

// An empty text from the registry means success. The error carries no value name, because it
// concerns the store as a whole.
void Flush(Registry& registry) {
  const std::u16string problem = registry.Flush();
  if (!problem.empty()) throw SettingsError({}, problem);
}

// Removes the group's key (its "List" key first) so that no value of an older version stays.
void ClearGroup(std::u16string_view key_path, std::u16string_view list_path, Registry& registry) {
  const std::u16string key(key_path);
  if (!registry.KeyExists(key)) return;
  // An empty list_path marks a group without patterns, as the global settings are.
  if (!list_path.empty() && registry.KeyExists(std::u16string(list_path))) {
    registry.DeleteKey(std::u16string(list_path));
  }
  registry.DeleteKey(key);
}

// Names are the prefix followed by the position, so three patterns end in 0, 1 and 2. Shortening
// the list leaves no stale higher numbers only because ClearGroup has removed the old key first.
void WriteNamePatterns(std::u16string_view list_path, const TStringList& patterns,
                       Registry& registry) {
  const std::unique_ptr<RegistryKey> list = registry.OpenKey(std::u16string(list_path), true);
  if (!list) return;
  GroupWriter writer(*list);
  for (std::size_t position = 0; position < patterns.size(); ++position) {
    writer.Text(std::u16string(kListValuePrefix) + AsciiToU16(std::to_string(position)),
                patterns[position]);
  }
}

// The order matters: clear, create, fill, flush. The old values are gone before the new ones are
// written, so a failure midway leaves a partial group rather than the previous one. If the key
// cannot be created, the values and patterns are skipped but the removal is still flushed.
template <class Record, class Filter>
void WriteGroup(std::u16string_view key_path, std::span<const StoredValue<Record>> values,
                const Record& record, std::span<const StoredValue<Filter>> filter_values,
                const Filter& filter, std::u16string_view list_path, Registry& registry) {
  ClearGroup(key_path, list_path, registry);
  if (const std::unique_ptr<RegistryKey> key = registry.OpenKey(std::u16string(key_path), true)) {
    GroupWriter writer(*key);
    writer.Write(values, record);
    writer.Write(filter_values, filter);
    WriteNamePatterns(list_path, filter.NameList, registry);
  }
  Flush(registry);
}

}  // namespace

void ReadFileConfig(TFile& files, Registry& registry) {
  ReadGroup(kFileKey, FileValues(), files, FileFilterValues(), files.Filter, registry);
  ReadNamePatterns(kFileListKey, files.Filter.NameList, registry);
}

void ReadFolderConfig(TFolder& folders, Registry& registry) {
  ReadGroup(kFolderKey, FolderValues(), folders, FolderFilterValues(), folders.Filter, registry);
  ReadNamePatterns(kFolderListKey, folders.Filter.NameList, registry);
}

void ReadSettingsConfig(TSettings& settings, Registry& registry) {
  const std::unique_ptr<RegistryKey> key = registry.OpenKey(std::u16string(kGlobalKey), false);
  if (!key) return;
  GroupReader(*key, kGlobalKey).Read(SettingsValues(), settings);
}

void WriteFileConfig(const TFile& files, Registry& registry) {
  WriteGroup(kFileKey, FileValues(), files, FileFilterValues(), files.Filter, kFileListKey,
             registry);
}

void WriteFolderConfig(const TFolder& folders, Registry& registry) {
  WriteGroup(kFolderKey, FolderValues(), folders, FolderFilterValues(), folders.Filter,
             kFolderListKey, registry);
}

void WriteSettingsConfig(const TSettings& settings, Registry& registry) {
  ClearGroup(kGlobalKey, {}, registry);
  if (const std::unique_ptr<RegistryKey> key = registry.OpenKey(std::u16string(kGlobalKey), true)) {
    GroupWriter(*key).Write(SettingsValues(), settings);
  }
  Flush(registry);
}

// Nothing is carried over from the legacy key; it is simply removed. The version is written again
// on every call, so repeating the call does no harm.
void MigrateAllConfig(Registry& registry) {
  // Opening serves only as a test of existence. The returned key is a temporary, already released
  // when the deletion runs.
  if (registry.OpenKey(std::u16string(kLegacyKey), false)) {
    registry.DeleteKey(std::u16string(kLegacyKey));
  }
  if (const std::unique_ptr<RegistryKey> key =
          registry.OpenKey(std::u16string(kProgramKey), true)) {
    GroupWriter(*key).Text(std::u16string(kVersionValue), std::u16string(kVersion));
  }
  Flush(registry);
}

// Loading also writes, since migration comes first, and a failed flush there throws before any
// record is read. A wrong value in one group likewise keeps the later groups from being read.
void ReadAllConfig(TSettings& settings, TFolder& folders, TFile& files, Registry& registry) {
  MigrateAllConfig(registry);
  ReadSettingsConfig(settings, registry);
  ReadFolderConfig(folders, registry);
  ReadFileConfig(files, registry);
}

// A cleared save flag leaves that group's stored values untouched rather than removing them. The
// flags themselves are in the settings record, which is written regardless, so switching saving
// off is remembered.
void WriteAllConfig(const TSettings& settings, const TFolder& folders, const TFile& files,
                    Registry& registry) {
  if (settings.FileSave) WriteFileConfig(files, registry);
  if (settings.FolderSave) WriteFolderConfig(folders, registry);
  WriteSettingsConfig(settings, registry);
}

}  // namespace stampwise
