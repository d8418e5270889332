#!/usr/bin/env bash
# Runs scripts/test-summary on JUnit files written here, as ctest writes them: counts, the
# exit status, and each skipped test named under the reason its output gives.
#   check-test-summary.sh SOURCE_DIR
set -u
script=$(cd "$1" && pwd)/scripts/test-summary
work=$(mktemp -d) || exit 1
trap 'rm -rf -- "$work"' EXIT

# case NAME STATUS [OUTPUT]: one <testcase> as ctest writes it.
case_xml() {
    local name=$1 status=$2 output=${3:-}
    printf '<testcase name="%s" classname="%s" time="0.01" status="%s">\n' "$name" "$name" "$status"
    [[ $status == notrun ]] && printf '\t\t<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>\n'
    [[ $status == fail ]] && printf '\t\t<failure message="Failed"/>\n'
    printf '\t\t<system-out>%s</system-out>\n\t</testcase>\n' "$output"
}
userns='user 1001 does not exist in the tests&apos; user namespace: give the user who runs them subordinate ids in /etc/subuid and /etc/subgid and install newuidmap (uidmap)'
gtest_skip() {
    printf '[ RUN      ] %s\n/src/tests/e2e/harness.cpp:301: Skipped\n%s\n[  SKIPPED ] %s (1 ms)\n[  SKIPPED ] 1 test, listed below:\n' "$1" "$2" "$1"
}
junit() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)" tests="4">\n'
    cat
    printf '</testsuite>\n'
}
{ case_xml Unit.Passes pass 'all good'
  case_xml Faults.HungTool notrun "$(gtest_skip Faults.HungTool "$userns")"
  case_xml Faults.OtherUser notrun "$(gtest_skip Faults.OtherUser "$userns")"
  case_xml docs.completion_fish notrun $'checking\nfish not installed'
} | junit >"$work/skips.xml"
{ case_xml Unit.Passes pass ''; case_xml Unit.Breaks fail 'expected 1, got 2'; } | junit >"$work/fails.xml"
{ case_xml Unit.Passes pass ''; } | junit >"$work/passes.xml"

# shellcheck source=report.bash
source "$(dirname "$0")/report.bash"
total=0
# check NAME FILE ARGS STATUS WANT...: the summary's status, and each WANT line in its output.
check() {
    local name=$1 file=$2 args=$3 status=$4 out got want problem=""
    shift 4
    total=$((total + 1))
    # shellcheck disable=SC2086
    out=$(sh "$script" "$work/$file" $args 2>&1)
    got=$?
    [[ $got == "$status" ]] || problem+=" status $got, not $status;"
    for want in "$@"; do
        grep -qxF -- "$want" <<<"$out" || problem+=" no line '$want';"
    done
    report "$name" "$problem" "$out"
}

reason="user 1001 does not exist in the tests' user namespace: give the user who runs them subordinate ids in /etc/subuid and /etc/subgid and install newuidmap (uidmap)"
check "skips: counted, each reason told once with its tests" skips.xml "" 0 \
    "== 4 tests: 1 passed, 0 failed, 3 skipped" \
    "  2 skipped: $reason" "    Faults.HungTool" "    Faults.OtherUser" \
    "  1 skipped: fish not installed" "    docs.completion_fish"
check "skips are a failure with --no-skips" skips.xml --no-skips 1 "  1 skipped: fish not installed"
check "a failed test fails the summary" fails.xml "" 1 "== 2 tests: 1 passed, 1 failed, 0 skipped"
check "all passed" passes.xml --no-skips 0 "== 1 tests: 1 passed, 0 failed, 0 skipped"

echo "$((total - failures)) passed, $failures failed"
((failures == 0))
