#!/usr/bin/env bash
# Checks the start-up line for one shell that README.md shows (its ```SHELL block) and
# that the manual page shows the same: run from a start-up file by that shell, it starts
# glimmerpaw (a fake that records its arguments) only when the shell is interactive and
# its standard output a terminal, with no arguments and the environment passed on (NO_COLOR
# among it, which glimmerpaw reads itself).
#   check-startup-lines.sh bash|zsh|fish SOURCE_DIR
# Exits 77 (skipped) when that shell or script(1) is not installed.
set -u
shell=$1 source=$(cd "$2" && pwd) || exit 1
for tool in "$shell" script; do
    command -v "$tool" >/dev/null || { echo "$tool not installed"; exit 77; }
done

line=$(sed -n "/^## As a shell start-up banner/,/^## /{/^\`\`\`$shell\$/,/^\`\`\`\$/p}" \
       "$source/README.md" | sed '1d;$d')
[[ -n $line && $line != *$'\n'* ]] || { echo "FAIL: README.md shows no one-line block for $shell"; exit 1; }
echo "README.md: $line"
failures=0
sed 's/\\-/-/g; s/\\(ti/~/g' "$source/docs/glimmerpaw.1" | grep -qxF -- "$line" ||
    { echo "FAIL: the manual page does not show the same line"; failures=1; }

work=$(mktemp -d) || exit 1
trap 'rm -rf -- "$work"' EXIT
mkdir "$work/bin" "$work/home"
printf '#!/bin/sh\nprintf "glimmerpaw%%s%%s\\n" "${*:+ $*}" "${NO_COLOR+ NO_COLOR=$NO_COLOR}" >> "%s/calls"\n' \
    "$work" >"$work/bin/glimmerpaw"
chmod +x "$work/bin/glimmerpaw"
printf '%s\n' "$line" >"$work/rc"

# The start-up file sourced by the shell, interactive (-i) or not; the shell's own start-up
# files are left out (zsh -f would also skip its new-user menu; fish's come from its
# default, empty configuration).
case $shell in
    bash) run=(bash --norc --noprofile -c '. "$0"' "$work/rc") ;;
    zsh) run=(zsh -f -c '. "$0"' "$work/rc") ;;
    fish) run=(fish -c 'source $argv[1]' "$work/rc") ;;
esac

# check NAME INTERACTIVE(yes|no) OUTPUT(tty|pipe) NO_COLOR-VALUE|- WANT
check() {
    local name=$1 interactive=$2 output=$3 nocolor=$4 want=$5 command
    local -a env=(env -i HOME="$work/home" PATH="$work/bin:/usr/bin:/bin" TERM=dumb)
    [[ $nocolor != - ]] && env+=(NO_COLOR="$nocolor")
    # -i just before -c: bash takes its long options first.
    local -a argv=()
    local word
    for word in "${run[@]}"; do
        [[ $word == -c && $interactive == yes ]] && argv+=(-i)
        argv+=("$word")
    done
    printf -v command '%q ' "${env[@]}" "${argv[@]}"
    [[ $output == pipe ]] && command+=' | cat'
    rm -f "$work/calls"
    script -qec "$command" /dev/null >/dev/null 2>&1 </dev/null
    local got
    got=$(cat "$work/calls" 2>/dev/null)
    if [[ $got == "$want" ]]; then
        echo "ok: $shell $name"
    else
        failures=$((failures + 1))
        echo "FAIL: $shell $name: want '$want', got '$got'"
    fi
}

check "interactive, on a terminal" yes tty - glimmerpaw
check "NO_COLOR set" yes tty 1 "glimmerpaw NO_COLOR=1"
check "NO_COLOR empty" yes tty "" "glimmerpaw NO_COLOR="
check "output into a pipe" yes pipe - ""
check "not interactive" no tty - ""
check "not interactive, into a pipe (scp, rsync)" no pipe 1 ""
((failures == 0))
