#!/usr/bin/env bash
# Two builds' windowed memory side by side: the tour of every scene runs in each build in turn,
# ROUNDS times (3 unless given), then each figure's median per build, with the load average of
# every run. Shared pages count less in PSS while other programs map the same driver, so the
# runs alternate and PSS is read beside the private, anonymous and resident figures. This
# build's bench measures both builds' programs.
#
#   bench/compare_memory.sh BEFORE_BUILD AFTER_BUILD [ROUNDS]   e.g. ../main/build/release build/release
set -euo pipefail

before="${1:?usage: $0 BEFORE_BUILD AFTER_BUILD [ROUNDS]}"
after="${2:?usage: $0 BEFORE_BUILD AFTER_BUILD [ROUNDS]}"
rounds="${3:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
bench="$here/../build/release/bench/window_bench"
[ -x "$bench" ] || { echo "$bench: build the release bench first" >&2; exit 2; }
for dir in "$before" "$after"; do
  [ -x "$dir/src/shiftbot" ] || { echo "$dir: no build with src/shiftbot" >&2; exit 2; }
done

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for round in $(seq "$rounds"); do
  for dir in "$before" "$after"; do
    line="$(SB_WINDOW_BENCH_PROGRAM="$(cd "$dir" && pwd)/src/shiftbot" "$bench" --benchmark_filter=BM_PeakMemoryEveryScene 2>&1 |
      grep BM_PeakMemoryEveryScene)"
    echo "round $round $dir $(uptime | sed 's/.*load/load/'):"
    echo "  $line" | grep -o '[A-Za-z_]*=[0-9.k]*' | tr '\n' ' '
    echo
    echo "$dir $line" >>"$out"
  done
done

echo "medians of $rounds:"
for dir in "$before" "$after"; do
  grep "^$dir " "$out" | grep -o '[A-Za-z_]*=[0-9.k]*' | awk -F= -v dir="$dir" '
    { v = $2; if (v ~ /k$/) { sub(/k$/, "", v); v *= 1000 } vals[$1] = vals[$1] " " v }
    END {
      printf "%s:", dir
      n = split("peak_pss_MB peak_private_MB peak_pss_anon_MB peak_pss_file_MB peak_heap_MB peak_rss_MB page_faults", keys, " ")
      for (i = 1; i <= n; i++) {
        c = split(substr(vals[keys[i]], 2), a, " ")
        for (x = 1; x <= c; x++) for (y = x + 1; y <= c; y++) if (a[y] < a[x]) { t = a[x]; a[x] = a[y]; a[y] = t }
        med = (c % 2) ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2
        printf " %s %.1f", keys[i], med
      }
      printf "\n"
    }'
done
