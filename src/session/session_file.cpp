/*
 * Reads the text of an events file or recording into a SessionScript, and writes the lines that
 * such a text is made of. Parser takes one line at a time: the frame number and name pick the
 * method that reads the rest, and the first bad line ends the parse with its number and reason.
 * EventLine, ValueLine and SnapshotLines produce what Parser accepts, so a change to one side
 * needs the same change on the other. Both sides share the event name table, the field escapes and
 * the base64 functions.
 */
#include "session/session_file.h"

#include <map>
#include <sstream>

#include "input/key_codes.h"

namespace zub {
namespace {

// argc is the count of whole numbers after the name. ParseEvent also goes by it to fill the event:
// one number is a key code, two are a position.
struct EventName {
  ShellEvent::Kind kind;
  int argc;
};

const std::map<std::string, EventName>& EventNames() {
  static const std::map<std::string, EventName> names = {
      {"key_down", {ShellEvent::kKeyDown, 1}},     {"key_up", {ShellEvent::kKeyUp, 1}},
      {"pen_down", {ShellEvent::kPenDown, 2}},     {"pen_move", {ShellEvent::kPenMove, 2}},
      {"pen_up", {ShellEvent::kPenUp, 2}},         {"focus_lost", {ShellEvent::kDeactivate, 0}},
      {"focus_gained", {ShellEvent::kActivate, 0}}, {"close", {ShellEvent::kClose, 0}},
      {"reload", {ShellEvent::kReload, 0}}};
  return names;
}

// Searches the parser's own table backwards, so both directions use one spelling. The pointer
// stays valid because the table is static and never changes.
const char* NameOf(ShellEvent::Kind kind) {
  for (const auto& [name, entry] : EventNames())
    if (entry.kind == kind) return name.c_str();
  return "close";
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The padding sign '=' gives -1 like any foreign character; Base64Decode deals with it before
// asking here.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Takes capitals too, though EscapeField writes small letters, so hand-written escapes may use
// either.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one whole-number word within [low, high].
bool ReadNumber(std::istringstream& words, long long low, long long high, long long& value) {
  std::string word;
  if (!(words >> word)) return false;
  // stoll throws when there are no digits or the number overflows, and stops quietly at the first
  // foreign character. Comparing `used` with the word's length is what refuses "12x".
  try {
    size_t used = 0;
    value = std::stoll(word, &used);
    return used == word.size() && value >= low && value <= high;
  } catch (...) {
    return false;
  }
}

// Good for one text: the counters and the script build up over the lines, and Run moves the script
// out at the end.
class Parser {
 public:
  std::optional<SessionScript> Run(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      ++number_;
      // getline leaves the '\r' of a CRLF line ending in place, where it would otherwise become
      // part of a date's text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!ParseLine(line)) {
        if (error) *error = "line " + std::to_string(number_) + ": " + why_;
        return std::nullopt;
      }
    }
    // Checked only at the end, since file lines are counted as they come. Without a "files" line
    // both sides are 0 and the check passes.
    if (announced_ != script_.files.size()) {
      if (error)
        *error = "the recording announces " + std::to_string(announced_) + " files but holds " +
                 std::to_string(script_.files.size()) + " (cut short?)";
      return std::nullopt;
    }
    return std::move(script_);
  }

 private:
  // Returns false so that a parse method can give its reason and stop in one statement.
  bool Fail(const std::string& why) {
    why_ = why;
    return false;
  }

  bool ParseLine(const std::string& line) {
    std::istringstream words(line);
    std::string first, name;
    // Reading a word skips leading spaces, so an indented comment or a line of spaces is passed
    // over as well.
    if (!(words >> first) || first[0] == '#') return true;
    long long frame = 0;
    try {
      size_t used = 0;
      frame = std::stoll(first, &used);
      if (used != first.size()) return Fail("bad frame number \"" + first + "\"");
    } catch (...) {
      return Fail("bad frame number \"" + first + "\"");
    }
    // Checked while still a long long, so the cast to 32 bits further down cannot change the
    // number.
    if (frame < 0 || frame > UINT32_MAX) return Fail("bad frame number \"" + first + "\"");
    if (!(words >> name)) return Fail("event name missing");
    if (name == "files" || name == "file") {
      if (frame != 0) return Fail("\"" + name + "\" belongs to frame 0");
      if (!(name == "files" ? ParseFiles(words) : ParseFile(words))) return false;
    } else {
      if (frame < 1) return Fail("frame numbers start at 1");
      const auto frameNumber = static_cast<uint32_t>(frame);
      // A date gets the whole line because its text may hold spaces, which reading by words would
      // lose.
      if (!(name == "date" ? ParseDate(frameNumber, line, words) : ParseOther(frameNumber, name, words)))
        return false;
      // Only events and values count here; the snapshot lines belong to frame 0.
      script_.lastFrame = std::max(script_.lastFrame, frameNumber);
    }
    std::string extra;
    // ParseDate takes its text from the line and leaves it unread in `words`, so for a date this
    // test would refuse good input.
    if (name != "date" && words >> extra) return Fail("unexpected \"" + extra + "\"");
    return true;
  }

