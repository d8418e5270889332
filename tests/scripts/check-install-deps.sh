#!/usr/bin/env bash
# Runs scripts/install-deps against fake id, dpkg-query, apt-get, sudo and build tools on a
# PATH of their own, as root and as an ordinary user, with and without dpkg:
#   check-install-deps.sh SOURCE_DIR
set -u
script=$(cd "$1" && pwd)/scripts/install-deps
work=$(mktemp -d) || exit 1
trap 'rm -rf -- "$work"' EXIT

# $work/dpkg: the Debian tools; $work/plain: only the tools of a system without dpkg.
# Every fake records its call in $work/calls. FAKE_UID is what id -u says; FAKE_INSTALLED
# the packages dpkg-query knows; FAKE_LIBRARIES the libraries pkg-config knows.
mkdir "$work/dpkg" "$work/plain"
fake() {
    local dir=$1 name=$2 body=$3
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n%s\n' "$name" "$work" "$body" >"$dir/$name"
    chmod +x "$dir/$name"
}
for dir in dpkg plain; do
    fake "$work/$dir" id '[ "$1" = -u ] && echo "$FAKE_UID"'
    fake "$work/$dir" sudo 'exit 1'
done
fake "$work/dpkg" dpkg-query 'for p in $FAKE_INSTALLED; do
  [ "$p" = "$3" ] && { printf "install ok installed"; exit 0; }
done
echo "dpkg-query: no packages found matching $3" >&2; exit 1'
fake "$work/dpkg" apt-get 'exit 0'
for tool in cmake ninja c++ make gzip; do fake "$work/plain" $tool 'exit 0'; done
fake "$work/plain" pkg-config 'for l in $FAKE_LIBRARIES; do [ "$l" = "$2" ] && exit 0; done; exit 1'

build="cmake ninja-build g++ make pkg-config libutf8proc-dev"
tests="libgtest-dev iproute2 util-linux uidmap mandoc groff-base zsh fish bash-completion"

# shellcheck source=report.bash
source "$(dirname "$0")/report.bash"
total=0
# check NAME PATHDIR UID INSTALLED LIBRARIES ARGS STATUS CALLS WANT-IN-OUTPUT...: runs the
# script and compares its status, the fakes' calls (apt-get and sudo only, as one text) and
# that each WANT text appears in what it printed.
check() {
    local name=$1 dir=$2 uid=$3 installed=$4 libraries=$5 args=$6 status=$7 calls=$8
    shift 8
    total=$((total + 1))
    : >"$work/calls"
    local out got
    # shellcheck disable=SC2086
    out=$(env -i PATH="$work/$dir" FAKE_UID="$uid" FAKE_INSTALLED="$installed" \
              FAKE_LIBRARIES="$libraries" /bin/sh "$script" $args 2>&1)
    got=$?
    local made
    made=$(sed -n 's/^\(apt-get\|sudo\) /\1 /p' "$work/calls" | tr '\n' ';')
    local problem=""
    [[ $got == "$status" ]] || problem+=" status $got, not $status;"
    [[ $made == "$calls" ]] || problem+=" calls '$made', not '$calls';"
    local want
    for want in "$@"; do
        [[ $out == *"$want"* ]] || problem+=" no '$want' in the output;"
    done
    report "$name" "$problem" "$out"
}

check "nothing missing, ordinary user" dpkg 1000 "$build" "" "" 0 ""
check "nothing missing, root" dpkg 0 "$build $tests" "" --test 0 ""
check "ordinary user: names the packages and the root command, installs nothing" \
    dpkg 1000 "ninja-build g++ make pkg-config" "" --test 1 "" \
    "not installed: cmake libutf8proc-dev libgtest-dev iproute2" \
    "apt-get install --no-install-recommends cmake libutf8proc-dev libgtest-dev iproute2 util-linux uidmap mandoc groff-base zsh fish bash-completion"
check "root: installs the missing ones" dpkg 0 "cmake ninja-build g++ make libutf8proc-dev" "" "" 0 \
    "apt-get -o DPkg::Lock::Timeout=900 update -qq;apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends pkg-config;" \
    "Installing: pkg-config"
check "without dpkg, all there: the build goes on" plain 1000 "" "libutf8proc" "" 0 ""
check "without dpkg, the library missing: says so and stops" plain 1000 "" "" "" 1 "" \
    "utf8proc and its development files"
check "without dpkg, test tools missing: their tests are skipped" plain 1000 "" "libutf8proc gtest" \
    --test 0 "" "skipped: mandoc groff zsh fish unshare newuidmap"
check "make package asks only for what builds the .deb" dpkg 1000 "$build" "" --package 1 "" \
    $'not installed: dpkg-dev\n'
check "the package check asks for its linters" dpkg 1000 "$build dpkg-dev" "" --package-check 1 "" \
    "apt-get install --no-install-recommends lintian man-db file"
check "unknown option" dpkg 1000 "$build" "" --bogus 2 "" "usage:"

echo "$((total - failures)) passed, $failures failed"
((failures == 0))
