#!/usr/bin/env bash
# The completions of stampwise-run as the shells load them: option names, and for --set the
# stored setting names, quoted for the command line.
# Usage: completions_test.sh COMPLETIONS_FOLDER (with bash/, zsh/ and fish/ inside)
set -euo pipefail
folder=$1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# bash: the function the completion file registers, called as readline would.
bash_complete() {  # words of the command line; the last one is completed
  bash --norc -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _stampwise_run
    printf "%s\n" "${COMPREPLY[@]}"' bash "$folder/bash/stampwise-run" stampwise-run "$@"
}
out=$(bash_complete --set 'File Settings\Hid')
[ "$out" = 'File Settings\Hidden=' ] || fail "bash --set: got [$out]"
out=$(bash_complete --set '"folder settings\subd')
[ "$out" = 'Folder Settings\SubDir=' ] || fail "bash --set, quoted, any case: got [$out]"
out=$(bash_complete --set 'File\ Settings\\Read')
[ "$out" = 'File Settings\ReadOnly=' ] || fail "bash --set, backslash-escaped: got [$out]"
[ "$(bash_complete --set '' | wc -l)" -gt 100 ] || fail "bash --set offers too few names"
out=$(bash_complete --sim)
[ "$out" = '--simulate' ] || fail "bash option: got [$out]"
out=$(bash_complete --photo-d)
[ "$out" = '--photo-date' ] || fail "bash named option: got [$out]"
out=$(bash_complete --case ext-l)
[ "$out" = 'ext-lower' ] || fail "bash --case: got [$out]"

# fish: its own completion engine over the installed file.
if command -v fish >/dev/null; then
  out=$(fish --no-config -c "source '$folder/fish/stampwise-run.fish'
    complete -C 'stampwise-run --set \"File Settings\\\\Hid'")
  case $out in 'File Settings\Hidden='*) ;; *) fail "fish --set: got [$out]" ;; esac
  out=$(fish --no-config -c "source '$folder/fish/stampwise-run.fish'; complete -C 'stampwise-run --simu'")
  case $out in --simulate*) ;; *) fail "fish option: got [$out]" ;; esac
  out=$(fish --no-config -c "source '$folder/fish/stampwise-run.fish'; complete -C 'stampwise-run --case name-c'")
  case $out in name-capitalize*) ;; *) fail "fish --case: got [$out]" ;; esac
else
  echo "fish is missing (scripts/install-deps)"; exit 77
fi

# zsh: an interactive zsh in a pseudo-terminal completes the line; compadd is wrapped there to
# write down the candidates that match what was typed.
zsh_complete() {  # the command line to complete, typed as it stands
  local record
  record=$(mktemp)
  zsh -f -c '
    zmodload zsh/zpty
    zpty z zsh -f -i
    zpty -w z "PROMPT=; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D"
    zpty -w z "compadd() { local -a found; builtin compadd -O found \"\$@\"; print -rl -- \$found >>$2; builtin compadd \"\$@\"; }"
    zpty -w z "print -r -- RE\"\"ADY"
    zpty -r -m z line "*READY*"
    zpty -w -n z "$3"$'"'"'\t'"'"'
    for i in {1..50}; do [[ -s $2 ]] && break; sleep 0.1; done
    sleep 0.2
    zpty -d z' zsh "$folder/zsh" "$record" "$1"
  cat "$record"
  rm -f "$record"
}
if command -v zsh >/dev/null; then
  zsh -n "$folder/zsh/_stampwise-run" || fail "zsh completion does not parse"
  out=$(zsh_complete "stampwise-run --set 'File Settings\\Hid")
  grep -qxF 'File Settings\Hidden' <<<"$out" || fail "zsh --set: got [$out]"
  out=$(zsh_complete "stampwise-run --simu")
  grep -qxF -- '--simulate' <<<"$out" || fail "zsh option: got [$out]"
  out=$(zsh_complete "stampwise-run --folders-o")
  grep -qxF -- '--folders-only' <<<"$out" || fail "zsh named option: got [$out]"
  out=$(zsh_complete "stampwise-run --case ext-u")
  grep -qxF -- 'ext-upper' <<<"$out" || fail "zsh --case: got [$out]"
else
  echo "zsh is missing (scripts/install-deps)"; exit 77
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the completions offer the stored setting names"
