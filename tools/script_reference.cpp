// Writes what the one list of script functions and callbacks makes for
// people: the README's reference sections and the annotation file that
// lua-language-server reads.
//
//   script-reference readme README.md [--check]
//       rewrites the sections between <!-- api:begin --> and <!-- api:end -->
//       (and callbacks:, keys:) from the list; with --check it changes
//       nothing and fails when the README is not what the list makes.
//   script-reference annotations FILE
//       writes the ---@meta file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "input/key_codes.h"
#include "script/script_api.h"
#include "shell/player_key_table.h"

namespace zub {
namespace {

// Turns the tables of script functions, callbacks, key codes and player keys into text for people
// and editors. The forms of a function are short strings, which FormsOf parses into Form and
// Param; the README's synopsis and the annotations are both built from these, so they share one
// grammar. Readme replaces marked sections of an existing file, while Annotations writes a whole
// file. Text that cannot be parsed ends the program through Fail, and in both modes this happens
// before the target is opened for writing.
struct Param {
  std::string name;
  std::string type;
  bool optional = false;
};

// One way to call a function. The order of a function's forms matters: Synopsis compares each call
// with the one before it, and AnnotateFunction takes the last form as the main one.
struct Form {
  std::vector<Param> params;
  std::vector<std::string> results;  // none: the form returns no value
};

// Ends the program with code 1, so callers need no path for a bad value and may go on as if the
// check had held.
[[noreturn]] void Fail(std::string_view what, std::string_view why) {
  std::cerr << "script-reference: " << what << ": " << why << "\n";
  std::exit(1);
}

// Empty text gives no parts rather than one empty part, which is how "()" becomes a form without
// parameters. A separator at the very end does give an empty last part. The separator must not be
// empty, or the search would stay at the same place forever.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + separator.size();
  }
}

// The separator is added once there is some text, so empty parts at the front would leave no
// trace. Parameter names are not affected, as ParseParam refuses empty ones.
std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : std::string(separator)) + part;
  return text;
}

// "name", "name: type", "name?: type", "...", "...: type"; a number unless typed.
Param ParseParam(std::string_view text, std::string_view owner) {
  Param param;
  // For "slot?: integer" the name is first "slot?" and the type "integer"; the mark is then cut
  // off and makes the parameter optional. Without a colon, find returns npos and the whole text is
  // the name.
  const size_t colon = text.find(": ");
  param.name = text.substr(0, colon);
  param.type = colon == std::string_view::npos ? "number" : std::string(text.substr(colon + 2));
  if (!param.name.empty() && param.name.back() == '?') {
    param.name.pop_back();
    param.optional = true;
  }
  // Catches a lone "?", whose name is empty once the mark is gone, and "x: ", which has no type
  // after the colon.
  if (param.name.empty() || param.type.empty()) Fail(owner, "parameter \"" + std::string(text) + "\"");
  return param;
}

// "(parameters): results" or "(parameters)".
Form ParseForm(std::string_view text, std::string_view owner) {
  // The first closing parenthesis ends the parameters, so a parameter's type cannot contain one.
  // Nor can a type contain a comma and a space, since the list is split there.
  const size_t close = text.find(')');
  if (text.empty() || text.front() != '(' || close == std::string_view::npos)
    Fail(owner, "form \"" + std::string(text) + "\"");
  Form form;
  for (const std::string& param : Split(text.substr(1, close - 1), ", "))
    form.params.push_back(ParseParam(param, owner));
  // What follows the parenthesis is either nothing, for a form without results, or a colon, a
  // space and the list of result types.
  const std::string_view rest = text.substr(close + 1);
  if (!rest.empty()) {
    if (rest.substr(0, 2) != ": ") Fail(owner, "results of \"" + std::string(text) + "\"");
    form.results = Split(rest.substr(2), ", ");
  }
  return form;
}

std::vector<Form> FormsOf(const ApiFunction& function) {
  std::vector<Form> forms;
  for (std::string_view form : function.forms) forms.push_back(ParseForm(form, function.name));
  return forms;
}

