#!/bin/bash
# The bash completion of the three programs, driven as bash drives it on a
# Tab: COMP_WORDS and COMP_CWORD set for a command line, the completion
# function called, COMPREPLY compared with what a user should be offered.
#
#   completion_test.sh COMPLETION_FILE BIN_DIR
set -o pipefail
COMPLETION=$(realpath "$1")
export PATH="$(realpath "$2"):$PATH"
. /usr/share/bash-completion/bash_completion || { echo "bash-completion is missing"; exit 1; }
. "$COMPLETION"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/games/rocks" "$scratch/site"
touch "$scratch/games/rocks/zub.dat" "$scratch/notes.txt" "$scratch/games/other.dat"
cd "$scratch"

failures=0
# expect "COMMAND LINE" "WORDS OFFERED" (sorted, space-separated). The line
# ends where Tab is pressed; a trailing space starts a new word.
expect() {
  local line=$1 want=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed -E 's/.*-F ([^ ]+).*/\1/')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $got != "$want" ]]; then
    echo "FAILED: '$line' offers '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

# Options come from each program's --help.
expect "zub --ver" "--verbose --version"
expect "zub-headless --exp" "--expect-frames --expect-log"
expect "zub-headless --st" "--step-limit --strict"
# An option's value: files, folders, or nothing for a number.
expect "zub --log " "games notes.txt site"
expect "zub-headless --dump-frames " "games site"
expect "zub-headless --frames " ""
# A game: folders and archives, not other files.
expect "zub " "games site"
expect "zub games/" "games/other.dat games/rocks"
expect "zub-headless --frames 10 games/rocks/" "games/rocks/zub.dat"
# zubpack: its commands, then each command's own arguments and options.
expect "zubpack " "--help --version check extract list new pack web"
expect "zubpack e" "extract"
expect "zubpack extract games/rocks/zub.dat -" "--png -o"
expect "zubpack extract games/rocks/zub.dat -o " "games site"
expect "zubpack pack games/rocks -o " "games notes.txt site"
expect "zubpack web games/rocks --player " "games site"
expect "zubpack pack " "games site"
expect "zubpack new games/" "games/rocks"
expect "zubpack list games/" "games/other.dat games/rocks"

[ $failures = 0 ] && echo "completion: all cases pass"
exit $failures
