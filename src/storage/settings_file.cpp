/*
 * Keeps settings as ordered sections of key and value texts, parsed from and written back to
 * INI-style text, with names and values optionally scrambled into decimal digits. A SettingsFile
 * ties such a document to a path, either among the game's files or used directly. Without Open, a
 * read or write loads the file, works and drops the document again; between Open and Close the
 * work stays in memory, and Close saves it. Write and Read carry the same state through a byte
 * stream.
 */
#include "storage/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "base/log.h"
#include "platform/files.h"
#include "platform/game_files.h"

namespace zub {
namespace {

// Names and values are C texts: whatever follows a NUL byte is not part of
// them.
std::string_view CText(std::string_view text) { return text.substr(0, text.find('\0')); }

// Masks repeat every 256 bytes: the first seven shift the key left, the last is the key itself,
// and those between are 0 and leave the byte plain. Key 3 gives 6, 12 and 24 for the first three
// bytes and 3 for the 256th.
uint8_t ScrambleMask(size_t position, uint8_t key) {
  const unsigned shift = (position + 1) % 256;
  if (shift == 0) return key;
  if (shift < 8) return static_cast<uint8_t>(key << shift);
  return 0;
}

// Files made on devices whose text mode turns CR LF into LF read the same
// here: a CR right before a LF is dropped, any other CR stays.
std::string TextModeLines(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return text;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Reads like C's atoi, but an out-of-range number saturates: "12ab" gives 12, "-7" gives -7,
// "99999999999" gives INT32_MAX, and text without leading digits gives 0.
int32_t LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // One above INT32_MAX must pass, since it is the size of INT32_MIN; stopping past it keeps
    // `value` far from overflowing its 64 bits.
    if (value > int64_t{INT32_MAX} + 1) break;  // saturated either way
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Each byte becomes three digits, so the result holds nothing that Parse could mistake for '=',
// ']' or a line end. "A" (65) with key 3 is 65 ^ 6 = 71, written 071.
std::string ScrambleText(std::string_view plain, uint8_t key) {
  std::string digits;
  digits.reserve(plain.size() * 3);
  char group[4];
  for (size_t p = 0; p < plain.size(); ++p) {
    const unsigned byte = static_cast<uint8_t>(plain[p]) ^ ScrambleMask(p, key);
    std::snprintf(group, sizeof group, "%03u", byte);
    digits.append(group, 3);
  }
  return digits;
}

// Undoes ScrambleText: 071 with key 3 is 71 ^ 6 = 65, "A". Only the length is checked; a group
// without leading digits reads as 0, and 300 keeps its low eight bits, 44.
std::optional<std::string> UnscrambleText(std::string_view digits, uint8_t key) {
  if (digits.size() % 3 != 0) return std::nullopt;
  std::string plain;
  plain.reserve(digits.size() / 3);
  for (size_t p = 0; p * 3 < digits.size(); ++p) {
    const auto byte = static_cast<uint8_t>(LeadingInteger(digits.substr(p * 3, 3)) & 0xFF);
    plain += static_cast<char>(byte ^ ScrambleMask(p, key));
  }
  return plain;
}

// --- SettingsDocument ---

void SettingsDocument::Clear() {
  sections_.clear();
  index_.clear();
}

// The last Set for a key wins but keeps the key's first position. An empty key still creates the
// section, which is how Parse makes a section without entries.
void SettingsDocument::Set(std::string_view sectionName, std::string_view key, std::string_view value) {
  sectionName = CText(sectionName);
  key = CText(key);
  auto found = index_.find(std::string(sectionName));
  if (found == index_.end()) {
    found = index_.emplace(std::string(sectionName), sections_.size()).first;
    sections_.push_back(Section{std::string(sectionName), {}, {}});
  }
  if (key.empty()) return;
  Section& section = sections_[found->second];
  const auto entry = section.index.find(std::string(key));
  if (entry != section.index.end()) {
    section.entries[entry->second].second = CText(value);
    return;
  }
  section.index.emplace(std::string(key), section.entries.size());
  section.entries.emplace_back(std::string(key), std::string(CText(value)));
}

std::vector<std::string> SettingsDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

const std::string* SettingsDocument::Find(std::string_view sectionName, std::string_view key) const {
  const auto section = index_.find(std::string(CText(sectionName)));
  if (section == index_.end()) return nullptr;
  const Section& s = sections_[section->second];
  const auto entry = s.index.find(std::string(CText(key)));
  return entry == s.index.end() ? nullptr : &s.entries[entry->second].second;
}

void SettingsDocument::Parse(std::string_view bytes, uint8_t scrambleKey) {
  const std::string text = TextModeLines(bytes);
  std::string current;  // lines before the first header belong to ""
  size_t pos = 0;
  while (pos < text.size()) {
    // A line longer than kPieceLength is cut into pieces, and each piece is then parsed as a line
    // of its own.
    const std::string_view piece = std::string_view(text).substr(pos, kPieceLength);
    const size_t lineEnd = piece.find('\n');
    const size_t length = lineEnd == std::string_view::npos ? piece.size() : lineEnd + 1;
    const std::string_view line = CText(piece.substr(0, length));
    pos += length;
    if (!line.empty()) ParseLine(line, scrambleKey, current);
  }
}

void SettingsDocument::ParseLine(std::string_view line, uint8_t scrambleKey, std::string& current) {
  // The line still ends in its LF, so a header has its ']' just before that. The name stops at the
  // first ']': "[a]b]" names section a.
  if (line.size() > 3 && line[0] == '[' && line[line.size() - 2] == ']') {
    const std::string_view name = line.substr(1, line.find(']', 1) - 1);
    if (name.empty()) return;
    if (scrambleKey == 0) {
      current = name;
    } else {
      const auto plain = UnscrambleText(name, scrambleKey);
      current = plain ? std::string(CText(*plain)) : "-";
    }
    return;
  }
  std::string_view key, value;
  const size_t equals = line.find('=');
  // A line without '=' or starting with it leaves the key empty, so Set makes sure the current
  // section exists and stores no entry.
  if (equals != std::string_view::npos && equals > 0) {
    key = line.substr(0, equals);
    value = line.substr(equals + 1);
    value = value.substr(0, value.find('\n'));
  }
  if (scrambleKey == 0) {
    Set(current, key, value);
    return;
  }
  const auto plainKey = UnscrambleText(key, scrambleKey);
  const auto plainValue = UnscrambleText(value, scrambleKey);
  if (!plainKey || !plainValue)
    Set(current, "-", "-");
  else
    Set(current, *plainKey, *plainValue);
}

std::string SettingsDocument::Serialize(uint8_t scrambleKey) const {
  auto item = [scrambleKey](const std::string& text) {
    return scrambleKey == 0 ? text : ScrambleText(text, scrambleKey);
  };
  std::string out;
  // The newest sections and entries go out first, while Parse appends in file order, so a parse
  // followed by a serialize turns the order around: a, b comes out as b, a.
  for (auto section = sections_.rbegin(); section != sections_.rend(); ++section) {
    out += '[' + item(section->name) + "]\n";
    for (auto entry = section->entries.rbegin(); entry != section->entries.rend(); ++entry)
      out += item(entry->first) + '=' + item(entry->second) + '\n';
    // Parse creates a section at the first line after its header, so this blank line brings back a
    // section that has no entries.
    out += '\n';
  }
  return out;
}

// --- SettingsFile ---

SettingsFile::SettingsFile(const std::string& path, GameFiles* game)
    : game_(game), name_(game ? path : std::string()), path_(game ? game->GamePath(path) : path) {
  // Checked on the full path. A refused path makes Load read nothing and Save fail with a log
  // line.
  pathAccepted_ = path_.size() <= kMaxPathLength && path_.find('\0') == std::string::npos;
}

SettingsFile::~SettingsFile() {
  if (held_) Close();
}

void SettingsDocument::Write(ByteWriter& out) const {
  out.U32(static_cast<uint32_t>(sections_.size()));
  for (const Section& section : sections_) {
    out.Text(section.name);
    out.U32(static_cast<uint32_t>(section.entries.size()));
    for (const auto& [key, value] : section.entries) {
      out.Text(key);
      out.Text(value);
    }
  }
}

std::optional<SettingsDocument> SettingsDocument::Read(ByteReader& in) {
  SettingsDocument document;
  const uint32_t sections = in.Count(8);
  for (uint32_t i = 0; i < sections && !in.Failed(); ++i) {
    Section section;
    section.name = in.Text();
    const uint32_t entries = in.Count(8);
    for (uint32_t k = 0; k < entries && !in.Failed(); ++k) {
      std::string key = in.Text();
      std::string value = in.Text();
      // A repeated key or section name would leave an entry the index cannot reach, so the whole
      // document is refused.
      if (!section.index.try_emplace(key, section.entries.size()).second) return std::nullopt;
      section.entries.emplace_back(std::move(key), std::move(value));
    }
    if (!document.index_.try_emplace(section.name, document.sections_.size()).second) return std::nullopt;
    document.sections_.push_back(std::move(section));
  }
  if (in.Failed()) return std::nullopt;
  return document;
}

void SettingsFile::Write(ByteWriter& out) const {
  out.Bool(game_ != nullptr);
  // Among game files the relative name is written, so Read resolves it against the GameFiles it is
  // given.
  out.Text(game_ ? name_ : path_);
  out.Bool(unwritable_);
  out.Bool(held_);
  out.U8(scrambleKey_);
  document_.Write(out);
}

std::unique_ptr<SettingsFile> SettingsFile::Read(ByteReader& in, GameFiles* game) {
  const bool amongGameFiles = in.Bool();
  const std::string name = in.Text();
  const bool unwritable = in.Bool();
  const bool held = in.Bool();
  const uint8_t key = in.U8();
  auto document = SettingsDocument::Read(in);
  if (in.Failed() || !document || (amongGameFiles && !game)) return nullptr;
  auto file = std::make_unique<SettingsFile>(name, amongGameFiles ? game : nullptr);
  file->unwritable_ = unwritable;
  file->held_ = held;
  file->scrambleKey_ = key;
  file->document_ = std::move(*document);
  return file;
}

void SettingsFile::Load() {
  if (!document_.Empty() || !pathAccepted_) return;
  FileOutcome outcome{0, path_};
  const auto bytes = game_ ? game_->Read(name_, outcome) : ReadWholeFile(path_, &outcome.error);
  // A missing file counts as empty and may be created. Another read error blocks Save, which would
  // otherwise replace the unread content with a document that lacks it.
  unwritable_ = !bytes && outcome.error != ENOENT;
  if (unwritable_) ReportedFileError(outcome.path, outcome.error);
  if (!bytes) return;
  document_.Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), scrambleKey_);
}

// The document replaces the file in one step: a failed write leaves the old
// file as it was, and is logged with its cause so that lost settings do not
// go unnoticed. Never throws: it runs in destructors too.
bool SettingsFile::Save() {
  try {
    if (!pathAccepted_ || unwritable_) {
      Emit(MessageKind::kLogged, "CANNOT WRITE SETTINGS FILE %s", path_.c_str());
      return false;
    }
    const std::string text = document_.Serialize(scrambleKey_);
    FileOutcome outcome{0, path_};
    if (game_)
      outcome = game_->Replace(name_, text.data(), text.size());
    else
      WriteFileReplacing(path_, text.data(), text.size(), &outcome.error);
    if (outcome.error == 0) return true;
    Emit(MessageKind::kLogged, "CANNOT WRITE SETTINGS FILE %s", path_.c_str());
    ReportedFileError(outcome.path, outcome.error);
  } catch (const std::bad_alloc&) {
    Emit(MessageKind::kLogged, "CANNOT WRITE SETTINGS FILE %s", path_.c_str());
    Emit(MessageKind::kReported, "out of memory");
  }
  return false;
}

void SettingsFile::Open() {
  held_ = true;
  Load();
}

bool SettingsFile::Close() {
  held_ = false;
  const bool written = Save();
  // Load skips a filled document, so clearing it here lets the next access read the file afresh,
  // even after a failed save.
  document_.Clear();
  return written;
}

std::string SettingsFile::Read(std::string_view section, std::string_view key, std::string_view fallback,
                               size_t capacity) {
  if (!held_) Load();
  const std::string* stored = document_.Find(section, key);
  // The text is copied before Clear, because `stored` points into the document.
  std::string result(stored ? std::string_view(*stored) : CText(fallback));
  if (!held_) document_.Clear();
  if (result.size() > capacity) result.resize(capacity);
  return result;
}

std::string SettingsFile::ReadString(std::string_view section, std::string_view key,
                                     std::optional<std::string_view> fallback) {
  return Read(section, key, fallback.value_or(""), kStringCapacity);
}

int32_t SettingsFile::ReadNumber(std::string_view section, std::string_view key, int32_t fallback) {
  // The fallback passes through as decimal text; a stored value without leading digits gives 0,
  // not the fallback.
  return LeadingInteger(Read(section, key, std::to_string(fallback), kNumberCapacity));
}

bool SettingsFile::ReadBool(std::string_view section, std::string_view key, bool fallback) {
  // "-1" is neither "1" nor "0", so a missing key ends at the fallback, as other texts do.
  const std::string text = Read(section, key, "-1", kBoolCapacity);
  if (text == "1") return true;
  if (text == "0") return false;
  return fallback;
}

void SettingsFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (!held_) Load();
  document_.Set(section, key, value);
  // While held, the change waits in memory for Close or the destructor.
  if (held_) return;
  Save();
  document_.Clear();
}

void SettingsFile::WriteNumber(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

}  // namespace zub
