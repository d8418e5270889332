# fish completion for glimmerpaw

# Arguments that are no options are ignored by glimmerpaw: offer no files.
complete -c glimmerpaw -f

complete -c glimmerpaw -l nouwu -d 'Print every text without the uwu transform'
complete -c glimmerpaw -l noascii -d 'Show no text logo'
complete -c glimmerpaw -l usepng -d 'Picture mode: let the terminal draw a picture'
complete -c glimmerpaw -l nocolor -d 'Colour names add no colour'
complete -c glimmerpaw -l noconf -d 'Use the built-in default layout'
complete -c glimmerpaw -l nocolorconf -d 'Use the built-in default colours'
complete -c glimmerpaw -l 16color -d 'Use basic 16-colour escape sequences'
complete -c glimmerpaw -l help -d 'Show the help text'
complete -c glimmerpaw -l version -d 'Show the version'

# glimmerpaw takes the values of --ascii= and --distro= only in the same word,
# so these are offered as "--ascii=" and "--distro=" (no space after them)
# rather than as long options, which would also accept a separate word.
function __glimmerpaw_values
    set -l token (commandline -ct)
    set -l ids almalinux alpine altlinux amog amogos amzn android arch \
        archcraft arcolinux artix azurelinux bazzite blackarch blendos \
        cachyos centos chimera clear-linux-os coreos debian deepin devuan \
        elementary endeavouros exherbo fedora flatcar freebsd funtoo \
        garuda gentoo gnu guix ios kali kaos linuxmint macos mageia \
        manjaro-arm manjaro neon nixos nobara ol openbsd openeuler \
        openmandriva opensuse-leap opensuse-tumbleweed opensuse openwrt \
        parrot pclinuxos photon pop postmarketos puppy pureos raspbian \
        rhel rocky slackware sles solus steamos tinycore ubuntu unknown \
        void windows wolfi xerolinux zorin
    switch $token
        case '--distro=*'
            printf '%s\n' --distro=$ids
        case '--ascii=*'
            # Escaped so that blanks stay part of the path, but a leading "~"
            # is left bare for the file completion to expand it.
            set -l path (string sub -s 9 -- $token | string escape -n |
                string replace -r -- '^\\\\~' '~')
            complete -C"__glimmerpaw_path $path" | string replace -r -- '^' '--ascii='
        case '-*'
            printf '%s\t%s\n' --ascii= 'Read the logo from a file' \
                --distro= 'Act as another distribution'
    end
end
complete -c glimmerpaw -a '(__glimmerpaw_values)'
