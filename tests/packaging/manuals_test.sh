#!/bin/bash
# Each program's manual page, as man shows it, lists exactly the options of
# its --help, in the same order and with the same words: both are made from
# the program's option table.
#
#   manuals_test.sh BIN_DIR MAN_DIR
set -o pipefail
BIN=$1
MAN=$2
failures=0

# "OPTION-TITLE: its help" a line per option, spaces collapsed.
options_of_help() {
  "$BIN/$1" --help | awk '
    /^  -/ { if (entry) print entry; sub(/^  /, ""); n = match($0, /   */)
             entry = substr($0, 1, n - 1) ":" substr($0, n); next }
    /^      / && entry { entry = entry " " $0; next }
    { if (entry) print entry; entry = "" }
    END { if (entry) print entry }' | tr -s ' ' | sed 's/: */: /; s/ $//'
}
options_of_manual() {
  MANWIDTH=2000 man -l "$1" 2>/dev/null | col -bx | awk '
    /^[A-Z]/ { section = $0; next }
    section != "OPTIONS" { next }
    /^       -/ { if (entry) print entry; sub(/^ +/, ""); entry = $0 ":"; next }
    /^              / && entry { sub(/^ +/, ""); entry = entry " " $0; next }
    END { if (entry) print entry }' | tr -s ' ' | sed 's/: */: /; s/ $//'
}

for page in zub:6 zub-headless:6 zubpack:1; do
  program=${page%:*}
  section=${page#*:}
  manual=$MAN/man$section/$program.$section
  if [ ! -f "$manual" ]; then
    echo "FAILED: no manual page $manual"
    failures=$((failures + 1))
    continue
  fi
  help=$(options_of_help "$program")
  shown=$(options_of_manual "$manual")
  if [ -z "$help" ] || [ "$help" != "$shown" ]; then
    echo "FAILED: $program: the manual's options differ from --help:"
    diff <(echo "$help") <(echo "$shown") | sed 's/^/  /'
    failures=$((failures + 1))
  fi
  # The first line of the description is the text under the usage line.
  first=$("$BIN/$program" --help | sed -n '2p' | tr -s ' ')
  if ! MANWIDTH=2000 man -l "$manual" 2>/dev/null | col -bx | tr -s ' ' | grep -qF -- "${first% *}"; then
    echo "FAILED: $program: the manual lacks the description \"$first\""
    failures=$((failures + 1))
  fi
  # groff's own complaints about the page.
  warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAILED: $program: groff warns: $warnings"
    failures=$((failures + 1))
  fi
done
[ $failures = 0 ] && echo "manuals: the three pages match their --help"
exit $failures
