#!/usr/bin/env bash
# Checks what one shell's completion for glimmerpaw offers on a table of
# command lines: check-completions.sh bash|zsh|fish COMPLETIONS_DIR, or with
# --installed instead of the folder, the completion that the shell finds by
# its own default search path. Exits 77 (skipped) when that shell is not
# installed.
set -u
shell=$1
if [[ $2 == --installed ]]; then
    dir=-
else
    dir=$(cd "$2" && pwd) || exit 1
fi
script=$dir/glimmerpaw.bash fish_config=(--no-config)
[[ $dir == - ]] && script=- fish_config=()
here=$(cd "$(dirname "$0")" && pwd)
command -v "$shell" >/dev/null || { echo "$shell not installed"; exit 77; }

ids='almalinux alpine altlinux amog amogos amzn android arch archcraft
arcolinux artix azurelinux bazzite blackarch blendos cachyos centos chimera
clear-linux-os coreos debian deepin devuan elementary endeavouros exherbo
fedora flatcar freebsd funtoo garuda gentoo gnu guix ios kali kaos linuxmint
macos mageia manjaro-arm manjaro neon nixos nobara ol openbsd openeuler
openmandriva opensuse-leap opensuse-tumbleweed opensuse openwrt parrot
pclinuxos photon pop postmarketos puppy pureos raspbian rhel rocky slackware
sles solus steamos tinycore ubuntu unknown void windows wolfi xerolinux
zorin'
options='--16color --ascii --distro --help --noascii --nocolor --nocolorconf
--noconf --nouwu --usepng --version'

# A folder with files for --ascii= to find, and one that must not be offered; and a home
# of the test's own, as fish writes its history and settings into the home it runs in.
fixture=$(mktemp -d) || exit 1
home=$(mktemp -d) || exit 1
trap 'rm -rf -- "$fixture" "$home"' EXIT
touch "$fixture/logo-one.txt" "$fixture/logo-two.txt" "$fixture/other.txt"
cd "$fixture" || exit 1

# Prints the candidates of one line, one per line, in the shell's own form.
candidates() {
    case $shell in
        bash) bash "$here/complete.bash" "$script" "$1" "${2:-split}" ;;
        zsh) zsh "$here/complete.zsh" "$dir" "$1" ;;
        # fish loads a completion file only for a command that exists. Its
        # default search path comes from its own start-up file, which
        # --no-config leaves out.
        fish) HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
              XDG_CACHE_HOME=$home/.cache fish "${fish_config[@]}" -c 'function glimmerpaw; end
                   test $argv[1] != - && set fish_complete_path $argv[1] $fish_complete_path
                   complete -C $argv[2]' "$dir" "$1" ;;
    esac
}

# The shells differ in what a candidate holds: fish adds a description after
# a tab, and value options come with or without their "=". What matters is the
# word that ends up on the command line: bash (with "=" as a word break) and
# zsh hand back only the part after the "=", which then follows "--opt=";
# fish, and bash without that word break, hand back the whole word.
normalise() {
    local prefix=$1
    cut -f1 | sed -e 's/=$//' -e "s|^|$prefix|" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

sorted() { tr -s ' \n' '\n\n' <<<"$1" | sed '/^$/d' | sort -u | tr '\n' ' ' | sed 's/ $//'; }

failures=0 total=0
# check LINE VALUES [joined]: the completions of the last word of LINE must be
# exactly VALUES; after "--opt=" a value stands for the word "--opt=value".
check() {
    local line=$1 word=${1##* } opt='' want mode got prefix
    [[ $word == *=* ]] && opt=${word%%=*}=
    want=$(sorted "$2" | sed -e 's/^/ /' -e "s/ \([^ ]\)/ $opt\1/g" -e 's/^ //')
    for mode in split ${3:-}; do
        total=$((total + 1))
        prefix=$opt
        [[ $shell == fish || $mode == joined ]] && prefix=
        got=$(candidates "$line" "$mode" | normalise "$prefix")
        if [[ $got == "$want" ]]; then
            echo "ok: $shell ${mode/split/} '$line'"
        else
            failures=$((failures + 1))
            echo "FAIL: $shell ${mode/split/} '$line'"
            echo "  want: $want"
            echo "  got:  $got"
        fi
    done
}

# The bash script must also cope with "=" removed from COMP_WORDBREAKS.
joined=
[[ $shell == bash ]] && joined=joined

check 'glimmerpaw --no' '--noascii --nocolor --nocolorconf --noconf --nouwu' "$joined"
check 'glimmerpaw --' "$options" "$joined"
check 'glimmerpaw --nocolorc' '--nocolorconf' "$joined"
check 'glimmerpaw --1' '--16color' "$joined"
check 'glimmerpaw --v' '--version' "$joined"
check 'glimmerpaw --dis' '--distro' "$joined"
check 'glimmerpaw --distro=' "$ids" "$joined"
check 'glimmerpaw --distro=opensuse-' 'opensuse-leap opensuse-tumbleweed' "$joined"
check 'glimmerpaw --distro=manjaro' 'manjaro manjaro-arm' "$joined"
check 'glimmerpaw --distro=qx' '' "$joined"
check 'glimmerpaw --ascii=logo-' 'logo-one.txt logo-two.txt' "$joined"
check 'glimmerpaw --ascii=oth' 'other.txt' "$joined"
check 'glimmerpaw --nouwu --distro=deb' 'debian' "$joined"

echo "$((total - failures)) passed, $failures failed"
((failures == 0))
