#pragma once
// A program's manual page, in the man macros of roff, made from the same
// command line table as its --help: the usage lines are the synopsis, the
// text below them the description, every option with a help line is listed
// with it, and the notes and exit statuses follow.
#include <string>
#include <string_view>

namespace zub {

struct CommandLine;

std::string ManualPage(const CommandLine& line);

// A help text as roff paragraphs. Lines separated by an empty line are one
// paragraph, filled; a line "TERM  text" (a word, two or more spaces, text),
// with the lines under it indented to its text, is one entry of a list of
// terms. Exposed for the tests.
std::string RoffParagraphs(std::string_view text);

}  // namespace zub