// The parameter names of each call a form allows: trailing optional
// parameters make one call without and one with each of them.
std::vector<std::vector<std::string>> Calls(const std::vector<Form>& forms) {
  // For (descriptor, offset?, origin?) the names collected so far are stored before each optional
  // one is added, and once more at the end: {descriptor}, {descriptor, offset}, {descriptor,
  // offset, origin}. A form without optional parameters makes one call.
  std::vector<std::vector<std::string>> calls;
  for (const Form& form : forms) {
    std::vector<std::string> names;
    for (const Param& param : form.params) {
      if (param.optional) calls.push_back(names);
      names.push_back(param.name);
    }
    calls.push_back(names);
  }
  return calls;
}

bool StartsWith(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  // The size is compared first because std::equal reads as many elements of `whole` as `part` has
  // and would otherwise run past its end.
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}
bool EndsWith(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  // The same comparison with reverse iterators, from the last name towards the first.
  return part.size() <= whole.size() && std::equal(part.rbegin(), part.rend(), whole.rbegin());
}

// The forms as one call with the optional parts in brackets:
// "loadsound([slot,] name)", "posfile(descriptor [, offset [, origin]])".
std::string Synopsis(const ApiFunction& function) {
  // Every function needs at least one form, as the text starts from the first call.
  const std::vector<std::vector<std::string>> calls = Calls(FormsOf(function));
  std::string text = Join(calls.front(), ", ");
  // Brackets for parts added at the back are closed together at the end, since they nest. With
  // posfile, offset and origin each open one, and the two closers then make "]])" with the call's
  // own parenthesis.
  std::string closers;
  for (size_t i = 1; i < calls.size(); ++i) {
    const std::vector<std::string>& before = calls[i - 1];
    const std::vector<std::string>& call = calls[i];
    // The back is tried before the front, which decides the case where the call before had no
    // parameters: both tests hold, and the result is "[name]". Calls of equal length pass neither
    // test and end in Fail.
    if (call.size() > before.size() && StartsWith(call, before)) {
      const std::vector<std::string> added(call.begin() + static_cast<long>(before.size()), call.end());
      text += (text.empty() ? "[" : " [, ") + Join(added, ", ");
      closers += "]";
    } else if (call.size() > before.size() && EndsWith(call, before)) {
      const std::vector<std::string> added(call.begin(), call.end() - static_cast<long>(before.size()));
      // Parts added at the front are closed at once, as they stand before the text so far: "name"
      // followed by the call (slot, name) becomes "[slot,] name".
      text = "[" + Join(added, ", ") + (text.empty() ? "]" : ",] ") + text;
    } else {
      Fail(function.name, "each form must add parameters at the front or the back of the one before");
    }
  }
  return std::string(function.name) + "(" + text + closers + ")";
}

// A bare | would end the table cell in Markdown, so a type such as integer|nil is written with a
// backslash before the bar.
std::string Cell(std::string_view text) {
  std::string cell;
  for (char c : text) cell += c == '|' ? std::string("\\|") : std::string(1, c);
  return cell;
}

// A callback's parameter names: "x: integer, y: integer" -> "x, y".
std::string ParameterNames(std::string_view parameters, std::string_view owner) {
  std::vector<std::string> names;
  for (const std::string& param : Split(parameters, ", ")) names.push_back(ParseParam(param, owner).name);
  return Join(names, ", ");
}

std::string FunctionTable() {
  std::ostringstream out;
  out << "| function and arguments | result | what it does |\n|---|---|---|\n";
  for (const ApiFunction& f : kScriptFunctions)
    out << "| `" << Synopsis(f) << "` | " << Cell(f.result) << " | " << Cell(f.description) << " |\n";
  return out.str();
}

std::string CallbackTable() {
  std::ostringstream out;
  out << "| callback | when the player calls it | its result | its errors |\n|---|---|---|---|\n";
  for (const ApiCallback& c : kScriptCallbacks) {
    std::string errors = "ignored";
    if (!c.error.empty()) {
      // The error text is a format with the message at %s. Only the part before " %s" is shown; a
      // text without it is taken whole.
      const std::string_view prefix = c.error.substr(0, c.error.find(" %s"));
      errors = "logged: `" + std::string(prefix) + "` and the message";
    }
    out << "| `" << c.name << "(" << ParameterNames(c.parameters, c.name) << ")` | " << Cell(c.when) << " | "
        << Cell(c.result) << " | " << errors << " |\n";
  }
  return out.str();
}

