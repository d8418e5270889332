#!/usr/bin/env bash
# Runs COMMAND... with HOME set to a new empty folder, and fails when the command fails or
# leaves anything in that home: a test must not write into the home of whoever runs it.
#   check-home-untouched.sh COMMAND...
# The command's exit status 77 (skipped) is passed on.
set -u
home=$(mktemp -d) || exit 1
trap 'rm -rf -- "$home"' EXIT
HOME=$home "$@"
status=$?
((status == 77)) && exit 77
left=$(cd "$home" && find . -mindepth 1 | head -n 10)
[[ -z $left ]] || { echo "FAIL: left in HOME: $left"; exit 1; }
exit "$status"
