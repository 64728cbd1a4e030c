/*
 * Finds calls of given global functions in Lua source without running or fully parsing it.
 * Tokenizer turns the text into names, strings, numbers and symbols with their positions, dropping
 * spaces and comments, so that a call inside a comment or a string is not seen. FindGlobalCalls
 * then walks the tokens, and ReadArguments splits each argument list at its outer commas. Only
 * arguments that are a single literal keep their value. A string or long comment that never ends
 * makes the whole search return nothing.
 */
#include "authoring/lua_calls.h"

#include <algorithm>
#include <cctype>

namespace zub {
namespace {

struct Token {
  enum Kind { kName, kString, kNumber, kSymbol } kind;
  std::string text;  // a string's value; otherwise the token as written
  int line, column;
};

// Holds a view, so the source must outlive it. `at_` is the next unread byte. Line counting
// happens in Advance alone, so a step that may pass a line end has to go through it; a bare ++at_
// is used where the byte is known to be something else.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view source) : s_(source) {}

  std::optional<std::vector<Token>> Run() {
    std::vector<Token> tokens;
    while (SkipSpaceAndComments()) {
      if (at_ >= s_.size()) return tokens;
      // Taken before the token is read, since a long string can move both line and column.
      const int line = line_, column = Column();
      const char c = s_[at_];
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        const size_t start = at_;
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_')) ++at_;
        tokens.push_back({Token::kName, std::string(s_.substr(start, at_ - start)), line, column});
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '.' && at_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_ + 1])))) {
        tokens.push_back({Token::kNumber, Number(), line, column});
      } else if (c == '"' || c == '\'') {
        auto text = QuotedString(c);
        if (!text) return std::nullopt;
        tokens.push_back({Token::kString, std::move(*text), line, column});
      } else if (c == '[' && LongBracketLevel()) {
        auto text = LongBracket();
        if (!text) return std::nullopt;
        tokens.push_back({Token::kString, std::move(*text), line, column});
      } else {
        tokens.push_back({Token::kSymbol, Symbol(), line, column});
      }
    }
    // Reached only when a long comment never ends.
    return std::nullopt;
  }

 private:
  // Counted from 1 in bytes, so a character of several bytes advances it by more than one.
  int Column() const { return static_cast<int>(at_ - lineStart_) + 1; }

  void Advance() {
    if (s_[at_] == '\n') {
      ++line_;
      lineStart_ = at_ + 1;
    }
    ++at_;
  }

  // False on a long comment that never ends.
  bool SkipSpaceAndComments() {
    while (at_ < s_.size()) {
      if (std::isspace(static_cast<unsigned char>(s_[at_]))) {
        Advance();
      } else if (s_.substr(at_, 2) == "--") {
        at_ += 2;
        // A long comment can span lines, while "--[ note" has no second bracket and runs to the
        // line end. That line end is left unread for the space branch, where Advance counts it.
        if (at_ < s_.size() && s_[at_] == '[' && LongBracketLevel()) {
          if (!LongBracket()) return false;
        } else {
          while (at_ < s_.size() && s_[at_] != '\n') ++at_;
        }
      } else {
        return true;
      }
    }
    return true;
  }

  // At "[" followed by "="s and "[": the count of "="s plus one; else 0.
  size_t LongBracketLevel() const {
    size_t i = at_ + 1;
    while (i < s_.size() && s_[i] == '=') ++i;
    // "[==[" gives 3 and "[[" gives 1, so any real opening counts as true and "[x" as false.
    return i < s_.size() && s_[i] == '[' ? i - at_ : 0;
  }

  // Call only where LongBracketLevel is not 0, or the subtraction wraps round. For "[==[" the
  // level 3 gives two equals signs, the closing "]==]" and four bytes to skip.
  std::optional<std::string> LongBracket() {
    const size_t equals = LongBracketLevel() - 1;
    const std::string close = "]" + std::string(equals, '=') + "]";
    at_ += equals + 2;
    // Lua leaves out a line end that directly follows the opening bracket.
    if (at_ < s_.size() && s_[at_] == '\r') ++at_;
    if (at_ < s_.size() && s_[at_] == '\n') Advance();
    const size_t end = s_.find(close, at_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string text(s_.substr(at_, end - at_));
    while (at_ < end) Advance();
    at_ += close.size();
    return text;
  }

  std::optional<std::string> QuotedString(char quote) {
    std::string text;
    ++at_;
    while (at_ < s_.size() && s_[at_] != quote) {
      char c = s_[at_];
      // A bare line end cannot stand inside a quoted string; only an escaped one can.
      if (c == '\n') return std::nullopt;
      if (c != '\\') {
        text += c;
        ++at_;
        continue;
      }
      if (++at_ >= s_.size()) return std::nullopt;
      c = s_[at_];
      static constexpr std::string_view kFrom = "abfnrtv", kTo = "\a\b\f\n\r\t\v";
      // The two tables match by index: 'n' is at 3 in kFrom, and the line feed is at 3 in kTo.
      if (const size_t i = kFrom.find(c); i != std::string_view::npos) {
        text += kTo[i];
        ++at_;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        // At most three digits belong to the escape, so \0651 gives 65, the letter A, followed by
        // the digit 1.
        int value = 0;
        for (int n = 0; n < 3 && at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_])); ++n)
          value = value * 10 + (s_[at_++] - '0');
        text += static_cast<char>(value);
      } else {
        text += c;  // \\, \", \', an escaped line end, and any other character as itself
        // Advance and not ++at_, because the escaped character may be a line end that has to be
        // counted.
        Advance();
      }
    }
    if (at_ >= s_.size()) return std::nullopt;
    ++at_;
    return text;
  }

  std::string Number() {
    const size_t start = at_;
    while (at_ < s_.size()) {
      const char c = s_[at_];
      // A sign belongs to the number only after a decimal exponent: "1e-5" is one token, but
      // "0xE-1" is 0xE, minus and 1, since E is a hex digit there. Looking one byte back is valid
      // because a number never starts with a sign.
      const bool exponentSign = (c == '+' || c == '-') && (s_[at_ - 1] == 'e' || s_[at_ - 1] == 'E') &&
                                s_.substr(start, 2) != "0x" && s_.substr(start, 2) != "0X";
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && !exponentSign) break;
      ++at_;
    }
    return std::string(s_.substr(start, at_ - start));
  }

  std::string Symbol() {
    // Longer symbols must come first, or "..." would be read as ".." and a lone ".", and the name
    // after it would look like a field.
    for (std::string_view symbol : {"...", "..", "==", "~=", "<=", ">="})
      if (s_.substr(at_, symbol.size()) == symbol) {
        at_ += symbol.size();
        return std::string(symbol);
      }
    return std::string(1, s_[at_++]);
  }

  std::string_view s_;
  size_t at_ = 0, lineStart_ = 0;
  int line_ = 1;
};