  bool ParseFiles(std::istringstream& words) {
    long long count = 0;
    if (script_.hasSnapshot) return Fail("a second \"files\" line");
    if (!ReadNumber(words, 0, 1000000, count)) return Fail("\"files\" needs the number of files");
    // Set even for a count of 0, which tells a recording without files from a text with no
    // snapshot.
    script_.hasSnapshot = true;
    announced_ = static_cast<size_t>(count);
    return true;
  }

  bool ParseFile(std::istringstream& words) {
    if (!script_.hasSnapshot) return Fail("\"file\" before \"files\"");
    std::string name, data;
    if (!(words >> name >> data)) return Fail("\"file\" needs a name and its bytes");
    auto unescaped = UnescapeField(name);
    // "-" stands for an empty file: with nothing there, the line would lack its second word and be
    // refused.
    auto bytes = Base64Decode(data == "-" ? "" : data);
    if (!unescaped || unescaped->empty()) return Fail("bad file name \"" + name + "\"");
    if (!bytes) return Fail("the bytes of " + name + " are not base64");
    script_.files.push_back({std::move(*unescaped), std::move(*bytes)});
    return true;
  }

  // The text is everything after "date ", so that it may hold spaces.
  bool ParseDate(uint32_t frame, const std::string& line, std::istringstream& words) {
    // The position just after "date", or -1 when the line ends there, which gives an empty text.
    // In "12 date Mon 3" it is 7, so the text starts at 8, past the one separating space.
    const std::streamoff at = words.tellg();
    std::string raw = at < 0 || static_cast<size_t>(at) >= line.size() ? "" : line.substr(static_cast<size_t>(at) + 1);
    auto text = UnescapeField(raw);
    if (!text) return Fail("bad escape in \"" + raw + "\"");
    RecordedValue value;
    value.frame = frame;
    value.kind = ValueKind::kDate;
    value.text = std::move(*text);
    script_.values.push_back(std::move(value));
    return true;
  }

  bool ParseOther(uint32_t frame, const std::string& name, std::istringstream& words) {
    RecordedValue value;
    value.frame = frame;
    long long n = 0, index = 0;
    if (name == "clock" || name == "fps") {
      if (!ReadNumber(words, 0, UINT32_MAX, n)) return Fail("\"" + name + "\" needs a number");
      value.kind = name == "clock" ? ValueKind::kClock : ValueKind::kFps;
    } else if (name == "memory") {
      // The index may be negative, the value may not. The || keeps the order of reading: index
      // first, then number.
      if (!ReadNumber(words, INT32_MIN, INT32_MAX, index) || !ReadNumber(words, 0, UINT32_MAX, n))
        return Fail("\"memory\" needs an index and a number");
      value.kind = ValueKind::kMemory;
      value.index = static_cast<int32_t>(index);
    } else {
      // Names that are not values are left to the event table, which also reports unknown ones.
      return ParseEvent(frame, name, words);
    }
    value.number = static_cast<uint32_t>(n);
    script_.values.push_back(std::move(value));
    return true;
  }

  bool ParseEvent(uint32_t frame, const std::string& name, std::istringstream& words) {
    const auto found = EventNames().find(name);
    if (found == EventNames().end()) return Fail("unknown event \"" + name + "\"");
    long long args[2] = {0, 0};
    const bool key = found->second.kind == ShellEvent::kKeyDown || found->second.kind == ShellEvent::kKeyUp;
    if (key) {
      // A key's code, or its name in the key table: "5 key_down space".
      std::string word;
      words >> word;
      // The word has already left `words`, so it gets a stream of its own for ReadNumber. The key
      // table is asked first; only a word it does not know is read as a number.
      std::istringstream number(word);
      if (const auto code = KeyCodeByName(word)) {
        args[0] = *code;
      } else if (!ReadNumber(number, INT32_MIN, INT32_MAX, args[0])) {
        return Fail("\"" + name + "\" needs a key code or a key name (space, left, a, f1, ...)");
      }
    }
    // A key's single argument is already in args[0], so its loop starts at 1 and does nothing.
    for (int i = key ? 1 : 0; i < found->second.argc; ++i)
      if (!ReadNumber(words, INT32_MIN, INT32_MAX, args[i]))
        return Fail("\"" + name + "\" needs " + std::to_string(found->second.argc) + " numbers");
    TimedEvent timed;
    timed.frame = frame;
    timed.event.kind = found->second.kind;
    if (found->second.argc == 1) timed.event.code = static_cast<int32_t>(args[0]);
    if (found->second.argc == 2) {
      timed.event.x = static_cast<int32_t>(args[0]);
      timed.event.y = static_cast<int32_t>(args[1]);
    }
    script_.events.push_back(timed);
    return true;
  }

