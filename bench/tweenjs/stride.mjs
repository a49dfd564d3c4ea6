// Where tween.js's targets sit in memory in bench.mjs's workload: 100k tweens, each of its own
// { value } object, built in a row and updated 300 times. For sampled neighbours i and i + 1 it
// has V8 print both targets (their addresses); bench/compare_tweens.sh takes the median distance
// between them. Needs the natives syntax:
//   node --allow-natives-syntax stride.mjs | grep -o '^DebugPrint: 0x[0-9a-f]*'
import { Easing, Tween } from '@tweenjs/tween.js';

const COUNT = 100_000;
const FRAMES = 300;
const DURATION_MS = 10_000;
const FRAME_MS = 1000 / 60;
const SAMPLES = 1000;

const tweens = new Array(COUNT);
for (let i = 0; i < COUNT; ++i) {
  tweens[i] = new Tween({ value: 0 }, undefined)
    .to({ value: 1 }, DURATION_MS)
    .easing(Easing.Quadratic.Out)
    .start(0);
}
let now = 0;
for (let f = 0; f < FRAMES; ++f) {
  now += FRAME_MS;
  for (let i = 0; i < COUNT; ++i) tweens[i].update(now);
}
for (let i = 0; i + 1 < COUNT; i += Math.floor(COUNT / SAMPLES)) {
  %DebugPrint(tweens[i]._object);
  %DebugPrint(tweens[i + 1]._object);
}
