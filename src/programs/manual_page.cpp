/*
 * Builds a roff manual page as one string from a CommandLine table. ManualPage writes the sections
 * in a fixed order and hands free-form texts to RoffParagraphs, which sorts their lines into prose
 * and term entries. Body text passes through Escape, directly or through Bold, while macros and
 * font changes are added around it as they are. Nothing is kept between calls.
 */
#include "programs/manual_page.h"

#include <cctype>
#include <vector>

#include "base/text_lines.h"
#include "base/version.h"
#include "programs/command_line.h"
#include "programs/program_text.h"

#ifndef ZUB_RELEASE_DATE
#define ZUB_RELEASE_DATE ""
#endif

namespace zub {
namespace {

struct ProgramPage {
  std::string_view name;
  int section;
};
// The three programs' manual sections: the players are games (6), the
// archive tool a user command (1).
constexpr ProgramPage kPages[] = {{"zub", 6}, {"zub-headless", 6}, {"zubpack", 1}};

// A program missing from the table falls into section 1, and ManualPage then labels its page "User
// Commands".
int SectionOf(std::string_view program) {
  for (const ProgramPage& page : kPages)
    if (page.name == program) return page.section;
  return 1;
}

// Text as roff sees it: a backslash written out, a hyphen that starts an
// option (or follows one) a minus sign, and a line that would read as a
// request ('.' or '\'' first) kept as text.
std::string Escape(std::string_view text) {
  std::string out;
  // The prefix prints nothing but keeps roff from taking the line as a request: ".br" becomes
  // "\&.br". Only the start of the text is checked, so each output line needs its own call.
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out = "\\&";
  // Starting as if after a space makes a leading hyphen an option's: "--log-file" gives
  // "\-\-log-file", where the last hyphen follows a 'g' and stays plain.
  char before = ' ';
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && (before == ' ' || before == '(' || before == '[' || before == '\'' || before == '-' ||
                            before == '/' || before == ',')) {
      out += "\\-";
    } else {
      out += c;
    }
    before = c;
  }
  return out;
}

