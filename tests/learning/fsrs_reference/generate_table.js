// Writes ../fsrs_reference_table.json: FSRS-6 first/next results computed by the
// independent ts-fsrs implementation, for the C++ model test. Run once after
// `npm install` in this folder; the output is committed so the build never needs npm.
'use strict';
const fs = require('fs');
const path = require('path');
const { FSRSAlgorithm, generatorParameters, default_w, CLAMP_PARAMETERS, W17_W18_Ceiling } = require('ts-fsrs');

// Small seeded generator (mulberry32) so the table is reproducible.
function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function randomParameters(rand) {
  // Inside ts-fsrs's accepted ranges, with starting stabilities of at least 0.1
  // (ts-fsrs raises smaller ones) and a decay that is not tiny.
  const ranges = CLAMP_PARAMETERS(W17_W18_Ceiling, true);
  return ranges.map(([lo, hi], i) => {
    if (i <= 3) lo = Math.max(lo, 0.1), hi = Math.min(hi, 20);
    if (i === 20) lo = Math.max(lo, 0.1);
    const v = lo + (hi - lo) * rand();
    return +v.toFixed(4);
  });
}

function build() {
  const rand = rng(20260601);
  const parameterSets = [Array.from(default_w), randomParameters(rand), randomParameters(rand)];
  const sets = [];
  for (const w of parameterSets) {
    const algorithm = new FSRSAlgorithm(generatorParameters({ w, enable_fuzz: false, enable_short_term: true }));
    const used = Array.from(algorithm.param.w);
    const first = [1, 2, 3].map((g) => {
      const st = algorithm.next_state(null, 0, g);
      return { rating: g, stability: st.stability, difficulty: st.difficulty };
    });
    const next = [];
    for (let i = 0; i < 250; i++) {
      const stability = +Math.exp(Math.log(0.01) + (Math.log(3000) - Math.log(0.01)) * rand()).toFixed(6);
      const difficulty = +(1 + 9 * rand()).toFixed(6);
      const rating = 1 + Math.floor(rand() * 3);
      const elapsedDays = 1 + Math.floor(Math.exp(Math.log(1500) * rand()));
      const st = algorithm.next_state({ stability, difficulty }, elapsedDays, rating);
      next.push({ stability, difficulty, rating, elapsedDays, nextStability: st.stability, nextDifficulty: st.difficulty });
    }
    sets.push({ parameters: used, first, next });
  }
  return { generator: 'ts-fsrs ' + JSON.parse(fs.readFileSync(path.join(__dirname, 'node_modules', 'ts-fsrs', 'package.json'), 'utf8')).version, sets };
}

const out = path.join(__dirname, '..', 'fsrs_reference_table.json');
const table = build();
// One case per line keeps the file readable and its diffs small.
const lines = ['{', `"generator": ${JSON.stringify(table.generator)},`, '"sets": ['];
table.sets.forEach((set, i) => {
  lines.push('{', `"parameters": ${JSON.stringify(set.parameters)},`, `"first": ${JSON.stringify(set.first)},`, '"next": [');
  set.next.forEach((c, j) => lines.push(JSON.stringify(c) + (j + 1 < set.next.length ? ',' : '')));
  lines.push(']', i + 1 < table.sets.length ? '},' : '}');
});
lines.push(']', '}');
fs.writeFileSync(out, lines.join('\n') + '\n');
console.log('wrote', out);