// True when `b` follows `a` by its last character: "digit3" -> "digit4".
bool Follows(std::string_view a, std::string_view b) {
  // The lengths must be equal and only the last character may differ, by one. So "9" is not
  // followed by "10", even if their codes are neighbours.
  return a.size() == b.size() && !a.empty() && a.substr(0, a.size() - 1) == b.substr(0, b.size() - 1) &&
         a.back() + 1 == b.back();
}

// One row per key, and one per run of keys that count up together (the
// digits, the letters, the keypad's digits).
std::string KeyTable() {
  std::ostringstream out;
  out << "| code | name | key |\n|---|---|---|\n";
  const std::span<const KeyCodeName> keys = kKeyCodeNames;
  for (size_t i = 0; i < keys.size();) {
    // `last` moves on while the code, the name and the printed key all count up together. The
    // player-key test must agree too, because a row carries one note for its whole run.
    size_t last = i;
    while (last + 1 < keys.size() && keys[last + 1].code == keys[last].code + 1 &&
           IsPlayerKey(keys[last + 1].code) == IsPlayerKey(keys[last].code) &&
           Follows(keys[last].name, keys[last + 1].name) && Follows(keys[last].key, keys[last + 1].key))
      ++last;
    const KeyCodeName& first = keys[i];
    std::string key = Cell(first.key);
    if (IsPlayerKey(first.code)) key += ", the player's own key (never reaches the game)";
    // A run is joined from three keys on. With i = 5 and last = 14 the ten keys make one row and
    // the loop goes on at 15; with last = 6 the key at 5 gets a row of its own and 6 is looked at
    // next.
    if (last - i >= 2) {
      out << "| " << first.code << "-" << keys[last].code << " | `" << first.name << "` to `" << keys[last].name
          << "` | " << key << " to " << Cell(keys[last].key) << " |\n";
      i = last + 1;
    } else {
      out << "| " << first.code << " | `" << first.name << "` | " << key << " |\n";
      ++i;
    }
  }
  return out.str();
}

// The player's own keys, from their table; the reserved ones in a line of
// their own below it.
std::string PlayerKeyTable() {
  std::ostringstream out;
  out << "| key | what it does |\n|---|---|\n";
  // Gathered while the table is written and put below it, because a line of prose between the rows
  // would break the table. The blank line before it ends the table.
  std::string reserved;
  for (const PlayerKeyBinding& row : kPlayerKeyTable) {
    if (row.reserved) {
      reserved += (reserved.empty() ? "" : ", ") + std::string(row.keys) + " (" + std::string(row.does) + ")";
      continue;
    }
    out << "| " << row.keys << " | " << row.does << " |\n";
  }
  if (!reserved.empty())
    out << "\nKept for the player's features to come, and so never the game's either: " << reserved << ".\n";
  return out.str();
}

// Replaces what lies between "<!-- NAME:begin -->" and "<!-- NAME:end -->".
std::string WithSection(const std::string& text, const std::string& name, const std::string& body) {
  // The begin marker includes its newline, so nothing may follow it on its line. Both markers stay
  // in the result, which lets the next run find the section again.
  const std::string begin = "<!-- " + name + ":begin -->\n", end = "<!-- " + name + ":end -->";
  const size_t from = text.find(begin);
  // The end is searched from the begin marker on, so an earlier end marker does not match. A
  // missing begin is passed on as npos, and one check covers both.
  const size_t to = from == std::string::npos ? from : text.find(end, from);
  if (to == std::string::npos) Fail("README", "no section " + begin + "..." + end);
  return text.substr(0, from + begin.size()) + body + text.substr(to);
}

// Returns 0 when the file is up to date or was written, and 1 when a check finds a difference or
// writing fails. The file is read and written in binary, so the comparison is byte for byte.
int Readme(const std::string& path, bool check) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "cannot be read");
  const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each step works on the result of the one before, so all four sections end up in one text. A
  // README that lacks any of them is refused here and stays as it is.
  std::string made = WithSection(old, "api", FunctionTable());
  made = WithSection(made, "callbacks", CallbackTable());
  made = WithSection(made, "keys", KeyTable());
  made = WithSection(made, "player-keys", PlayerKeyTable());
  // Nothing to change means the file is not opened for writing, so its time stamp stays as well.
  if (made == old) return 0;
  if (check) {
    std::cerr << path << ": the script reference or the player's keys are not what the lists in "
              << "src/script/script_api.inc and src/shell/player_key_table.h make; "
              << "run `cmake --build build --target readme-reference`\n";
    return 1;
  }
  // Opening cuts the file to nothing, so the new text must be complete by now.
  std::ofstream out(path, std::ios::binary);
  out << made;
  // Flushing before the answer makes a failed write, such as on a full disk, show in the exit
  // code.
  return out.flush() ? 0 : 1;
}

