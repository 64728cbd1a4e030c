#pragma once
// INI-style settings documents: sections of key=value texts, read from and
// written back to one file, optionally scrambled as runs of three-digit
// numbers.
//
// The file format is shared with files that exist already, so its quirks are
// kept: new sections and keys go to the front, so a read and write-back
// reverses their order; a line counts as a header only when it is longer than
// three characters and its next-to-last character is ']' (so "[]" is not one);
// lines are read in pieces of at most 1499 characters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/byte_stream.h"
#include "platform/game_files.h"

namespace zub {

// Scrambled text: byte p is XORed with a mask made from the key and written
// as three decimal digits.
std::string ScrambleText(std::string_view plain, uint8_t key);
// Nothing when the length is not a multiple of 3.
std::optional<std::string> UnscrambleText(std::string_view digits, uint8_t key);

// The sections and entries in memory, with the reading and writing rules of
// the file format. Items are kept in creation order; the file lists them
// newest first.
class SettingsDocument {
 public:
  static constexpr size_t kPieceLength = 1499;

  // Reads file bytes into the document (on top of what it holds).
  void Parse(std::string_view bytes, uint8_t scrambleKey);
  // The file text of the whole document.
  std::string Serialize(uint8_t scrambleKey) const;

  // The set rule: makes sure the section exists, then (for a non-empty key)
  // creates or replaces the entry.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  const std::string* Find(std::string_view section, std::string_view key) const;
  // The sections' names, in the order they were made.
  std::vector<std::string> SectionNames() const;

  bool Empty() const { return sections_.empty(); }
  void Clear();

  // In a save state: every section and entry in creation order, and back
  // (nothing for a damaged record).
  void Write(ByteWriter& out) const;
  static std::optional<SettingsDocument> Read(ByteReader& in);

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // creation order
    std::unordered_map<std::string, size_t> index;
  };
  void ParseLine(std::string_view line, uint8_t scrambleKey, std::string& current);

  std::vector<Section> sections_;  // creation order
  std::unordered_map<std::string, size_t> index_;
};

// A settings document bound to its file. When held (after Open) reads and
// writes touch only memory and Close writes the file once; otherwise every
// read loads the file and every write loads, changes and writes it.
class SettingsFile {
 public:
  // The longest full path a settings file may have.
  static constexpr size_t kMaxPathLength = 254;
  static constexpr size_t kStringCapacity = 512;
  static constexpr size_t kNumberCapacity = 30;
  static constexpr size_t kBoolCapacity = 4;

  // With the game's files the path is a name among them (the game
  // directory, or the saves folder); without, it is used as given. A path longer than kMaxPathLength is refused: the file is
  // never read or written and the document stays in memory only.
  //
  // Only a missing file reads as an empty document. A file that exists but
  // cannot be read (permissions, no free descriptor, an I/O error) is
  // reported with its cause and left alone: it reads as empty, but is
  // marked unwritable, so it is never replaced by what the document holds.
  SettingsFile(const std::string& path, GameFiles* game);
  virtual ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  void SetScrambleKey(uint32_t key) { scrambleKey_ = static_cast<uint8_t>(key); }
  void Open();
  // Writes the whole document to the file and frees it; true when the file
  // was written.
  bool Close();

  std::string ReadString(std::string_view section, std::string_view key,
                         std::optional<std::string_view> fallback);
  int32_t ReadNumber(std::string_view section, std::string_view key, int32_t fallback);
  bool ReadBool(std::string_view section, std::string_view key, bool fallback);
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteNumber(std::string_view section, std::string_view key, int32_t value);

  bool Held() const { return held_; }
  bool PathAccepted() const { return pathAccepted_; }
  const std::string& Path() const { return path_; }

  // In a save state: the open file as the scripts have it (its name among
  // the game's files, its key, what it holds in memory), and back, bound to
  // `game` (nothing for a damaged record). Reading touches no file.
  void Write(ByteWriter& out) const;
  static std::unique_ptr<SettingsFile> Read(ByteReader& in, GameFiles* game);
  // Lets go of the document without writing it (a loaded state replaces it).
  void Forget() {
    held_ = false;
    document_.Clear();
  }

 private:
  void Load();
  bool Save();
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                   size_t capacity);

  GameFiles* game_ = nullptr;
  std::string name_;  // in the game's files
  std::string path_;  // the full path, for messages
  bool pathAccepted_ = false;
  bool unwritable_ = false;
  bool held_ = false;
  uint8_t scrambleKey_ = 0;
  SettingsDocument document_;
};

// The standard library's leading-integer conversion (leading white space and
// a sign allowed, stops at the first non-digit, 0 without digits), saturated
// to 32 bits.
int32_t LeadingInteger(std::string_view text);

}  // namespace zub
