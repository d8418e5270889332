#!/usr/bin/env zsh
# Prints, one per line, the candidates that zsh's completion system offers for
# the end of a command line: complete.zsh DIR LINE, DIR holding _glimmerpaw,
# or "-" for the folders zsh searches by default.
# Completion only runs inside the line editor, so an interactive zsh is driven
# through a pseudo-terminal and reports its candidates through a file.
emulate -L zsh
zmodload zsh/zpty || exit 77

local dir=$1 line=$2
[[ $dir == - ]] || dir=${dir:A}
local out=$(mktemp -d) || exit 1
trap 'zpty -d comp 2>/dev/null; rm -rf -- $out' EXIT

# Each match is recorded instead of offered; queries (-O -A -D) pass through.
cat >$out/setup.zsh <<SETUP
PS1=''
[[ ${(q)dir} == - ]] || fpath=(${(q)dir} \$fpath)
autoload -Uz compinit && compinit -u -D
glimmerpaw() { : }
compadd() {
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then
    builtin compadd "\$@"
    return
  fi
  local -a hits
  builtin compadd -A hits "\$@"
  (( \$#hits )) && print -rl -- \$hits >>${(q)out}/hits
  return 0
}
record_done() { : >${(q)out}/done }
comppostfuncs=(record_done)
SETUP

zpty comp zsh -f -i || exit 1
zpty -w comp "source ${(q)out}/setup.zsh"
zpty -w -n comp "$line"$'\t'

local i
for i in {1..200}; do
  [[ -e $out/done ]] && break
  sleep 0.05
done
[[ -e $out/done ]] || { print -u2 "zsh completion did not finish"; exit 1; }
[[ -e $out/hits ]] && sort -u -- $out/hits
return 0
