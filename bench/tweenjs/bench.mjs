// tween.js on the workload of BM_FloatTweenUpdate in bench/tween_bench.cpp: 100k tweens of a
// number with Quadratic.Out, 10 s each, 300 updates of 1/60 s (so none ends), timed per tween per
// update; the median of RUNS runs (default 7) after one warm-up run. Two ways of updating:
//   group   the documented way, Group.update(time)
//   array   each tween's own update(time) from a plain array: tween.js's cheapest path
// Prints one line per way, or JSON with --json (for bench/compare_tweens.sh).
import { Easing, Group, Tween, VERSION } from '@tweenjs/tween.js';

const COUNT = 100_000;
const FRAMES = 300;
const DURATION_MS = 10_000;
const FRAME_MS = 1000 / 60;
const RUNS = Number(process.env.RUNS ?? 7);

function build(group) {
  const tweens = new Array(COUNT);
  for (let i = 0; i < COUNT; ++i) {
    tweens[i] = new Tween({ value: 0 }, group)
      .to({ value: 1 }, DURATION_MS)
      .easing(Easing.Quadratic.Out)
      .start(0);
  }
  return tweens;
}

// The workload ran as meant: every tween still playing, half way through its time.
function check(tweens) {
  const expected = Easing.Quadratic.Out((FRAMES * FRAME_MS) / DURATION_MS);
  for (const t of tweens) {
    if (!t.isPlaying() || Math.abs(t._object.value - expected) > 1e-6) {
      throw new Error('tween.js workload did not run as expected');
    }
  }
}

function time(update) {
  const start = process.hrtime.bigint();
  let now = 0;
  for (let f = 0; f < FRAMES; ++f) {
    now += FRAME_MS;
    update(now);
  }
  return Number(process.hrtime.bigint() - start) / (COUNT * FRAMES);
}

const ways = {
  group() {
    const group = new Group();
    const tweens = build(group);
    const ns = time((now) => group.update(now));
    check(tweens);
    return ns;
  },
  array() {
    const tweens = build(undefined);
    const ns = time((now) => {
      for (let i = 0; i < tweens.length; ++i) tweens[i].update(now);
    });
    check(tweens);
    return ns;
  },
};

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const version = VERSION;
const result = { tweenjs: version, node: process.version, runs: RUNS, ways: {} };
for (const [name, run] of Object.entries(ways)) {
  run();  // warm-up: let the JIT compile the update path
  const runs = [];
  for (let i = 0; i < RUNS; ++i) runs.push(run());
  result.ways[name] = { median: median(runs), runs };
}

if (process.argv.includes('--json')) {
  console.log(JSON.stringify(result));
} else {
  for (const [name, r] of Object.entries(result.ways)) {
    console.log(`tween.js ${version} ${name}: ${r.median.toFixed(2)} ns per tween per update ` +
                `(median of ${RUNS}: ${r.runs.map((x) => x.toFixed(1)).join(' ')})`);
  }
}
