# bash completion for glimmerpaw                           -*- shell-script -*-

_glimmerpaw()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev='' opt='' value='' joined=''
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

    # "=" normally breaks words, so "--distro=ar" arrives as "--distro" "="
    # "ar" and only the part after "=" is replaced; without that break the
    # whole "--distro=ar" is the current word and must be given back whole.
    if [[ $cur == = ]]; then
        opt=$prev
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        opt=${COMP_WORDS[COMP_CWORD - 2]} value=$cur
    elif [[ $cur == --*=* ]]; then
        opt=${cur%%=*} value=${cur#*=} joined=$opt=
    fi

    case $opt in
        --distro)
            local ids='almalinux alpine altlinux amog amogos amzn
                android arch archcraft arcolinux artix azurelinux
                bazzite blackarch blendos cachyos centos chimera
                clear-linux-os coreos debian deepin devuan elementary
                endeavouros exherbo fedora flatcar freebsd funtoo
                garuda gentoo gnu guix ios kali kaos linuxmint macos
                mageia manjaro-arm manjaro neon nixos nobara ol
                openbsd openeuler openmandriva opensuse-leap
                opensuse-tumbleweed opensuse openwrt parrot pclinuxos
                photon pop postmarketos puppy pureos raspbian rhel
                rocky slackware sles solus steamos tinycore ubuntu
                unknown void windows wolfi xerolinux zorin'
            mapfile -t COMPREPLY < <(compgen -W "$ids" -- "$value")
            ;;
        --ascii)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$value")
            ;;
        *)
            mapfile -t COMPREPLY < <(compgen -W '--nouwu --noascii --usepng
                --nocolor --noconf --nocolorconf --16color --help --version
                --ascii= --distro=' -- "$cur")
            [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
            return
            ;;
    esac
    if [[ -n $joined ]]; then
        COMPREPLY=("${COMPREPLY[@]/#/$joined}")
    fi
}
complete -F _glimmerpaw glimmerpaw

# ex: filetype=sh
