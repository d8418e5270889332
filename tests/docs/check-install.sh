#!/usr/bin/env bash
# Installs a build as `make install` does for /usr/local, into empty folders that a private
# mount namespace lays over /usr/local and /etc/fish; checks where each file went, that
# bash, zsh and fish find their completion by their default search paths alone and that
# man finds the page without MANPATH; then uninstalls and checks that nothing is left, not
# even a folder the installation made.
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
mkdir "$scratch/local" "$scratch/fish" "$scratch/home" "$scratch/saved"
# The build folder's record of real installations is put back afterwards.
records=(install_manifest.txt install_made_folders.txt)
for record in "${records[@]}"; do
    [[ -e $build/$record ]] && cp -p "$build/$record" "$scratch/saved/"
done
restore() {
    for record in "${records[@]}"; do
        rm -f "$build/$record"
        [[ -e $scratch/saved/$record ]] && cp -p "$scratch/saved/$record" "$build/"
    done
    rm -rf -- "$scratch"
}
trap restore EXIT
mount --bind "$scratch/local" /usr/local && mount --bind "$scratch/fish" /etc/fish || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix /usr/local >"$scratch/install.log" 2>&1 ||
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
for doc in README.md docs/install.md docs/reliability.md docs/examples/README.md; do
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

cmake -DMANIFEST="$build/install_manifest.txt" -DMADE="$build/install_made_folders.txt" \
      -P "$source/cmake/uninstall.cmake" >"$scratch/uninstall.log" 2>&1 ||
    { cat "$scratch/uninstall.log"; fail "uninstall"; }
left=$(cd "$scratch" && find local fish -mindepth 1)
[[ -z $left ]] && echo "ok: uninstall left nothing" || fail "uninstall left: $left"

((failures == 0))
