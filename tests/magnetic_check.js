#!/usr/bin/env node
// Holds the magnetic model to an independent implementation of WMM2025, the
// npm package geomagnetism (a test dependency only, installed by the test
// fixture into the build folder): 1000 random points, heights and dates,
// half over Taiwan and half over the world, from a fixed seed. D and I must
// agree within 0.01°, X, Y, Z, H and F within 1 nT.
//
//   NODE_PATH=<folder with node_modules> magnetic_check.js MAGNETIC_DUMP
'use strict';
const { execFileSync } = require('child_process');
const geomagnetism = require('geomagnetism');

// A small fixed-seed generator (mulberry32), so every run draws the same points.
let seed = 20250101;
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const between = (a, b) => a + (b - a) * random();

const cases = [];
for (let i = 0; i < 1000; ++i) {
  const taiwan = i % 2 === 0;
  // Away from the geographic poles, where "north" is only a convention.
  const lat = taiwan ? between(21.8, 25.4) : between(-89, 89);
  const lon = taiwan ? between(119.3, 122.1) : between(-180, 180);
  const height = taiwan ? between(0, 4) : between(-1, 850);
  // A moment in the model's years; the decimal year exactly as the
  // reference reckons it, so both evaluate the same instant.
  const ms = Date.UTC(2025, 0, 1) + random() * (Date.UTC(2029, 11, 31) - Date.UTC(2025, 0, 1));
  const date = new Date(ms);
  const y = date.getUTCFullYear();
  const year = y + (ms - Date.UTC(y)) / (1000 * 3600 * 24 * 365);
  cases.push({ lat, lon, height, date, year });
}

const input = cases.map((c) => `${c.lat} ${c.lon} ${c.height} ${c.year}\n`).join('');
const lines = execFileSync(process.argv[2], { input }).toString().trim().split('\n');
if (lines.length !== cases.length) throw new Error(`${lines.length} answers to ${cases.length} points`);

// The reference complains on standard error of dates after its own table's
// end (13 November 2029), though its model holds to 2030.0.
console.error = () => {};
let failed = 0;
let worstD = 0;
let worstNt = 0;
cases.forEach((c, i) => {
  const ours = lines[i].split(' ').map(Number);
  const ref = geomagnetism.model(c.date, { allowOutOfBoundsModel: true }).point([c.lat, c.lon, c.height]);
  const angles = [ours[0] - ref.decl, ours[1] - ref.incl];
  const strengths = [ours[2] - ref.x, ours[3] - ref.y, ours[4] - ref.z, ours[5] - ref.h, ours[6] - ref.f];
  // Declinations near ±180° are one direction.
  angles[0] = ((angles[0] + 540) % 360) - 180;
  const d = Math.max(...angles.map(Math.abs));
  const nt = Math.max(...strengths.map(Math.abs));
  worstD = Math.max(worstD, d);
  worstNt = Math.max(worstNt, nt);
  if (lines[i] === 'refused' || !(d <= 0.01) || !(nt <= 1.0)) {
    ++failed;
    if (failed <= 10) {
      console.log(`differs at ${c.lat} ${c.lon} ${c.height} km ${c.year}: ours ${lines[i]}, ` +
                  `reference D ${ref.decl} I ${ref.incl} X ${ref.x} Y ${ref.y} Z ${ref.z}`);
    }
  }
});
console.log(`largest difference: ${worstD.toFixed(6)}° in D or I, ${worstNt.toFixed(4)} nT`);
console.log(`${cases.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