size_t Indent(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

// "TERM  text": the term and where the text starts, or nothing.
bool SplitTerm(std::string_view line, std::string_view& term, size_t& textColumn) {
  const size_t start = Indent(line);
  const size_t space = line.find(' ', start);
  if (space == std::string_view::npos || space == start) return false;
  size_t text = space;
  while (text < line.size() && line[text] == ' ') ++text;
  // One space is an ordinary gap between words, so a term needs two or more: "  FILE  the game"
  // has its gap at 6 and its text at 8, which passes.
  if (text - space < 2 || text == line.size()) return false;
  term = line.substr(start, space - start);
  textColumn = text;
  return true;
}

std::string Bold(std::string_view text) { return "\\fB" + Escape(text) + "\\fR"; }

// "-h, --help" with its value: "\fB\-h\fR, \fB\-\-help\fR \fIFILE\fR".
std::string OptionTitle(const Option& option) {
  std::string title;
  std::string_view names = option.name;
  for (size_t comma; (comma = names.find(", ")) != std::string_view::npos; names.remove_prefix(comma + 2))
    title += Bold(names.substr(0, comma)) + ", ";
  title += Bold(names);
  if (*option.argument) title += " \\fI" + Escape(option.argument) + "\\fR";
  return title;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Section(std::string_view title) { return ".SH " + (title.find(' ') != title.npos ? "\"" + std::string(title) + "\"" : std::string(title)) + "\n"; }

}  // namespace

std::string RoffParagraphs(std::string_view text) {
  enum class Mode { kStart, kBreak, kProse, kItem };
  Mode mode = Mode::kStart;
  size_t itemIndent = 0, itemText = 0;
  std::string out;
  for (const std::string_view line : TextLines(text)) {
    const size_t indent = Indent(line);
    if (indent == line.size()) {
      // Blank lines before any text leave the state alone, so the first paragraph gets no .PP.
      if (mode != Mode::kStart) mode = Mode::kBreak;
      continue;
    }
    const std::string_view rest = line.substr(indent);
    std::string_view term;
    size_t column = 0;
    // Any line deeper than the term belongs to the entry: with a term at column 2, a line at 4
    // continues it and a line at 2 does not. Testing this before SplitTerm keeps wide gaps inside
    // an entry's text from starting a new entry.
    if (mode == Mode::kItem && (indent >= itemText || indent > itemIndent)) {
      out += Escape(rest) + "\n";  // the entry's text goes on
    } else if (SplitTerm(line, term, column)) {
      out += ".TP\n" + Bold(term) + "\n" + Escape(line.substr(column)) + "\n";
      mode = Mode::kItem;
      itemIndent = indent;
      itemText = column;
    } else {
      // Prose right under an entry needs .PP as well, or roff would set it as part of the entry's
      // indented text.
      if (mode != Mode::kProse && mode != Mode::kStart) out += ".PP\n";
      out += Escape(rest) + "\n";
      mode = Mode::kProse;
    }
  }
  return out;
}

std::string ManualPage(const CommandLine& line) {
  const std::string_view program = line.program;
  const int section = SectionOf(program);
  std::string page = ".TH " + Upper(program) + " " + std::to_string(section) + " \"" + ZUB_RELEASE_DATE + "\" \"" +
                     kTitle + "\" \"" + (section == 6 ? "Games Manual" : "User Commands") + "\"\n";
  page += Section("NAME") + Escape(program) + " \\- " + Escape(line.summary) + "\n";

  // The usage lines ("usage: PROGRAM ..." and the lines under it naming the
  // program) are the synopsis; what follows them describes the program.
  std::vector<std::string_view> lines = TextLines(line.usage);
  size_t described = 0;
  page += Section("SYNOPSIS");
  for (; described < lines.size(); ++described) {
    std::string_view usage = lines[described];
    if (described == 0 && usage.starts_with("usage: ")) usage.remove_prefix(7);
    usage.remove_prefix(Indent(usage));
    // The name must end the line or be followed by a space, so for "zub" a line starting with
    // "zubpack" does not count. The first line that fails begins the description.
    if (!usage.starts_with(program) || (usage.size() > program.size() && usage[program.size()] != ' ')) break;
    if (described > 0) page += ".br\n";
    page += Bold(program) + Escape(usage.substr(program.size())) + "\n";
  }
  std::string description;
  for (size_t i = described; i < lines.size(); ++i) description += std::string(lines[i]) + "\n";
  if (const std::string text = RoffParagraphs(description); !text.empty()) page += Section("DESCRIPTION") + text;

  page += Section("OPTIONS");
  for (const Option& option : line.options) {
    if (!*option.help) continue;
    page += ".TP\n" + OptionTitle(option) + "\n";
    for (const std::string_view help : TextLines(option.help)) page += Escape(help) + "\n";
  }
  if (const std::string notes = RoffParagraphs(line.notes); !notes.empty()) page += Section(line.notesTitle) + notes;
  if (!line.exitStatuses.empty()) {
    std::string_view statuses = line.exitStatuses;
    // Without a newline, find gives npos and adding 1 wraps to 0, so a one-line text is kept
    // whole.
    statuses.remove_prefix(statuses.find('\n') + 1);  // its title, "Exit status:"
    page += Section("EXIT STATUS") + RoffParagraphs(statuses);
  }
  for (const ManualSection& extra : line.manualSections) page += Section(extra.title) + RoffParagraphs(extra.text);

  std::string seeAlso;
  for (const ProgramPage& other : kPages) {
    if (other.name == program) continue;
    if (!seeAlso.empty()) seeAlso += ",\n";
    seeAlso += Bold(other.name) + "(" + std::to_string(other.section) + ")";
  }
  return page + Section("SEE ALSO") + seeAlso + "\n";
}

}  // namespace zub
