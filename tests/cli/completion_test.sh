#!/usr/bin/env bash
# dat2asc's bash completion: sourced in bash and asked for completions of a
# table of command lines, then loaded the way bash-completion loads it from
# a `cmake --install` prefix.
#   completion_test.sh COMPLETION_FILE DAT2ASC BUILD_DIR
set -euo pipefail
completion=$(realpath "$1")
dat2asc=$(realpath "$2")
build=$(realpath "$3")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "completion_test: $*" >&2
  failures=$((failures + 1))
}

# What the completion offers for the words; the last one is being completed.
complete_words() {
  (
    cd "$scratch/work"
    # shellcheck disable=SC1090
    source "$completion"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _dat2asc 2>/dev/null
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort -u
  )
}

mkdir -p "$scratch/work/out" "$scratch/work/sp ace" "$scratch/work/traces"
touch "$scratch/work/TR1A.DAT" "$scratch/work/tr2a.dat" "$scratch/work/TR3A.Dat" \
  "$scratch/work/notes.txt" "$scratch/work/list.txt" "$scratch/work/index.html"

# Every option of --help, long and short, and nothing else.
help_options=$("$dat2asc" --help | sed -n '/^Options:/,$p' |
  sed -nE 's/^  (-[A-Za-z0-9],)?(--[-A-Za-z0-9]+).*/\1 \2/p' | tr ', ' '\n\n' | sed '/^$/d' | LC_ALL=C sort -u)
[ -n "$help_options" ] || fail "no options in dat2asc --help"
offered=$(complete_words dat2asc -)
[ "$offered" = "$help_options" ] ||
  fail "options offered for '-' differ from --help:"$'\n'"$(diff <(echo "$help_options") <(echo "$offered"))"

nl=$'\n'
cores=$(getconf _NPROCESSORS_ONLN)
# words separated by | (a | at the end: an empty last word) -> the
# completions expected, one per line
# words (separated by |) -> the completions expected, one per line
cases=(
  "dat2asc|--fi -> --files-from"
  "dat2asc|--u -> --update"
  "dat2asc|-o|flat|--pa -> --parents"
  "dat2asc|-o| -> out${nl}sp ace${nl}traces"
  "dat2asc|--output|=| -> out${nl}sp ace${nl}traces"
  "dat2asc|-r|--output|t -> traces"
  "dat2asc|--format| -> asc${nl}csv${nl}h5${nl}mat"
  "dat2asc|--format|=|c -> csv"
  "dat2asc|--format|h5|-o|l -> list.txt"
  "dat2asc|--format|csv|-o|l -> "
  "dat2asc|--files-from| -> -${nl}TR1A.DAT${nl}TR3A.Dat${nl}index.html${nl}list.txt${nl}notes.txt${nl}out${nl}sp ace${nl}tr2a.dat${nl}traces"
  "dat2asc|--files-from|l -> list.txt"
  "dat2asc|--cat -> --catalog"
  "dat2asc|--catalog| -> index.html${nl}out${nl}sp ace${nl}traces"
  "dat2asc|--catalog|=|i -> index.html"
  "dat2asc|-j| -> $(seq 1 "$cores" | LC_ALL=C sort -u)"
  "dat2asc| -> TR1A.DAT${nl}TR3A.Dat${nl}out${nl}sp ace${nl}tr2a.dat${nl}traces"
  "dat2asc|-u|T -> TR1A.DAT${nl}TR3A.Dat"
  "dat2asc|sp -> sp ace"
  "dat2asc|notes -> "
  "dat2asc|--version| -> "
)
for case in "${cases[@]}"; do
  words=${case%% -> *}
  expected=${case#* -> }
  IFS='|' read -r -a argv <<<"$words|"
  got=$(complete_words "${argv[@]}")
  [ "$got" = "$expected" ] || fail "for '${words//|/ }': expected [${expected//$nl/, }], got [${got//$nl/, }]"
done

# Installed under a prefix, bash-completion finds it by the command's name.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
  [ -f "$scratch/prefix/share/bash-completion/completions/dat2asc" ] ||
    fail "not installed as share/bash-completion/completions/dat2asc"
  loaded=$(XDG_DATA_DIRS="$scratch/prefix/share" bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion dat2asc && complete -p dat2asc')
  [ "$loaded" = "complete -F _dat2asc dat2asc" ] || fail "bash-completion did not load it: $loaded"
else
  fail "bash-completion is not installed (scripts/install-deps build)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "completion_test: ${#cases[@]} command lines and the option list"
