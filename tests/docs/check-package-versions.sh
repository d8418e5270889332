#!/bin/sh
# The version that CMakeLists.txt gives (VERSION) is the one each package's recipe builds:
# the top entry of debian/changelog, the RPM recipe's Version and the PKGBUILD's pkgver.
#   check-package-versions.sh SOURCE_DIR VERSION
set -u
cd "$1" || exit 1
version=$2 failures=0
check() {
  if [ "$2" = "$version" ]; then
    echo "ok: $1 is $version"
  else
    echo "FAIL: $1 is \"$2\", CMakeLists.txt says $version"
    failures=$((failures + 1))
  fi
}
check debian/changelog "$(sed -n '1s/^glimmerpaw (\([^)-]*\)).*/\1/p' debian/changelog)"
check packaging/rpm/glimmerpaw.recipe "$(sed -n 's/^Version: *//p' packaging/rpm/glimmerpaw.recipe)"
check packaging/arch/PKGBUILD "$(sed -n 's/^pkgver=//p' packaging/arch/PKGBUILD)"
[ "$failures" -eq 0 ]