// A type for an annotation: "false?" and the like pass as they are.
std::string FunType(const Form& form) {
  // Two parameters and a result give, for example, "fun(slot?: integer, name: string): boolean". A
  // form without results ends at the parenthesis.
  std::vector<std::string> params;
  for (const Param& p : form.params) params.push_back(p.name + (p.optional ? "?" : "") + ": " + p.type);
  std::string type = "fun(" + Join(params, ", ") + ")";
  if (!form.results.empty()) type += ": " + Join(form.results, ", ");
  return type;
}

// The text must be a single line: after a line break, the rest would stand in the Lua file without
// its dashes and be read as code.
void Comment(std::ostream& out, std::string_view text) { out << "---" << text << "\n"; }

void AnnotateFunction(std::ostream& out, const ApiFunction& f) {
  const std::vector<Form> forms = FormsOf(f);
  // The last form supplies the parameters and results of the declaration itself; the loop further
  // down writes the earlier ones as overloads. As in Synopsis, there must be at least one form.
  const Form& main = forms.back();
  Comment(out, f.description);
  Comment(out, "");
  Comment(out, "Returns " + std::string(f.result) + ".");
  std::vector<std::string> names;
  for (const Param& p : main.params) {
    out << "---@param " << p.name << (p.optional ? "?" : "") << " " << p.type << "\n";
    names.push_back(p.name);
  }
  for (const std::string& result : main.results) out << "---@return " << result << "\n";
  for (size_t i = 0; i + 1 < forms.size(); ++i) out << "---@overload " << FunType(forms[i]) << "\n";
  // The body is empty, since the declaration is there for its annotations. The names must match
  // the @param lines above, so both come from the same loop.
  out << "function " << f.name << "(" << Join(names, ", ") << ") end\n\n";
}

// A game may leave a callback out, so its type allows nil and it is declared as nil. The result is
// told in the description alone: `form` gets no results, so the fun type shows none.
void AnnotateCallback(std::ostream& out, const ApiCallback& c) {
  Comment(out, "Defined by the game: called " + std::string(c.when) + ". Its result: " + std::string(c.result) + ".");
  Form form;
  for (const std::string& param : Split(c.parameters, ", ")) form.params.push_back(ParseParam(param, c.name));
  out << "---@type nil|" << FunType(form) << "\n" << c.name << " = nil\n\n";
}

// The whole text is built in memory first, so an entry that cannot be parsed stops the program
// while the old file is still intact.
int Annotations(const std::string& path) {
  std::ostringstream out;
  // The ---@meta line tells lua-language-server that the file holds definitions and is not a
  // script to run.
  out << "---@meta zub\n"
         "-- The functions a zub game's scripts call and the callbacks the player calls,\n"
         "-- for lua-language-server. Made from the player's list of script functions.\n\n";
  for (const ApiFunction& f : kScriptFunctions) AnnotateFunction(out, f);
  for (const ApiCallback& c : kScriptCallbacks) AnnotateCallback(out, c);
  std::ofstream file(path, std::ios::binary);
  file << out.str();
  return file.flush() ? 0 : 1;
}

}  // namespace
}  // namespace zub

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // --check is accepted only as the third argument. Anything else falls through to the usage text
  // and code 2, which a build can tell from the 1 of an outdated README.
  if (args.size() >= 2 && args[0] == "readme" && (args.size() == 2 || (args.size() == 3 && args[2] == "--check")))
    return zub::Readme(args[1], args.size() == 3);
  if (args.size() == 2 && args[0] == "annotations") return zub::Annotations(args[1]);
  std::cerr << "usage: script-reference readme README.md [--check]\n"
               "       script-reference annotations FILE\n";
  return 2;
}
