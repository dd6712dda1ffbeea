// Times ts-fsrs's next_state over the same kind of calls as the C++ benchmark
// (bench/learning) and prints nanoseconds per call on one line:
//   ts-fsrs next_state: <ns> ns/call
'use strict';
const { FSRSAlgorithm, generatorParameters } = require('ts-fsrs');

const algorithm = new FSRSAlgorithm(generatorParameters({ enable_fuzz: false, enable_short_term: true }));
const states = [];
for (let i = 0; i < 1024; i++) {
  states.push({ stability: 0.5 + (i % 97) * 3.1, difficulty: 1 + (i % 9) + 0.37, rating: 1 + (i % 3), t: 1 + (i % 60) });
}
let sink = 0;
function run(n) {
  for (let i = 0; i < n; i++) {
    const c = states[i & 1023];
    sink += algorithm.next_state({ stability: c.stability, difficulty: c.difficulty }, c.t, c.rating).stability;
  }
}
run(200000); // warm-up for the JIT
const n = 2000000;
const start = process.hrtime.bigint();
run(n);
const ns = Number(process.hrtime.bigint() - start) / n;
console.log(`ts-fsrs next_state: ${ns.toFixed(1)} ns/call (sink ${sink > 0 ? 'ok' : 'zero'})`);
