#!/usr/bin/env bash
# Two builds' scene frames side by side: the runs alternate between them (all cores, then pinned
# to two), each printing the medians of three repetitions per view, with the load average.
# ALL_CORES and TWO_CORES (taskset lists) choose the cores; by default 8-14 and 12,13, clear of
# builds that run on the lower ones.
#
#   bench/compare_scene_frames.sh keep DIR     copies this build's scene_frame_bench and its
#                                              libraries into DIR (do it once per build)
#   bench/compare_scene_frames.sh BEFORE AFTER [ROUNDS]   compares two kept builds (2 rounds)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"

if [ "${1:-}" = keep ]; then
  dir="${2:?usage: $0 keep DIR}"
  mkdir -p "$dir/lib"
  cp "$root/build/release/bench/scene_frame_bench" "$dir/"
  cp -a "$root"/build/release/src/*.so* "$dir/lib/"
  exit 0
fi

before="${1:?usage: $0 BEFORE AFTER [ROUNDS]}"
after="${2:?usage: $0 BEFORE AFTER [ROUNDS]}"
rounds="${3:-2}"
for dir in "$before" "$after"; do
  [ -x "$dir/scene_frame_bench" ] || { echo "$dir: no kept build (run: $0 keep $dir)" >&2; exit 2; }
done

for round in $(seq "$rounds"); do
  for dir in "$before" "$after"; do
    for pin in all two; do
      echo "== round $round $dir $pin cores, $(uptime | sed 's/.*load/load/')"
      pinned=(taskset -c "${ALL_CORES:-8-14}")
      [ "$pin" = two ] && pinned=(taskset -c "${TWO_CORES:-12,13}")
      LD_LIBRARY_PATH="$dir/lib" "${pinned[@]}" "$dir/scene_frame_bench" \
        --benchmark_min_time=0.5 --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true 2>&1 | grep median
    done
  done
done
