#!/usr/bin/env bash
# Benchmarks the release build of glimmerpaw on a fixed HOME against reference drivers and
# writes the ratios, the absolute times and the peak memory to build/bench/results.md.
#   bench/run.sh [--update-readme]
# Environment: GLIMMERPAW (program, default build/release/glimmerpaw), BENCH_RUNS (timed runs
# per command, default 300), BENCH_WARMUP (default 30), BENCH_SLOW_RUNS (runs with the other
# banner tool, default 20), BENCH_CPU (pin everything to this CPU), BENCH_INSTALL=0 (never
# call apt-get; missing optional tools are then left out).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${GLIMMERPAW:-$root/build/release/glimmerpaw}
out=$root/build/bench
home=$out/home
config=$home/.config/glimmerpaw
runs=${BENCH_RUNS:-300}
warmup=${BENCH_WARMUP:-30}
slow_runs=${BENCH_SLOW_RUNS:-20}
rss_repeats=5
update_readme=0

for arg in "$@"; do
  case $arg in
    --update-readme) update_readme=1 ;;
    *) echo "usage: $0 [--update-readme]" >&2; exit 2 ;;
  esac
done

# Everything measured sees only these variables, so two machines differ in nothing the
# environment could change (TERM_PROGRAM stays unset, bash answers the shell probe).
fixed_env=(env -i "HOME=$home" "TERM=xterm-256color" "SHELL=/bin/bash"
           "PATH=/usr/local/bin:/usr/bin:/bin")
if [ -n "${BENCH_CPU:-}" ]; then fixed_env+=(taskset -c "$BENCH_CPU"); fi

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
install_packages strace || say "strace absent: the list of files read is left out"

[ -x "$program" ] || die "no program at $program (run: make build)"

# --- Drivers -------------------------------------------------------------------------------
mkdir -p "$out"
cc=${CC:-cc}
"$cc" -O2 -Wall -Wextra -o "$out/floor" "$root/bench/floor.c"
"$cc" -O2 -static -Wall -Wextra -o "$out/empty" "$root/bench/empty.c"
"$cc" -O2 -Wall -Wextra -o "$out/peakrss" "$root/bench/peakrss.c"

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
# The default layout without its four commands, so that the rusage peak is the program's own.
grep -v -E ' (username|hostname|shell|wm)$' "$layouts/default" >"$layouts/nocmd" || true
grep -q -E 'uptime$' "$layouts/nocmd" || die "unexpected default layout in $layouts/default"

use_layout() { cp "$layouts/$1" "$config/conf"; }

# --- Timing --------------------------------------------------------------------------------
commands_log=$out/commands.txt
: >"$commands_log"

# hf NAME ARGS...: one hyperfine run (no shell in between, output through a pipe like a
# terminal would take it), exported to NAME.json and NAME.md.
hf() {
  local name=$1
  shift
  local cmd=("${fixed_env[@]}" hyperfine -N --output=pipe --style basic
             --export-json "$out/$name.json" --export-markdown "$out/$name.md" "$@")
  printf '%q ' "${cmd[@]}" >>"$commands_log"
  printf '\n' >>"$commands_log"
  say "hyperfine: $name"
  "${cmd[@]}" >&2
}

median() { jq -r --arg n "$2" '.results[] | select(.command == $n) | .median' "$out/$1.json"; }

use_layout default
hf main --warmup "$warmup" --runs "$runs" \
  -n floor "$out/floor" \
  -n default "$program" \
  -n picture "$program --usepng --distro=arch" \
  -n noascii "$program --noascii"
hf startup --warmup "$warmup" --runs "$runs" \
  -n empty "$out/empty" \
  -n help "$program --help"
# Both layouts in one hyperfine run: the layout file is swapped before every timed run.
hf every --warmup "$warmup" --runs "$runs" \
  --prepare "cp $layouts/default $config/conf" -n default "$program" \
  --prepare "cp $layouts/every $config/conf" -n every "$program"
use_layout default
have_neofetch=0
if command -v neofetch >/dev/null; then
  have_neofetch=1
  hf other --warmup 3 --runs "$slow_runs" -n default "$program" -n neofetch "neofetch"
fi

# --- Peak memory ---------------------------------------------------------------------------
# Own high-water mark (VmHWM at exit, children not counted): the largest of a few runs.
own_peak() {
  local best=0 kib i
  for ((i = 0; i < rss_repeats; i++)); do
    kib=$("${fixed_env[@]}" "$out/peakrss" "$@") || die "peakrss failed for $*"
    ((kib > best)) && best=$kib
  done
  echo "$best"
}
# wait4's maximum resident set as /usr/bin/time reports it (the largest process of the tree).
tree_peak() {
  local best=0 kib i
  for ((i = 0; i < rss_repeats; i++)); do
    "${fixed_env[@]}" /usr/bin/time -f %M -o "$out/time.txt" "$@" >/dev/null 2>&1 ||
      die "/usr/bin/time failed for $*"
    kib=$(tail -n1 "$out/time.txt")
    ((kib > best)) && best=$kib
  done
  echo "$best"
}

