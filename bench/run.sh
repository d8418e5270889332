#!/usr/bin/env bash
# Benchmarks the release build of glimmerpaw on a fixed HOME against reference drivers and
# writes the ratios, the absolute times and the peak memory to build/bench/results.md.
#   bench/run.sh [--update-readme]
# Environment: GLIMMERPAW (program, default build/release/glimmerpaw), GLIMMERPAW_BEFORE (the
# program to compare with, default: built from commit BENCH_BEFORE_COMMIT, 450fe0b, into
# build/bench/before), BENCH_PEER ("NAME=COMMAND": another banner tool, set up to show the
# same facts, timed from bash beside the program), BENCH_ROUNDS (hyperfine runs per
# comparison, default 15), BENCH_RUNS (timed runs per command and round, default 30),
# BENCH_WARMUP (per command and round, default 5), BENCH_CPU (pin everything to this CPU),
# BENCH_X=0 (leave out the runs with an X display), BENCH_INSTALL=0 (never call apt-get;
# missing optional tools are then left out).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${GLIMMERPAW:-$root/build/release/glimmerpaw}
out=$root/build/bench
home=$out/home
config=$home/.config/glimmerpaw
rounds=${BENCH_ROUNDS:-15}
runs=${BENCH_RUNS:-30}
warmup=${BENCH_WARMUP:-5}
rss_repeats=5
cost_repeats=11
update_readme=0
before=${GLIMMERPAW_BEFORE:-}
before_commit=${BENCH_BEFORE_COMMIT:-450fe0b}
peer_name=${BENCH_PEER:-}; peer_name=${peer_name%%=*}
peer_command=${BENCH_PEER:-}; peer_command=${peer_command#*=}

for arg in "$@"; do
  case $arg in
    --update-readme) update_readme=1 ;;
    *) echo "usage: $0 [--update-readme]" >&2; exit 2 ;;
  esac
done

# Everything measured sees only these variables, so two machines differ in nothing the
# environment could change (TERM_PROGRAM stays unset, bash answers the shell probe).
# Without DISPLAY there is no X display; x_env adds one (started below) to the same.
fixed_vars=("HOME=$home" "TERM=xterm-256color" "SHELL=/bin/bash" "PATH=/usr/local/bin:/usr/bin:/bin")
pin=()
if [ -n "${BENCH_CPU:-}" ]; then pin=(taskset -c "$BENCH_CPU"); fi
fixed_env=(env -i "${fixed_vars[@]}" "${pin[@]}")
x_env=()

say() { printf '== %s\n' "$*" >&2; }
die() { printf 'bench: %s\n' "$*" >&2; exit 1; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

# Installs the Debian packages given that are missing; returns non-zero when apt-get fails.
install_packages() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "${BENCH_INSTALL:-1}" = 0 ] && return 1
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  say "installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >&2 || { "${sudo[@]}" apt-get update -qq >&2 &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${missing[@]}" >&2; }
}

# --- Tools ---------------------------------------------------------------------------------
# hyperfine times, time gives the rusage peak, jq reads hyperfine's JSON. wmctrl and lspci are
# installed so that the program and the floor both really start them (without them the
# program would only look them up in PATH); the other banner tool may stay absent.
install_packages hyperfine time jq || die "hyperfine, time and jq are needed"
install_packages wmctrl || say "wmctrl absent: program and floor both fail to find it"
install_packages pciutils || say "lspci absent: the GPU keyword finds no tool"
install_packages neofetch || say "neofetch absent: its comparison is left out"
install_packages strace || say "strace absent: the list of files read and the system calls are left out"
install_packages linux-perf || say "perf absent: the time to the first tool start is left out"
# An X display with a window manager that wmctrl can ask, for the runs with a display.
if [ "${BENCH_X:-1}" != 0 ]; then
  install_packages xvfb openbox || say "Xvfb or openbox absent: the runs with an X display are left out"
fi

[ -x "$program" ] || die "no program at $program (run: make build)"

# --- Drivers -------------------------------------------------------------------------------
mkdir -p "$out"
cc=${CC:-cc}
"$cc" -O2 -Wall -Wextra -o "$out/floor" "$root/bench/floor.c"
"$cc" -O2 -static -Wall -Wextra -o "$out/empty" "$root/bench/empty.c"
"$cc" -O2 -Wall -Wextra -o "$out/peakrss" "$root/bench/peakrss.c"
"$cc" -O2 -Wall -Wextra -o "$out/ptyrun" "$root/bench/ptyrun.c"

