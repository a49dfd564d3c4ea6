#!/usr/bin/env bash
# Our tween engine beside tween.js on one workload: 100000 live float tweens (OutQuad, called
# Quadratic.Out in tween.js), 10 s each, 300 updates of 1/60 s. Prints the median cost per tween
# per update of each and the ratio, and the floor: a bare loop writing the same targets, which no
# engine gets under. Takes about a minute (tween.js is the slow part).
#
#   bench/compare_tweens.sh            uses build/release/bench/tween_bench (built if missing)
#   BUILD_DIR=build/x bench/compare_tweens.sh
#   RUNS=3 bench/compare_tweens.sh     tween.js runs per way (default 7; ours repeats 7 times)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BUILD_DIR:-$root/build/release}"
bench="$build/bench/tween_bench"
export RUNS="${RUNS:-7}"

if [ ! -x "$bench" ]; then
  echo "building tween_bench in $build" >&2
  if [ "$build" = "$root/build/release" ]; then
    (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target tween_bench >/dev/null)
  else
    cmake --build "$build" --target tween_bench >/dev/null
  fi
fi
if [ ! -d "$here/tweenjs/node_modules/@tweenjs/tween.js" ]; then
  echo "installing tween.js into bench/tweenjs/node_modules" >&2
  npm ci --prefix "$here/tweenjs" --no-audit --no-fund >/dev/null
fi

ours="$("$bench" --benchmark_filter='^BM_FloatTweenUpdate/100000/' --benchmark_format=json 2>/dev/null)"
floor="$("$bench" --benchmark_filter='^BM_BareLoopFloor/100000/' --benchmark_format=json 2>/dev/null)"
theirs="$(node "$here/tweenjs/bench.mjs" --json)"

node - "$ours" "$theirs" "$floor" <<'JS'
const [ours, theirs, floor] = process.argv.slice(2).map((s) => JSON.parse(s));
// real_time is per iteration (one update of all 100000 tweens); ns per tween.
const perTween = (result) => {
  const median = result.benchmarks.find((b) => b.aggregate_name === 'median');
  const scale = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 }[median.time_unit];
  return [(median.real_time * scale * 1000) / 100000, median.repetitions];
};
const [oursNs, runs] = perTween(ours);
const [floorNs, floorRuns] = perTween(floor);
const line = (label, ns, n, ratio) =>
  console.log(`  ${label.padEnd(46)} ${ns.toFixed(2).padStart(8)} ns  (median of ${n})` +
              (ratio ? `  ratio ${ratio.toFixed(1)}x` : ''));
console.log('ns per tween per update; 100000 live float tweens, 300 frames of 1/60 s into 10 s tweens');
line('sb::TweenEngine::Advance', oursNs, runs);
line('a bare loop over the same targets (the floor)', floorNs, floorRuns);
const names = { group: 'Group.update(time)', array: 'tween.update(time) over an array' };
for (const [way, r] of Object.entries(theirs.ways)) {
  line(`tween.js ${theirs.tweenjs} ${names[way]}`, r.median, theirs.runs, r.median / oursNs);
}
console.log(`  (node ${theirs.node}; ratio: tween.js time / ours)`);
JS