say "peak memory"
declare -A own tree
own[empty]=$(own_peak "$out/empty")
own[floor]=$(own_peak "$out/floor")
own[help]=$(own_peak "$program" --help)
own[default]=$(own_peak "$program")
own[noascii]=$(own_peak "$program" --noascii)
own[picture]=$(own_peak "$program" --usepng --distro=arch)
tree[empty]=$(tree_peak "$out/empty")
tree[help]=$(tree_peak "$program" --help)
use_layout nocmd
tree[default]=$(tree_peak "$program")
tree[noascii]=$(tree_peak "$program" --noascii)
tree[picture]=$(tree_peak "$program" --usepng --distro=arch)
use_layout every
own[every]=$(own_peak "$program")
use_layout default
if [ $have_neofetch = 1 ]; then own[neofetch]=$(own_peak neofetch); fi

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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f", s * 1000 }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "missed") }'; }

m_floor=$(median main floor)
m_default=$(median main default)
m_picture=$(median main picture)
m_noascii=$(median main noascii)
m_empty=$(median startup empty)
m_help=$(median startup help)
m_every_ref=$(median every default)
m_every=$(median every every)

results=$out/results.md
{
  echo "Measured $(date -u +%Y-%m-%d) on $(uname -srm), $(grep -m1 'model name' /proc/cpuinfo |
    cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs; program $(git -C "$root" describe --always --dirty);"
  echo "$(hyperfine --version), $runs runs after $warmup warm-up runs per command" \
       "(${slow_runs} and 3 with the other banner tool)."
  echo "Tools present: wmctrl $(command -v wmctrl >/dev/null && echo yes || echo no)," \
       "lspci $(command -v lspci >/dev/null && echo yes || echo no)," \
       "neofetch $([ $have_neofetch = 1 ] && echo yes || echo no)."
  [ -z "$incomplete" ] || { echo; echo "**Warning:** $incomplete."; }
  echo
  echo "| Comparison (median time ratio, same hyperfine run) | Ratio | Target | |"
  echo "|---|---|---|---|"
  r=$(ratio "$m_default" "$m_floor")
  echo "| default run / floor | $r | <= 1.10 | $(verdict "$r" 1.10) |"
  r=$(ratio "$m_help" "$m_empty")
  echo "| \`--help\` / empty static C program | $r | <= 1.5 | $(verdict "$r" 1.5) |"
  r=$(ratio "$m_picture" "$m_floor")
  echo "| picture mode / floor | $r | | |"
  r=$(ratio "$m_picture" "$m_noascii")
  echo "| picture mode / \`--noascii\` | $r | <= 1.10 | $(verdict "$r" 1.10) |"
  echo "| every keyword ten times / default run | $(ratio "$m_every" "$m_every_ref") | | |"
  if [ $have_neofetch = 1 ]; then
    echo "| neofetch / default run | $(ratio "$(median other neofetch)" "$(median other default)") | | |"
  fi
  echo
  echo "Absolute medians, for context only: floor $(ms "$m_floor") ms, default run" \
       "$(ms "$m_default") ms, picture mode $(ms "$m_picture") ms, \`--noascii\`" \
       "$(ms "$m_noascii") ms, empty program $(ms "$m_empty") ms, \`--help\` $(ms "$m_help") ms," \
       "every keyword ten times $(ms "$m_every") ms (its reference run $(ms "$m_every_ref") ms)$(
       [ $have_neofetch = 1 ] && echo ", neofetch $(ms "$(median other neofetch)") ms")."
  echo
  echo "| Peak resident set, KiB | Own VmHWM at exit | \`/usr/bin/time -f %M\`, no-command layout | Target |"
  echo "|---|---|---|---|"
  rss_row() {  # name label target
    local t=${tree[$1]:-}
    local v=""
    [ -z "$3" ] || v=" ($(verdict "${own[$1]}" "$3"))"
    echo "| $2 | ${own[$1]} | ${t:--} | ${3:+<= $3}$v |"
  }
  rss_row default "default run" 2048
  rss_row noascii "\`--noascii\`" 2048
  r="missed"
  ((own[picture] <= own[default] && own[picture] <= 2048)) && r="met"
  echo "| picture mode | ${own[picture]} | ${tree[picture]} | <= 2048 and <= default run" \
       "($((own[picture] - own[default])) KiB more: $r) |"
  rss_row help "\`--help\`" 2048
  rss_row every "every keyword ten times" 2048
  rss_row floor "floor" ""
  rss_row empty "empty static C program" ""
  [ $have_neofetch = 0 ] || rss_row neofetch "neofetch (its bash process)" ""
  if command -v strace >/dev/null; then
    echo
    echo "Opened by the process itself (shared libraries left out), and programs started:"
    echo
    echo "- default run: $(trace_summary "$program")"
    echo "- floor: $(trace_summary "$out/floor")"
  fi
  echo
  echo "Commands run (exact):"
  echo
  echo '```'
  cat "$commands_log"
  echo '```'
} >"$results"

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