// The kind is compared too, so that a string whose value is "(" does not count as a bracket.
bool IsSymbol(const Token& token, std::string_view text) { return token.kind == Token::kSymbol && token.text == text; }

// Looks at the tokens from `from` up to but not including `to`. "a" .. "b" is three tokens and
// gives the default argument, as does an empty range; a minus and 5 give the number "-5".
LuaArgument ArgumentOf(const std::vector<Token>& tokens, size_t from, size_t to) {
  if (to == from + 1 && tokens[from].kind == Token::kString) return {LuaArgument::kString, tokens[from].text};
  if (to == from + 1 && tokens[from].kind == Token::kNumber) return {LuaArgument::kNumber, tokens[from].text};
  if (to == from + 2 && IsSymbol(tokens[from], "-") && tokens[from + 1].kind == Token::kNumber)
    return {LuaArgument::kNumber, "-" + tokens[from + 1].text};
  return {};
}

// The arguments of the call whose "(" is at `open`; false when it never closes.
bool ReadArguments(const std::vector<Token>& tokens, size_t open, std::vector<LuaArgument>& arguments) {
  // Counts brackets opened inside the argument list. In f(1, g(2, 3)) the inner comma is at depth
  // 1, so f has two arguments.
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open + 1; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (IsSymbol(t, "(") || IsSymbol(t, "{") || IsSymbol(t, "[")) {
      ++depth;
    } else if (depth > 0 && (IsSymbol(t, ")") || IsSymbol(t, "}") || IsSymbol(t, "]"))) {
      --depth;
    } else if (depth == 0 && (IsSymbol(t, ",") || IsSymbol(t, ")"))) {
      // f() adds no argument, while a comma always adds one, so later arguments keep their index.
      if (i > start || IsSymbol(t, ",")) arguments.push_back(ArgumentOf(tokens, start, i));
      if (IsSymbol(t, ")")) return true;
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

std::optional<std::vector<LuaCall>> FindGlobalCalls(std::string_view source,
                                                    const std::vector<std::string_view>& functions) {
  const auto tokens = Tokenizer(source).Run();
  if (!tokens) return std::nullopt;
  std::vector<LuaCall> calls;
  // A call needs a token after its name, so the last token cannot start one. Going on one token at
  // a time, and not past the arguments, also finds calls nested inside them.
  for (size_t i = 0; i + 1 < tokens->size(); ++i) {
    const Token& name = (*tokens)[i];
    if (name.kind != Token::kName || std::find(functions.begin(), functions.end(), name.text) == functions.end())
      continue;
    if (i > 0) {
      // Leaves out fields and methods such as t.include or t:include, and places where the name is
      // being defined.
      const Token& before = (*tokens)[i - 1];
      if (IsSymbol(before, ".") || IsSymbol(before, ":") ||
          (before.kind == Token::kName && (before.text == "function" || before.text == "local")))
        continue;
    }
    LuaCall call{name.text, name.line, name.column, {}};
    const Token& next = (*tokens)[i + 1];
    // Lua allows a call without brackets when its one argument is a string or a table, as in
    // include "x".
    if (next.kind == Token::kString) {
      call.arguments.push_back({LuaArgument::kString, next.text});
    } else if (IsSymbol(next, "{")) {
      call.arguments.push_back({});
    } else if (!IsSymbol(next, "(") || !ReadArguments(*tokens, i + 1, call.arguments)) {
      continue;
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace zub
