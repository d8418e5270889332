#!/usr/bin/env bash
# Prints, one per line, what the bash completion offers for the end of a
# command line: complete.bash SCRIPT LINE [joined]. Words are cut as readline
# cuts them with "=" among the word breaks (the default) or, with "joined",
# without it. With "-" for SCRIPT, bash-completion finds the script by its
# own search path, as it does for a command typed in a new shell.
script=$1 line=$2 mode=${3:-split}

[[ -r /usr/share/bash-completion/bash_completion ]] &&
    source /usr/share/bash-completion/bash_completion
if [[ $script == - ]]; then
    __load_completion glimmerpaw || exit 1
else
    source "$script" || exit 1
fi

words=$line
[[ $mode == split ]] && words=${line//=/ = }
read -ra COMP_WORDS <<<"$words"
# After a blank the word being completed is a new, empty one; after a split
# "=" it is the "=" itself.
[[ $line == *' ' ]] && COMP_WORDS+=('')
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line COMP_POINT=${#line}
COMPREPLY=()

registered=$(complete -p glimmerpaw) || exit 1
func=${registered#*-F } func=${func%% *}
"$func" glimmerpaw "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}"
exit 0
