// The option reader of the programs and the help it makes from their tables.
#include "programs/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/exit_status.h"
#include "programs/manual_page.h"

namespace zub {
namespace {

struct Parsed {
  std::string file;
  bool flag = false;
  std::vector<std::string> rest;
};

// The options and the positional callback write into out by reference, so the caller's Parsed must
// outlive the returned CommandLine. The table covers an option with a value, a flag, an entry
// without help text and one entry with two spellings.
CommandLine Line(Parsed& out) {
  CommandLine line;
  line.program = "prog";
  line.usage = "usage: prog [options]\n\n";
  line.notes = "\nnotes\n";
  line.version = "prog 1";
  line.options = {
      {"--file", Text(out.file), "--file takes a file", "FILE", "read FILE"},
      {"--flag", Flag(out.flag), "", "", "set the flag,\nwhich takes two lines"},
      {"--quiet-option", Flag(out.flag)},
      {"-h, --help", Help(), "", "", "show this help"},
  };
  // The returned string is an error and nullopt accepts the argument. Only the bare text is given
  // here: "bad argument" reaches the user as "prog: bad argument; see --help".
  line.positional = [&out](const std::string& arg) -> std::optional<std::string> {
    if (arg == "bad") return "bad argument";
    out.rest.push_back(arg);
    return std::nullopt;
  };
  // Emptied so that the expected help below needs no list of statuses; the manual page test puts
  // one back.
  line.exitStatuses.clear();
  return line;
}

// The program name goes in before the pointers are taken, because an insertion moves the strings
// and would leave argv pointing at old storage. args is a copy since argv needs writable text, and
// it is gone on return, so the parsed values have to be copies too.
std::optional<int> Read(const CommandLine& line, std::vector<std::string> args) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return line.Read(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, TheHelpListsTheTableInItsOrderAlignedAfterTheLongestOption) {
  Parsed out;
  CommandLine line = Line(out);
  // The text column is 2 for the indent, 11 for "--file FILE" and 2 for the gap, so 15, and a
  // second help line is indented by the same 15. "--quiet-option" is longer, at 14, but has no
  // help text and so neither shows nor widens the column.
  EXPECT_EQ(line.Help(),
            "usage: prog [options]\n\n"
            "  --file FILE  read FILE\n"
            "  --flag       set the flag,\n"
            "               which takes two lines\n"
            "  -h, --help   show this help\n"
            "\nnotes\n");
  // A set column overrides the computed one: 16 leaves three spaces after "--file FILE", which
  // ends at 13.
  line.helpColumn = 16;
  EXPECT_NE(line.Help().find("  --file FILE   read FILE\n"), std::string::npos);
}

TEST(CommandLine, ReadsValuesFlagsAliasesAndArgumentsInOrder) {
  Parsed out;
  const CommandLine line = Line(out);
  // nullopt tells the program to carry on; a number would be its exit status. "f.txt" is used up
  // as the value of --file and does not reach the positional callback.
  EXPECT_EQ(Read(line, {"one", "--file", "f.txt", "--quiet-option", "two"}), std::nullopt);
  EXPECT_EQ(out.file, "f.txt");
  EXPECT_TRUE(out.flag);
  EXPECT_EQ(out.rest, (std::vector<std::string>{"one", "two"}));
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read(line, {"-h"}), kExitFinished);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), line.Help());
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read(line, {"--help"}), kExitFinished);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), line.Help());
}

TEST(CommandLine, UsageErrorsSayWhatIsWrongAndExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--file"}, "prog: --file takes a file; see --help\n"},
      {{"--nope"}, "prog: unknown option --nope; see --help\n"},
      {{"bad"}, "prog: bad argument; see --help\n"},
  };
  // Each case gets a new Parsed and CommandLine, so no value from an earlier case can hide an
  // error.
  for (const Case& c : cases) {
    Parsed out;
    CommandLine line = Line(out);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read(line, c.args), kExitUsage) << c.error;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
  }
}

// The manual page is the help in roff: every option with a help line, in the
// table's order, with its value and each line of its help; none without.
TEST(ManualPage, ListsTheHelpsOptionsUnderTheUsageAsSynopsis) {
  Parsed out;
  CommandLine line = Line(out);
  // The "usage:" line and the indented one after it become the synopsis, with .br between them;
  // the unindented "Reads FILE." starts the description.
  line.usage = "usage: prog [options] FILE\n       prog --list\nReads FILE.\n\n";
  line.summary = "read files";
  line.manualSections = {{"FILES", "~/.prog  its settings\n"}};
  const std::string page = ManualPage(line);
  const std::string want[] = {
      ".SH NAME\nprog \\- read files\n",
      ".SH SYNOPSIS\n\\fBprog\\fR [options] FILE\n.br\n\\fBprog\\fR \\-\\-list\n",
      ".SH DESCRIPTION\nReads FILE.\n",
      ".SH OPTIONS\n"
      ".TP\n\\fB\\-\\-file\\fR \\fIFILE\\fR\nread FILE\n"
      ".TP\n\\fB\\-\\-flag\\fR\nset the flag,\nwhich takes two lines\n"
      ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nshow this help\n"
      ".SH NOTES\nnotes\n",
      ".SH FILES\n.TP\n\\fB~/.prog\\fR\nits settings\n",
  };
  for (const std::string& part : want) EXPECT_NE(page.find(part), std::string::npos) << part << "\nin\n" << page;
  EXPECT_EQ(page.find("quiet-option"), std::string::npos);
  EXPECT_EQ(page.find("EXIT STATUS"), std::string::npos);
  // The heading is quoted in the page because roff would otherwise take its two words as two
  // arguments.
  line.exitStatuses = kExitStatusHelp;
  EXPECT_NE(ManualPage(line).find(".SH \"EXIT STATUS\"\n.TP\n\\fB0\\fR\n"), std::string::npos);

  testing::internal::CaptureStdout();
  line.options.push_back({"--manual", Manual()});
  EXPECT_EQ(Read(line, {"--manual"}), kExitFinished);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ManualPage(line));
}

TEST(ManualPage, HelpTextBecomesParagraphsAndListsOfTerms) {
  struct Case {
    const char* text;
    const char* roff;
  };
  // In the expected text \& is roff's zero-width character: it keeps a leading dot or quote from
  // being read as a request. The .PP after a list ends the indentation of its last term.
  const Case cases[] = {
      // Lines of a paragraph are filled by roff; an empty line starts another.
      {"one line\nand the next\n\nanother\n", "one line\nand the next\n.PP\nanother\n"},
      // A term, two spaces, its text; lines indented under the text go on.
      {"  0  done\n  1  failed, as the\n     line says\n", ".TP\n\\fB0\\fR\ndone\n.TP\n\\fB1\\fR\nfailed, as the\nline says\n"},
      {"pack  packs\nWhen several apply\n", ".TP\n\\fBpack\\fR\npacks\n.PP\nWhen several apply\n"},
      // roff's own characters: a backslash, a request-like line; the hyphens of
      // options are minus signs, those inside words are not.
      {"a \\ b\n.hidden\n'quoted\n", "a \\e b\n\\&.hidden\n\\&'quoted\n"},
      {"--strict and level-0 ('-' too)\n", "\\-\\-strict and level-0 ('\\-' too)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoffParagraphs(c.text), c.roff) << c.text;
}

}  // namespace
}  // namespace zub
