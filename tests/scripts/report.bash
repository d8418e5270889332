# Sourced by the script tests: report NAME PROBLEMS OUTPUT says "ok: NAME" when PROBLEMS is
# empty, else "FAIL: NAME:PROBLEMS" with OUTPUT indented, and counts it in $failures.
failures=0
report() {
    if [[ -z $2 ]]; then
        echo "ok: $1"
    else
        failures=$((failures + 1))
        echo "FAIL: $1:$2"
        sed 's/^/  | /' <<<"$3"
    fi
}
