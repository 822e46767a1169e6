// The document pages in headless Chromium: the page's size (and gzipped),
// the first screen after navigation from file://, and key to screen (from
// the key press to the frame that shows its screen). Budgets: 200 KiB
// (70 KiB gzipped), 100 ms, 16 ms.
//
//     node bench/web_bench.js build/web [RUNS]
//
// Needs playwright-core (npm install in tests/web) and chromium on the PATH.
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { chromium } = require(path.join(__dirname, "../tests/web/node_modules/playwright-core"));

const webDir = process.argv[2] || "build/web";
const runs = +(process.argv[3] || 10);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const max = (xs) => Math.max(...xs);

(async () => {
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
  console.log("page            size KiB   gzip KiB   first screen ms (median, max)   key to screen ms (median, max)");
  for (const name of ["banklist", "sample", "tour"]) {
    const file = path.resolve(webDir, name + ".html");
    const bytes = fs.readFileSync(file);
    const first = [], keys = [];
    for (let r = 0; r < runs; r++) {
      const page = await browser.newPage();
      await page.goto("file://" + file);
      await page.waitForFunction(() => Ravelin.timings.firstScreen >= 0);
      first.push(await page.evaluate(() => Ravelin.timings.firstScreen));
      for (const key of ["PageDown", "ArrowDown", "ArrowUp", "PageUp", "End", "Home"]) {
        const before = await page.evaluate(() => Ravelin.timings.keys.length);
        await page.keyboard.press(key);
        await page.waitForFunction((n) => Ravelin.timings.keys.length > n, before);
      }
      keys.push(...(await page.evaluate(() => Ravelin.timings.keys)));
      await page.close();
    }
    console.log(name.padEnd(15),
                (bytes.length / 1024).toFixed(1).padStart(8),
                (zlib.gzipSync(bytes, { level: 9 }).length / 1024).toFixed(1).padStart(10),
                (median(first).toFixed(1) + ", " + max(first).toFixed(1)).padStart(20),
                (median(keys).toFixed(1) + ", " + max(keys).toFixed(1)).padStart(30));
  }
  await browser.close();
})();