  SessionScript script_;
  // What the "files" line promised, for comparison with the files read.
  size_t announced_ = 0;
  // Raised before each line is parsed, so messages count lines from 1, blank and comment lines
  // included.
  int number_ = 0;
  std::string why_;
};

}  // namespace

std::optional<SessionScript> ParseSession(const std::string& text, std::string* error) {
  return Parser().Run(text, error);
}

// The whole text must parse: a bad value or file line fails here too, although only the events are
// kept.
std::optional<std::vector<TimedEvent>> ParseEvents(const std::string& text, std::string* error) {
  auto script = ParseSession(text, error);
  if (!script) return std::nullopt;
  return std::move(script->events);
}

// Writes just the arguments ParseEvent reads back for the kind: key code 32 going down in frame 7
// gives "7 key_down 32".
std::string EventLine(uint32_t frame, const ShellEvent& event) {
  std::string line = std::to_string(frame) + " " + NameOf(event.kind);
  switch (event.kind) {
    case ShellEvent::kKeyDown:
    case ShellEvent::kKeyUp:
      line += " " + std::to_string(event.code);
      break;
    case ShellEvent::kPenDown:
    case ShellEvent::kPenMove:
    case ShellEvent::kPenUp:
      line += " " + std::to_string(event.x) + " " + std::to_string(event.y);
      break;
    default:
      break;
  }
  return line + "\n";
}

std::string ValueLine(const RecordedValue& value) {
  const std::string frame = std::to_string(value.frame);
  switch (value.kind) {
    case ValueKind::kClock: return frame + " clock " + std::to_string(value.number) + "\n";
    case ValueKind::kFps: return frame + " fps " + std::to_string(value.number) + "\n";
    // Inner spaces can stay as they are, because ParseDate takes the rest of the line.
    case ValueKind::kDate: return frame + " date " + EscapeField(value.text) + "\n";
    case ValueKind::kMemory:
      return frame + " memory " + std::to_string(value.index) + " " + std::to_string(value.number) + "\n";
  }
  return {};
}

// The count goes first because the parser refuses a "file" line before it. Names have every space
// escaped, as they are read back as a single word.
std::string SnapshotLines(const std::vector<SnapshotFile>& files) {
  std::string out = "0 files " + std::to_string(files.size()) + "\n";
  for (const SnapshotFile& file : files) {
    const std::string data = Base64Encode(file.bytes);
    out += "0 file " + EscapeField(file.name, true) + " " + (data.empty() ? "-" : data) + "\n";
  }
  return out;
}

std::string EscapeField(const std::string& text, bool spaces) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up are not taken for negative and thus below 0x20; they
    // pass through unchanged, which keeps UTF-8 text readable.
    const auto c = static_cast<unsigned char>(text[i]);
    const bool edge = i == 0 || i + 1 == text.size();
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F || (c == ' ' && (spaces || edge))) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Strict: a backslash at the end, an unknown letter after one, or \x without two hex digits gives
// nothing rather than a guess.
std::optional<std::string> UnescapeField(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Steps over the two digits; the loop's own ++i then leaves the last of them behind.
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

// Three bytes make one 24-bit number, written as four 6-bit digits; missing bytes count as 0 and
// show as '='. The single byte 0x4D gives 0x4D0000, so "TQ==".
std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding may stand only in the last two places of the last group, and once it begins
      // nothing else may follow: "AB=C" is refused.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++padding;
      } else if (padding > 0 || (v[k] = Base64Value(c)) < 0) {
        return std::nullopt;
      }
    }
    // Padded places hold 0 and each one drops an output byte: "TQ==" gives 0x4D0000 with two
    // paddings, so just 0x4D comes out.
    const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (padding < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (padding < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

}  // namespace zub
