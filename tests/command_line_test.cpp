// The option reader of the programs and the help it makes from their tables.
#include "programs/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/exit_status.h"

namespace zub {
namespace {

struct Parsed {
  std::string file;
  bool flag = false;
  std::vector<std::string> rest;
};

CommandLine Line(Parsed& out) {
  CommandLine line{"prog", "usage: prog [options]\n\n", "\nnotes\n", "prog 1"};
  line.options = {
      {"--file", Text(out.file), "--file takes a file", "FILE", "read FILE"},
      {"--flag", Flag(out.flag), "", "", "set the flag,\nwhich takes two lines"},
      {"--quiet-option", Flag(out.flag)},
      {"-h, --help", Help(), "", "", "show this help"},
  };
  line.positional = [&out](const std::string& arg) -> std::optional<std::string> {
    if (arg == "bad") return "bad argument";
    out.rest.push_back(arg);
    return std::nullopt;
  };
  line.exitStatuses = false;
  return line;
}

std::optional<int> Read(const CommandLine& line, std::vector<std::string> args) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return line.Read(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, TheHelpListsTheTableInItsOrderAlignedAfterTheLongestOption) {
  Parsed out;
  CommandLine line = Line(out);
  EXPECT_EQ(line.Help(),
            "usage: prog [options]\n\n"
            "  --file FILE  read FILE\n"
            "  --flag       set the flag,\n"
            "               which takes two lines\n"
            "  -h, --help   show this help\n"
            "\nnotes\n");
  line.helpColumn = 16;
  EXPECT_NE(line.Help().find("  --file FILE   read FILE\n"), std::string::npos);
}

TEST(CommandLine, ReadsValuesFlagsAliasesAndArgumentsInOrder) {
  Parsed out;
  const CommandLine line = Line(out);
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
      {{"--file"}, "prog: --file takes a file\n"},
      {{"--nope"}, "prog: unknown option --nope\n"},
      {{"bad"}, "prog: bad argument\n"},
  };
  for (const Case& c : cases) {
    Parsed out;
    CommandLine line = Line(out);
    line.afterProblem = "see --help\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read(line, c.args), kExitUsage) << c.error;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error + "see --help\n");
  }
}

}  // namespace
}  // namespace zub
