#!/usr/bin/env bash
# Our tween engine beside tween.js on one workload: 100000 live float tweens (OutQuad, called
# Quadratic.Out in tween.js), 10 s each, 300 updates of 1/60 s, one target per tween. Prints the
# median cost per tween per update of each, the ratios, and the floors: a bare loop writing the
# same targets, which no engine gets under. Ours runs on two layouts of targets: components, each
# inside its own heap object (how a game's targets are), and small objects made in a row at the
# distance tween.js's targets have (measured here too), so that both sides touch alike memory.
# Takes about two minutes (tween.js is the slow part).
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

run() { "$bench" --benchmark_filter="^$1/100000/" --benchmark_format=json 2>/dev/null; }
ours="$(run BM_FloatTweenUpdate)"
floor="$(run BM_BareLoopFloor)"
row="$(run BM_FloatTweenUpdateInARow)"
rowFloor="$(run BM_BareLoopFloorInARow)"
theirs="$(node "$here/tweenjs/bench.mjs" --json)"
stride="$(cd "$here/tweenjs" && node --allow-natives-syntax stride.mjs |
  grep -o '^DebugPrint: 0x[0-9a-f]*' | cut -d' ' -f2 | tr '\n' ' ')"

node - "$ours" "$floor" "$row" "$rowFloor" "$theirs" "$stride" <<'JS'
const args = process.argv.slice(2);
const [ours, floor, row, rowFloor, theirs] = args.slice(0, 5).map((s) => JSON.parse(s));
// real_time is per iteration (one update of all 100000 tweens); ns per tween.
const perTween = (result) => {
  const median = result.benchmarks.find((b) => b.aggregate_name === 'median');
  const scale = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 }[median.time_unit];
  return { ns: (median.real_time * scale * 1000) / 100000, n: median.repetitions,
           stride: median.target_stride };
};
// tween.js: the median distance between neighbours' targets, from V8's addresses.
const addresses = args[5].trim().split(/\s+/).map((a) => BigInt(a));
const gaps = [];
for (let k = 0; k + 1 < addresses.length; k += 2) {
  const d = addresses[k + 1] - addresses[k];
  gaps.push(Number(d < 0n ? -d : d));
}
gaps.sort((x, y) => x - y);
const theirStride = gaps[gaps.length >> 1];
const cheapest = theirs.ways.array.median;
const line = (label, ns, n, stride) =>
  console.log(`  ${label.padEnd(50)} ${ns.toFixed(2).padStart(7)} ns  (median of ${n})` +
              `  targets ${String(stride).padStart(3)} B apart` +
              `  tween.js cheapest / this ${(cheapest / ns).toFixed(1)}x`);
console.log('ns per tween per update; 100000 live float tweens, one target each, 300 frames of ' +
            '1/60 s into 10 s tweens');
for (const [label, r] of [['sb::TweenEngine::Advance, component targets', perTween(ours)],
                          ['  bare loop over the same targets (the floor)', perTween(floor)],
                          ['sb::TweenEngine::Advance, targets in a row', perTween(row)],
                          ['  bare loop over the same targets (the floor)', perTween(rowFloor)]])
  line(label, r.ns, r.n, r.stride);
const names = { group: 'Group.update(time)', array: 'tween.update(time) over an array' };
for (const [way, r] of Object.entries(theirs.ways))
  line(`tween.js ${theirs.tweenjs} ${names[way]}`, r.median, theirs.runs, theirStride);
console.log(`  (node ${theirs.node})`);
JS
