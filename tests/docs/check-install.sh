#!/usr/bin/env bash
# Installs a build as `make install` does for /usr/local, under umask 077, into empty
# folders that a private mount namespace lays over /usr/local and /etc/fish; checks where
# each file went and its mode, that bash, zsh and fish find their completion by their
# default search paths alone and that man finds the page without MANPATH. Installs to a
# second prefix beside it, a ~/.local, where zsh and fish with the README's lines find the
# program and its completion; uninstalls each prefix on its own, without the build folder,
# once with a file that cannot be removed; checks that nothing is left, not even a folder
# an installation made. Last, which completion folders an installation to /usr chooses on
# Debian and elsewhere.
#   check-install.sh BUILD_DIR SOURCE_DIR
# Exits 77 (skipped) when a shell or a private mount namespace is not to be had here.
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${GLIMMERPAW_SCRATCH_ROOT:-} != 1 ]]; then
    for shell in bash zsh fish; do
        command -v "$shell" >/dev/null || { echo "$shell not installed"; exit 77; }
    done
    [[ -d /etc/fish ]] || { echo "/etc/fish missing"; exit 77; }
    ns=(unshare --mount --propagation private)
    # An ordinary user becomes root of a user namespace of its own first.
    [[ $(id -u) == 0 ]] || ns=(unshare --map-root-user --mount --propagation private)
    "${ns[@]}" true 2>/dev/null || { echo "no private mount namespace here"; exit 77; }
    GLIMMERPAW_SCRATCH_ROOT=1 exec "${ns[@]}" bash "$0" "$@"
fi

scratch=$(mktemp -d) || exit 1
mkdir "$scratch/local" "$scratch/fish" "$scratch/home" "$scratch/user"
trap 'rm -rf -- "$scratch"' EXIT
mount --bind "$scratch/local" /usr/local && mount --bind "$scratch/fish" /etc/fish || exit 1
# The uninstaller as `make clean` leaves it: a tree without a build folder.
mkdir -p "$scratch/tree/scripts"
cp "$source/scripts/install" "$scratch/tree/scripts/"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(umask 077 && "$source/scripts/install" --build "$build" /usr/local) >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; exit 1; }
for file in /usr/local/bin/glimmerpaw \
            /usr/local/share/man/man1/glimmerpaw.1.gz \
            /usr/local/share/bash-completion/completions/glimmerpaw \
            /usr/local/share/zsh/site-functions/_glimmerpaw \
            /etc/fish/completions/glimmerpaw.fish \
            /usr/local/share/doc/glimmerpaw/README.md; do
    [[ -f $file ]] && echo "ok: installed $file" || fail "not installed: $file"
done