# --- The program before --------------------------------------------------------------------
# Built once per commit from the repository's own history, with the same release preset.
if [ -z "$before" ]; then
  before_src=$out/before/src
  before=$before_src/build/release/glimmerpaw
  if [ ! -x "$before" ] || [ "$(cat "$out/before/commit" 2>/dev/null)" != "$before_commit" ]; then
    say "building the program of $before_commit to compare with"
    rm -rf "$out/before"
    mkdir -p "$before_src"
    git -C "$root" archive "$before_commit" | tar -x -C "$before_src" ||
      die "no commit $before_commit to build (set GLIMMERPAW_BEFORE to a program instead)"
    (cd "$before_src" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null) ||
      die "the program of $before_commit did not build"
    echo "$before_commit" >"$out/before/commit"
  fi
  before_label=$before_commit
else
  before_label=$before
fi
[ -x "$before" ] || die "no program to compare with at $before"

# --- X display -----------------------------------------------------------------------------
# Xvfb on the first free display number from 57, and openbox on it; both are stopped when the
# bench ends. x_env stays empty when either can't be had.
x_pids=()
stop_x() {
  local pid
  for pid in "${x_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_x EXIT
start_x() {
  command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v wmctrl >/dev/null ||
    return 1
  local n=57 i
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -nolisten tcp -screen 0 1280x800x24 >"$out/xvfb.log" 2>&1 &
  x_pids+=($!)
  for ((i = 0; i < 100; i++)); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  mkdir -p "$out/x-home"
  env -i HOME="$out/x-home" DISPLAY=":$n" PATH=/usr/bin:/bin openbox >"$out/openbox.log" 2>&1 &
  x_pids+=($!)
  for ((i = 0; i < 100; i++)); do
    if env -i DISPLAY=":$n" wmctrl -m 2>/dev/null | grep -q '^Name: '; then
      x_env=(env -i "${fixed_vars[@]}" "DISPLAY=:$n" "${pin[@]}")
      return 0
    fi
    sleep 0.05
  done
  return 1
}
if [ "${BENCH_X:-1}" != 0 ]; then
  start_x || say "no X display with a window manager could be started: those runs are left out"
fi

# --- Fixed HOME ----------------------------------------------------------------------------
# A first run on an empty HOME writes the program's own default layout and colour file; the
# measured runs then find them, as on any account after its first banner.
rm -rf "$home"
mkdir -p "$home"
"${fixed_env[@]}" "$program" >/dev/null 2>&1 || die "the first run of $program failed"
incomplete=""
if [ ! -f "$config/conf" ] || [ ! -f "$config/colors" ]; then
  incomplete="the program did not create its layout and colour files; the bench wrote the default texts itself, so these numbers are not those of a complete banner"
  say "$incomplete"
  mkdir -p "$config"
  # The program's own defaults (67 and 403 bytes, no final line feed).
  [ -f "$config/colors" ] ||
    printf 'red 255 38 116 \ngreen 16 210 117\nblue 104 174 212\nwhite 250 253 255' >"$config/colors"
  [ -f "$config/conf" ] || printf '%s\n' "println green glimmerpawh 🔥" \
    "info white username" "print blue @" "infoln blue hostname" \
    "print white|space=12 uptime:" "infoln red uptime" "print white|space=12 shell:" \
    "infoln blue shell" "print white|space=12 distro:" "infoln blue distro" \
    "print white|space=12 terminal:" "infoln blue terminal" "print white|space=12 WM:" \
    "infoln blue wm" "print white|space=12 memory:" "info blue memoryUsed" "print white /" \
    "infoln blue memoryAll" | head -c 403 >"$config/conf"
fi

layouts=$out/layouts
mkdir -p "$layouts"
cp "$config/conf" "$layouts/default"
# Every keyword ten times over.
keywords="distro username uptime hostname kernelname GPU shell terminal memoryAll memoryUsed wm ip"
for _ in 1 2 3 4 5 6 7 8 9 10; do
  for k in $keywords; do printf 'infoln blue %s\n' "$k"; done
done >"$layouts/every"
# Five lines whose tools all hang (the fake tools below), to show the limits overlap.
printf 'infoln blue %s\n' username hostname kernelname wm shell >"$layouts/hung"
hung_tools=$out/hung-tools
mkdir -p "$hung_tools"
for t in whoami uname wmctrl hangsh; do printf '#!/bin/sh\nexec sleep 60\n' >"$hung_tools/$t"; done
chmod +x "$hung_tools"/*
# The default layout without its four commands, so that the rusage peak is the program's own.
grep -v -E ' (username|hostname|shell|wm)$' "$layouts/default" >"$layouts/nocmd" || true
grep -q -E 'uptime$' "$layouts/nocmd" || die "unexpected default layout in $layouts/default"

use_layout() { cp "$layouts/$1" "$config/conf"; }

# --- Timing --------------------------------------------------------------------------------
commands_log=$out/commands.txt
: >"$commands_log"
# The environment compare runs its commands in.
run_env=("${fixed_env[@]}")

# compare GROUP ROUNDS RUNS WARMUP ENTRY...: ROUNDS hyperfine runs of the commands, each
# ENTRY "name|command|prepare" (prepare may be empty), with the order of the commands reversed
# in every other round. Hyperfine times all runs of one command before the next, so the
# machine's drift over a long block would go into a ratio; short rounds taken in turns keep
# each ratio between neighbours in time. No shell in between, output through a pipe.
compare() {
  local group=$1 count=$2 per=$3 warm=$4
  shift 4
  local entries=("$@") round i args entry name command prepare
  rm -rf "${out:?}/$group"
  mkdir -p "$out/$group"
  say "hyperfine: $group ($count rounds)"
  for ((round = 1; round <= count; round++)); do
    args=()
    for ((i = 0; i < ${#entries[@]}; i++)); do
      if ((round % 2)); then entry=${entries[i]}; else entry=${entries[${#entries[@]} - 1 - i]}; fi
      IFS='|' read -r name command prepare <<<"$entry"
      [ -z "$prepare" ] || args+=(--prepare "$prepare")
      args+=(-n "$name" "$command")
    done
    local cmd=("${run_env[@]}" hyperfine -N --output=pipe --style none --warmup "$warm"
               --runs "$per" --export-json "$out/$group/round-$round.json" "${args[@]}")
    if ((round <= 2)); then printf '%q ' "${cmd[@]}" >>"$commands_log"; echo >>"$commands_log"; fi
    "${cmd[@]}" >/dev/null 2>>"$out/$group/hyperfine.log" ||
      die "hyperfine failed in $group: $(tail -n 5 "$out/$group/hyperfine.log")"
  done
  # Pooled summary of all rounds, as hyperfine's markdown export would give it for one.
  jq -r -s '"| Command | Median [ms] | Mean [ms] | Min [ms] | Max [ms] | Runs |",
    "|:---|---:|---:|---:|---:|---:|",
    ([.[].results[]] | group_by(.command)[] | (map(.times[]) | sort) as $t |
     "| `\(.[0].command)` | \($t[($t | length) / 2 | floor] * 1000 * 100 | round / 100) | \(
     ($t | add / length) * 1000 * 100 | round / 100) | \($t[0] * 1000 * 100 | round / 100) | \(
     $t[-1] * 1000 * 100 | round / 100) | \($t | length) |")' \
    "$out/$group"/round-*.json >"$out/$group.md"
}

# ratio GROUP A B: median over the rounds of median(A) / median(B), then its first and third
# quartile, as "median q1 q3".
ratio() {
  jq -r -s --arg a "$2" --arg b "$3" '
    def med($n): .results[] | select(.command == $n) | .median;
    [.[] | med($a) / med($b)] | sort |
    "\(.[(length - 1) / 2 | floor]) \(.[(length - 1) / 4 | floor]) \(.[(length - 1) * 3 / 4 | floor])"' \
    "$out/$1"/round-*.json
}
# pooled GROUP A: the median time of A over all runs of all rounds, in seconds.
pooled() {
  jq -r -s --arg a "$2" \
    '[.[].results[] | select(.command == $a) | .times[]] | sort | .[length / 2 | floor]' \
    "$out/$1"/round-*.json
}

use_layout default
compare main "$rounds" "$runs" "$warmup" "floor|$out/floor|" "overlap|$out/floor --overlap|" \
  "default|$program|" "before|$before|" "picture|$program --usepng --distro=arch|" \
  "noascii|$program --noascii|"
if [ ${#x_env[@]} -gt 0 ]; then
  run_env=("${x_env[@]}")
  compare x "$rounds" "$runs" "$warmup" "floor|$out/floor|" "overlap|$out/floor --overlap|" \
    "default|$program|" "before|$before|"
  run_env=("${fixed_env[@]}")
fi
# Through a pseudo-terminal, as in a terminal window: ptyrun reads all as it comes.
compare pty "$rounds" "$runs" "$warmup" "picture|$out/ptyrun $program --usepng --distro=arch|" \
  "noascii|$out/ptyrun $program --noascii|" \
  "beforepicture|$out/ptyrun $before --usepng --distro=arch|" \
  "beforenoascii|$out/ptyrun $before --noascii|"
compare startup "$rounds" "$runs" "$warmup" "empty|$out/empty|" "help|$program --help|"
# Both layouts in one HOME: the layout file each needs is copied into place before every run.
compare every "$rounds" "$runs" "$warmup" \
  "default|$program|cp $layouts/default $config/conf" \
  "every|$program|cp $layouts/every $config/conf"
# Five hung tools: one run is about one 3 s limit; a few runs are enough.
compare hung 1 3 0 \
  "hung|env PATH=$hung_tools:/usr/bin:/bin SHELL=$hung_tools/hangsh $program|cp $layouts/hung $config/conf"
use_layout default

# Other banner tools, each started from bash as from a shell's start-up file, with the same
# facts as the default layout: user@host, uptime, shell, distribution, terminal, window
# manager, memory.
have_neofetch=0
peers=("default|bash -c $program|" "before|bash -c $before|")
if command -v neofetch >/dev/null; then
  have_neofetch=1
  cat >"$out/neofetch.conf" <<'EOF'
print_info() {
    info title
    info "Uptime" uptime
    info "Shell" shell
    info "Distro" distro
    info "Terminal" term
    info "WM" wm
    info "Memory" memory
}
EOF
  peers+=("neofetch|bash -c 'neofetch --config $out/neofetch.conf'|")
fi
if [ -n "${BENCH_PEER:-}" ]; then peers+=("peer|bash -c '$peer_command'|"); fi
peer_rounds=$rounds peer_runs=$runs
# neofetch takes a tenth of a second or more: fewer runs.
if [ $have_neofetch = 1 ]; then peer_rounds=4 peer_runs=5; fi
if [ ${#peers[@]} -gt 2 ]; then
  compare peers "$peer_rounds" "$peer_runs" 1 "${peers[@]}"
  if [ ${#x_env[@]} -gt 0 ]; then
    run_env=("${x_env[@]}")
    compare peersx "$peer_rounds" "$peer_runs" 1 "${peers[@]}"
    run_env=("${fixed_env[@]}")
  fi
fi

# --- Own costs -----------------------------------------------------------------------------
# Where the time goes besides the tools: from the program's start to its first tool start
# (between the kernel's exec events of the program and of its first tool, which perf reads
# from the scheduler's trace points without stopping anything), its system calls (its own,
# and those of the whole tree), and its own CPU time. Medians of cost_repeats runs.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
declare -A cost
own_costs() {  # KEY ENV-ARRAY-NAME PROGRAM...
  local key=$1 envname="$2[@]" i log=$out/cost.txt
  shift 2
  local envcmd=("${!envname}")
  if command -v perf >/dev/null; then
    cost[$key.first]=$(for ((i = 0; i < cost_repeats; i++)); do
      "${envcmd[@]}" perf trace --no-syscalls -e sched:sched_process_exec -o "$log" -- "$@" \
        >/dev/null 2>&1 || true
      awk 'NR == 1 { t0 = $1 } NR == 2 { printf "%.3f\n", $1 - t0; exit }' "$log"
    done | median)
  fi
  "${envcmd[@]}" strace -c -o "$log" "$@" >/dev/null 2>&1 || true
  cost[$key.calls]=$(awk '$NF == "total" { print $4 }' "$log")
  "${envcmd[@]}" strace -c -f -o "$log" "$@" >/dev/null 2>&1 || true
  cost[$key.tree]=$(awk '$NF == "total" { print $4 }' "$log")
  cost[$key.sigaction]=$(awk '$NF == "rt_sigaction" { print $4 }' "$log")
  cost[$key.cpu]=$(for ((i = 0; i < cost_repeats; i++)); do
    "${envcmd[@]}" "$out/peakrss" -c "$@" || die "peakrss -c failed for $*"
  done | median)
}
have_costs=0
if command -v strace >/dev/null; then
  say "own costs"
  have_costs=1
  own_costs now fixed_env "$program"
  own_costs before fixed_env "$before"
  if [ ${#x_env[@]} -gt 0 ]; then
    own_costs nowx x_env "$program"
    own_costs beforex x_env "$before"
  fi
fi

# --- Peak memory ---------------------------------------------------------------------------
# own[NAME]: the command's own high-water mark (VmHWM at exit, children not counted), the
# largest of a few runs; fixed[NAME]: the same with address randomisation off, which makes it
# the same in every run and so comparable between two commands to the page.
# tree[NAME]: wait4's maximum resident set as /usr/bin/time reports it, the largest process
# of the tree, so meaningful only for a command that starts none.
declare -A own fixed tree
own_peak() {
  local name=$1 best=0 kib i
  shift
  for ((i = 0; i < rss_repeats; i++)); do
    kib=$("${fixed_env[@]}" "$out/peakrss" "$@") || die "peakrss failed for $*"
    ((kib > best)) && best=$kib
  done
  own[$name]=$best
  fixed[$name]=$("${fixed_env[@]}" "$out/peakrss" -R "$@") || die "peakrss -R failed for $*"
}
tree_peak() {
  local name=$1 best=0 kib i
  shift
  for ((i = 0; i < rss_repeats; i++)); do
    "${fixed_env[@]}" /usr/bin/time -f %M -o "$out/time.txt" "$@" >/dev/null 2>&1 ||
      die "/usr/bin/time failed for $*"
    kib=$(tail -n1 "$out/time.txt")
    ((kib > best)) && best=$kib
  done
  tree[$name]=$best
}

say "peak memory"
own_peak empty "$out/empty"
own_peak floor "$out/floor"
own_peak help "$program" --help
own_peak default "$program"
own_peak noascii "$program" --noascii
own_peak picture "$program" --usepng --distro=arch
tree_peak empty "$out/empty"
tree_peak help "$program" --help
use_layout nocmd
tree_peak default "$program"
tree_peak noascii "$program" --noascii
tree_peak picture "$program" --usepng --distro=arch
use_layout every
own_peak every "$program"
use_layout default
if [ $have_neofetch = 1 ]; then own_peak neofetch neofetch; fi
if [ -n "${BENCH_PEER:-}" ]; then own_peak peer bash -c "$peer_command"; fi

# --- What a default run opens and starts ---------------------------------------------------
# Files opened by the process itself (shared libraries left out) and programs that started.
trace_summary() {
  local log=$out/trace.txt
  "${fixed_env[@]}" strace -f -qq -e trace=openat,execve -e signal=none -o "$log" "$@" \
    >/dev/null 2>&1 || return 0
  awk '
    NR == 1 { main = $1 }
    $1 == main && /openat\(/ && !/ld\.so\.cache|\.so(\.[0-9]+)*"|\/lib\// {
      split($0, q, "\""); if (!(q[2] in files)) order[++n] = q[2]; files[q[2]]++; nf++ }
    $1 != main && /execve\(/ && / = 0$/ { split($0, q, "\""); progs = progs " `" q[2] "`"; np++ }
    END {
      list = ""
      for (i = 1; i <= n; i++) list = list " `" order[i] "`" (files[order[i]] > 1 ? " x" files[order[i]] : "")
      printf "%d opens:%s | %d started:%s\n", nf, list, np, progs
    }' "$log"
}

# --- Results -------------------------------------------------------------------------------
ms() { awk -v s="$1" 'BEGIN { printf "%.2f", s * 1000 }'; }
# verdict VALUE TARGET: met when VALUE <= TARGET, or VALUE >= N for a TARGET ">=N".
verdict() {
  awk -v r="$1" -v t="$2" 'BEGIN {
    ok = t ~ /^>=/ ? r >= substr(t, 3) + 0 : r <= t + 0; print (ok ? "met" : "missed") }'
}
# row LABEL GROUP A B [TARGET]: one line of the ratio table.
row() {
  local m q1 q3 target=${5:-} shown=""
  read -r m q1 q3 <<<"$(ratio "$2" "$3" "$4")"
  if [ -n "$target" ]; then
    case $target in '>='*) shown=">= ${target#>=}" ;; *) shown="<= $target" ;; esac
  fi
  printf '| %s | %.3f | %.3f to %.3f | %s | %s |\n' "$1" "$m" "$q1" "$q3" "$shown" \
    "$([ -z "$target" ] || verdict "$m" "$target")"
}

results=$out/results.md
{
  echo "Measured $(date -u +%Y-%m-%d) on $(uname -srm), $(grep -m1 'model name' /proc/cpuinfo |
    cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at" \
       "the end; program $(git -C "$root" describe --always --dirty), compared with the program" \
       "of $before_label (\"before\");"
  echo "$(hyperfine --version); $rounds rounds of $runs timed runs after $warmup warm-up runs" \
       "per command ($peer_rounds rounds of $peer_runs with the other banner tools), command order" \
       "reversed in every other round."
  echo "Tools present: wmctrl $(command -v wmctrl >/dev/null && echo yes || echo no)," \
       "lspci $(command -v lspci >/dev/null && echo yes || echo no)," \
       "neofetch $([ $have_neofetch = 1 ] && echo yes || echo no)," \
       "X display $([ ${#x_env[@]} -gt 0 ] && echo "yes (Xvfb with openbox)" || echo no)," \
       "another peer $([ -n "${BENCH_PEER:-}" ] && echo "yes ($peer_name)" || echo no)."
  [ -z "$incomplete" ] || { echo; echo "**Warning:** $incomplete."; }
  echo
  echo "| Comparison | Median ratio | Quartiles over rounds | Target | |"
  echo "|---|---|---|---|---|"
  row "default run / before, no X display" main default before 0.55
  [ ${#x_env[@]} -eq 0 ] || row "default run / before, X display" x default before 0.90
  row "default run / overlap floor (the tools started at once), no X display" main default overlap 1.10
  row "default run / sequential floor (the tools one after the other), no X display" main default floor 0.60
  row "overlap floor / sequential floor, no X display" main overlap floor
  if [ ${#x_env[@]} -gt 0 ]; then
    row "default run / overlap floor, X display" x default overlap 1.10
    row "default run / sequential floor, X display" x default floor 0.60
    row "overlap floor / sequential floor, X display" x overlap floor
  fi
  row "\`--help\` / empty static C program" startup help empty 1.5
  row "picture mode / floor, through a pipe" main picture floor
  row "picture mode / \`--noascii\`, through a pipe" main picture noascii 1.10
  row "picture mode / \`--noascii\`, through a pseudo-terminal" pty picture noascii 1.10
  row "before: picture mode / \`--noascii\`, through a pseudo-terminal" pty beforepicture beforenoascii
  row "every keyword ten times / default run" every every default
  if [ ${#peers[@]} -gt 2 ]; then
    row "from bash: before / default run, no X display" peers before default
    [ $have_neofetch = 0 ] || row "from bash: neofetch / default run, no X display" peers neofetch default
    [ -z "${BENCH_PEER:-}" ] || row "from bash: $peer_name / default run, no X display" peers peer default ">=1.5"
    if [ ${#x_env[@]} -gt 0 ]; then
      row "from bash: before / default run, X display" peersx before default
      [ $have_neofetch = 0 ] || row "from bash: neofetch / default run, X display" peersx neofetch default
      [ -z "${BENCH_PEER:-}" ] || row "from bash: $peer_name / default run, X display" peersx peer default ">=1.2"
    fi
  fi
  echo
  echo "Absolute medians over all runs, for context only: no X display: sequential floor" \
       "$(ms "$(pooled main floor)") ms, overlap floor $(ms "$(pooled main overlap)") ms," \
       "default run $(ms "$(pooled main default)") ms, before $(ms "$(pooled main before)") ms;$(
       [ ${#x_env[@]} -eq 0 ] || echo " X display: sequential floor $(ms "$(pooled x floor)") ms," \
       "overlap floor $(ms "$(pooled x overlap)") ms, default run $(ms "$(pooled x default)") ms," \
       "before $(ms "$(pooled x before)") ms;") picture mode $(ms "$(pooled main picture)") ms," \
       "\`--noascii\` $(ms "$(pooled main noascii)") ms; through a pseudo-terminal: picture mode" \
       "$(ms "$(pooled pty picture)") ms, \`--noascii\` $(ms "$(pooled pty noascii)") ms (before:" \
       "$(ms "$(pooled pty beforepicture)") and $(ms "$(pooled pty beforenoascii)") ms);" \
       "empty program $(ms "$(pooled startup empty)") ms, \`--help\` $(ms "$(pooled startup help)")" \
       "ms, every keyword ten times $(ms "$(pooled every every)") ms, five hung tools" \
       "$(ms "$(pooled hung hung)") ms (the limit of one tool is 3000 ms)$(
       [ $have_neofetch = 0 ] || echo "; from bash, no X display: default run" \
       "$(ms "$(pooled peers default)") ms, neofetch $(ms "$(pooled peers neofetch)") ms")$(
       [ -z "${BENCH_PEER:-}" ] || echo ", $peer_name $(ms "$(pooled peers peer)") ms")."
  if [ $have_costs = 1 ]; then
    echo
    echo "| Own costs of the default run (medians of $cost_repeats) | now, no X | before, no X |$(
         [ ${#x_env[@]} -eq 0 ] || echo " now, X | before, X |")"
    echo "|---|---|---|$([ ${#x_env[@]} -eq 0 ] || echo "---|---|")"
    cost_row() {  # LABEL FIELD
      local line="| $1 | ${cost[now.$2]:--} | ${cost[before.$2]:--} |"
      [ ${#x_env[@]} -eq 0 ] || line+=" ${cost[nowx.$2]:--} | ${cost[beforex.$2]:--} |"
      echo "$line"
    }
    cost_row "start to first tool start, ms" first
    cost_row "system calls of the program itself" calls
    cost_row "system calls of the whole tree (tools included)" tree
    cost_row "of which rt_sigaction" sigaction
    cost_row "own CPU time, µs (scheduler's count)" cpu
  fi
  echo
  echo "| Peak resident set, KiB | Own VmHWM, largest of $rss_repeats | Own VmHWM, fixed addresses" \
       "| \`/usr/bin/time -f %M\`, no-command layout | Target |"
  echo "|---|---|---|---|---|"
  rss_row() {  # name label [target]
    local target=${3:-} t=${tree[$1]:-}
    echo "| $2 | ${own[$1]} | ${fixed[$1]} | ${t:--} |" \
         "${target:+<= $target ($(verdict "${own[$1]}" "$target"))} |"
  }
  rss_row default "default run" 2048
  rss_row noascii "\`--noascii\`" 2048
  r=missed
  ((own[picture] <= 2048 && fixed[picture] <= fixed[default])) && r=met
  echo "| picture mode | ${own[picture]} | ${fixed[picture]} | ${tree[picture]} | <= 2048, and" \
       "no higher than the default run at fixed addresses ($((fixed[picture] - fixed[default]))" \
       "KiB more: $r) |"
  rss_row help "\`--help\`" 2048
  rss_row every "every keyword ten times" 2048
  rss_row floor "floor"
  rss_row empty "empty static C program"
  [ $have_neofetch = 0 ] || rss_row neofetch "neofetch (its bash process)"
  [ -z "${BENCH_PEER:-}" ] || rss_row peer "$peer_name"
  if command -v strace >/dev/null; then
    echo
    echo "Opened by the process itself (shared libraries left out), and programs started:"
    echo
    echo "- default run: $(trace_summary "$program")"
    echo "- floor: $(trace_summary "$out/floor")"
    echo "- before: $(trace_summary "$before")"
    echo "- overlap floor: $(trace_summary "$out/floor" --overlap)"
  fi
  echo
  echo "Commands run (exact, from the repository root; the first two rounds of each comparison):"
  echo
  echo '```'
  cat "$commands_log"
  echo '```'
} | sed "s|$root/||g" >"$results"

cat "$results"

if [ $update_readme = 1 ]; then
  readme=$root/bench/README.md
  awk -v results="$results" '
    /<!-- results:end -->/ { while ((getline line < results) > 0) print line; skip = 0 }
    !skip { print }
    /<!-- results:begin -->/ { skip = 1 }' "$readme" >"$readme.new"
  mv "$readme.new" "$readme"
  say "results written into $readme"
fi