# The installed documents link only to what is installed beside them.
docdir=/usr/local/share/doc/glimmerpaw
for doc in README.md docs/install.md docs/logos.md docs/reliability.md docs/examples/README.md; do
    [[ -f $docdir/$doc ]] || continue
    while read -r target; do
        [[ $target == *://* ]] && continue
        [[ -e $docdir/$(dirname "$doc")/$target ]] ||
            fail "$doc links $target, which is not installed"
    done < <(grep -o '](\([^)#]*\)' "$docdir/$doc" | sed 's/^](//')
done
echo "ok: the installed documents' links"

# man-db finds the page through PATH (/usr/local/bin gives /usr/local/share/man).
if command -v man >/dev/null; then
    page=$(env -u MANPATH PATH=/usr/local/bin:/usr/bin:/bin man -w glimmerpaw 2>&1)
    [[ $page == /usr/local/share/man/man1/glimmerpaw.1.gz ]] &&
        echo "ok: man -w glimmerpaw" || fail "man -w glimmerpaw gave: $page"
fi

for shell in bash zsh fish; do
    env -i HOME="$scratch/home" PATH=/usr/local/bin:/usr/bin:/bin TERM=dumb \
        bash "$here/check-completions.sh" "$shell" --installed >"$scratch/$shell.log" 2>&1 &&
        echo "ok: $shell finds its completion" ||
        { cat "$scratch/$shell.log"; fail "$shell completion after installing"; }
done

# Every folder the installation made, and every file, is readable by all, whatever the
# installer's umask.
modes=$(cd "$scratch" && find local fish -mindepth 1 \( \( -type d ! -perm 0755 \) -o \
        \( -type f ! -path local/bin/glimmerpaw ! -perm 0644 \) -o \
        \( -path local/bin/glimmerpaw ! -perm 0755 \) \) -printf '%m %p ')
[[ -z $modes ]] && echo "ok: modes under umask 077" || fail "modes under umask 077: $modes"

# A second prefix beside the first, as `make install PREFIX=~/.local` after the sudo one.
second=$scratch/user/.local
"$source/scripts/install" --build "$build" "$second" >"$scratch/second.log" 2>&1 ||
    { cat "$scratch/second.log"; fail "install to a second prefix"; }
[[ -f $second/share/fish/vendor_completions.d/glimmerpaw.fish && -x $second/bin/glimmerpaw ]] &&
    echo "ok: installed to a second prefix" || fail "not installed to $second"

# The README's lines for a ~/.local installation put the program on zsh's and fish's PATH
# and give zsh its completion system, which Debian's zsh does not start by itself.
readme_blocks() {
    sed -n "/^## Installing/,/^## /{/^\`\`\`$1\$/,/^\`\`\`\$/p}" "$source/README.md" | sed '/^```/d'
}
zshrc=$(readme_blocks zsh) fishrc=$(readme_blocks fish)
printf '%s\n' "$zshrc" | grep -v compinit >"$scratch/user/.zshrc"
printf '%s\n' "$zshrc" | grep compinit >>"$scratch/user/.zshrc"
got=$(env -i HOME="$scratch/user" PATH=/usr/bin:/bin TERM=dumb zsh -i -c \
        'print -r -- "$(whence -p glimmerpaw) $_comps[glimmerpaw]"' 2>&1 </dev/null)
[[ $got == "$second/bin/glimmerpaw _glimmerpaw" ]] &&
    echo "ok: zsh with the README's lines finds the program and its completion" ||
    fail "zsh with the README's lines (.zshrc: $(tr '\n' ';' <"$scratch/user/.zshrc")): $got"
fishenv=(env -i HOME="$scratch/user" PATH=/usr/bin:/bin TERM=dumb)
"${fishenv[@]}" fish -c "$fishrc" </dev/null >/dev/null 2>&1
got=$("${fishenv[@]}" fish -c 'echo (command -s glimmerpaw) (complete -C "glimmerpaw --nouw")' 2>&1 </dev/null)
[[ $got == "$second/bin/glimmerpaw --nouwu"* ]] &&
    echo "ok: fish with the README's line finds the program and its completion" ||
    fail "fish with the README's line ($fishrc): $got"
# What the shells keep in the home goes, so that only the installation is left.
rm -rf "$scratch/user/.zshrc" "$scratch/user"/.zcompdump* "$scratch/user/.config" \
       "$scratch/user/.local/share/fish/fish_history"

# A file that cannot be removed (here a read-only folder; for a user, root's files) makes
# the uninstall fail loudly, and stays recorded for the one who can remove it.
uninstall() { bash -c 'cd / && "$0" --uninstall "$1"' "$scratch/tree/scripts/install" "$1"; }
mount --bind /usr/local/bin /usr/local/bin && mount -o remount,bind,ro /usr/local/bin || exit 1
out=$(uninstall /usr/local 2>&1)
status=$?
umount /usr/local/bin
if [[ $status == 1 && $out == *"could not remove"*"/usr/local/bin/glimmerpaw"* &&
      $out != *"Removed /usr/local/bin/glimmerpaw"* ]] &&
   grep -qx 'file /usr/local/bin/glimmerpaw' /usr/local/share/glimmerpaw/install-manifest; then
    echo "ok: an unremovable file fails the uninstall and stays recorded"
else
    fail "uninstall with an unremovable file: status $status, output: $out"
fi
[[ -f /usr/local/share/man/man1/glimmerpaw.1.gz ]] &&
    fail "the failed uninstall did not remove what it could" || :

uninstall /usr/local >"$scratch/uninstall.log" 2>&1 ||
    { cat "$scratch/uninstall.log"; fail "uninstall of /usr/local"; }
left=$(cd "$scratch" && find local fish -mindepth 1)
[[ -z $left ]] && echo "ok: uninstalling /usr/local left nothing" || fail "uninstall left: $left"
[[ -x $second/bin/glimmerpaw ]] && echo "ok: the second prefix is still installed" ||
    fail "uninstalling /usr/local removed the second prefix's program"
uninstall "$second" >"$scratch/uninstall.log" 2>&1 ||
    { cat "$scratch/uninstall.log"; fail "uninstall of $second"; }
left=$(find "$scratch/user" -mindepth 1)
[[ -z $left ]] && echo "ok: uninstalling the second prefix left nothing" ||
    fail "uninstall left: $left"

# An installation to /usr takes Debian's zsh folder on Debian alone, and installs nothing
# else of Debian's (a lintian override belongs to the Debian package).
touch "$scratch/debian_version"
# system, the file that tells Debian (none elsewhere), the zsh folder wanted
for case in "Debian debian_version vendor-completions" "other missing site-functions"; do
    read -r system marker want <<<"$case"
    stage=$scratch/stage-$system
    DESTDIR=$stage cmake -DCMAKE_INSTALL_PREFIX=/usr -Dglimmerpaw_debian_marker="$scratch/$marker" \
        -P "$build/cmake_install.cmake" >"$scratch/stage.log" 2>&1 ||
        { cat "$scratch/stage.log"; fail "install to /usr"; }
    got=$(cd "$stage/usr/share" && find zsh lintian -type f 2>/dev/null | tr '\n' ' ')
    [[ $got == "zsh/$want/_glimmerpaw " ]] && echo "ok: /usr on $system: $got" ||
        fail "/usr on $system: zsh/$want/_glimmerpaw wanted, and no lintian override; got $got"
done
rm -f "$build/install_manifest.txt"

((failures == 0))
