// The document pages in headless Chromium: the page's size (and gzipped);
// the first screen after navigation from file://, beside a plain page that
// holds the same text in a <pre>, and where the page's time goes; and key
// to screen. Goals: Chromium's first-contentful-paint at most 1.15 times
// the plain page's (at 1280x800 and, VIEWPORT=390x844, on a phone held
// upright), every key's screen in the first frame after it; the sizes are
// bench/page_sizes.py's.
//
//     node bench/web_bench.js build/web [RUNS]
//
// First screen: the animation frame that shows it (for the plain page, the
// first frame after its text is parsed). A page shows the first screen it
// carries (drawn by ravelin) in that frame, and its program starts after
// it and draws the same screen: "program ready". Where the time goes, as
// medians in ms after navigation: the page's own script starts (all before
// it is the browser's loading and parsing), its screen is built from the
// carried rows and fitted (the page's first layout), the first frame; then
// the program: the run-time's script starts, the WebAssembly is decoded,
// compiled and instantiated (after the first frame), and the program's
// start-up to its first screen drawn (the record's check, each function
// compiled at its first call, the screen's rows written). Keys (PgDn,
// Down, Up, PgUp, End, Home, the first once the program is ready): from
// the key to the frame that shows its screen, how many keys came a frame
// or more later than the first frame after them, and the slowest time to
// the screen drawn (the page's own work).
//
// Beside it, Chromium's own first-contentful-paint of both pages (and of
// pandoc's standalone page of the text, when pandoc is installed), from
// outside the page's clock: the frame the browser presents, which comes
// some ms after the animation frame.
//
// Needs playwright-core (npm install in tests/web) and chromium on the PATH.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");
const { chromium } = require(path.join(__dirname, "../tests/web/node_modules/playwright-core"));

const webDir = process.argv[2] || "build/web";
const runs = +(process.argv[3] || 10);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const max = (xs) => Math.max(...xs);
const SOURCES = { banklist: "documents/banklist.txt", sample: "documents/sample.txt", tour: "examples/tour.txt" };
for (const name of ["agencies", "helpkeys", "instant", "instruct", "intro", "philosophy", "reportreq", "tactics"])
  SOURCES[name] = "documents/" + name + ".txt";
// PAGES=a,b picks the pages (banklist, sample and tour unless told);
// VIEWPORT=WxH the window (1280x800 unless told).
const PAGES = (process.env.PAGES || "banklist,sample,tour").split(",");
const [viewWidth, viewHeight] = (process.env.VIEWPORT || "1280x800").split("x").map(Number);
// Chromium's own first-contentful-paint, in ms after navigation.
const contentfulPaint = (page) => page.waitForFunction(() => {
  const e = performance.getEntriesByName("first-contentful-paint")[0];
  return e && e.startTime;
});

// The plain page: the document's readable source without its markup, in a
// <pre>, and the time of the first frame after it.
function plainPage(name, dir) {
  const text = fs.readFileSync(path.join(__dirname, "..", SOURCES[name]), "utf8").replace(/\{[^}\n]*\}/g, "");
  const escaped = text.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const file = path.join(dir, name + "-plain.html");
  fs.writeFileSync(file, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + name +
    "</title><link rel=\"icon\" href=\"data:,\"></head><body><pre>" + escaped + "</pre><script>" +
    "requestAnimationFrame(function () { window.firstFrame = performance.now(); });</script></body></html>");
  return file;
}

// pandoc's standalone page of the same text (one preformatted block), or
// null without pandoc.
function pandocPage(name, dir) {
  const text = fs.readFileSync(path.join(__dirname, "..", SOURCES[name]), "utf8").replace(/\{[^}\n]*\}/g, "");
  const markdown = path.join(dir, name + ".md"), file = path.join(dir, name + "-pandoc.html");
  fs.writeFileSync(markdown, "~~~~~~~~\n" + text + "\n~~~~~~~~\n");
  try {
    execFileSync("pandoc", ["-s", "--metadata", "title=" + name, "-f", "markdown", "-t", "html5", markdown, "-o", file]);
  } catch (err) {
    return null;
  }
  return file;
}

// Times the WebAssembly's compile, by the constructor the page's script uses.
function timeCompile() {
  const Module = WebAssembly.Module;
  WebAssembly.Module = function (bytes) {
    const m = new Module(bytes);
    window.compiled = performance.now();
    return m;
  };
}

(async () => {
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "ravelin-bench-"));
  const rows = [], parts = [];
  for (const name of PAGES) {
    const file = path.resolve(webDir, name + ".html"), plain = plainPage(name, tmp), pandoc = pandocPage(name, tmp);
    const bytes = fs.readFileSync(file);
    const first = [], plainFirst = [], paint = [], plainPaint = [], pandocPaint = [], keys = [], drawn = [],
      steps = { script: [], built: [], runtime: [], decoded: [], compiled: [], instantiated: [], ready: [] };
    let late = 0;
    for (let r = 0; r < runs; r++) {
      // The plain page and the document's page by turns, each in a fresh context.
      let context = await browser.newContext({ viewport: { width: viewWidth, height: viewHeight } });
      let page = await context.newPage();
      await page.goto("file://" + plain);
      await page.waitForFunction(() => window.firstFrame > 0);
      plainFirst.push(await page.evaluate(() => window.firstFrame));
      plainPaint.push(await (await contentfulPaint(page)).jsonValue());
      await context.close();
      if (pandoc) {
        context = await browser.newContext({ viewport: { width: viewWidth, height: viewHeight } });
        page = await context.newPage();
        await page.goto("file://" + pandoc);
        pandocPaint.push(await (await contentfulPaint(page)).jsonValue());
        await context.close();
      }

      context = await browser.newContext({ viewport: { width: viewWidth, height: viewHeight } });
      await context.addInitScript(timeCompile);
      page = await context.newPage();
      await page.goto("file://" + file);
      await page.waitForFunction(() => Ravelin.timings.firstFrame >= 0 && Ravelin.timings.ready >= 0);
      paint.push(await (await contentfulPaint(page)).jsonValue());
      const t = await page.evaluate(() => Object.assign({ compiled: window.compiled }, Ravelin.timings));
      first.push(t.firstFrame);
      for (const step of ["script", "built", "runtime", "decoded", "compiled", "instantiated", "ready"]) steps[step].push(t[step]);
      for (const key of ["PageDown", "ArrowDown", "ArrowUp", "PageUp", "End", "Home"]) {
        const before = await page.evaluate(() => Ravelin.timings.keys.length);
        await page.keyboard.press(key);
        await page.waitForFunction((n) => Ravelin.timings.keys.length > n, before);
      }
      const k = await page.evaluate(() => Ravelin.timings);
      keys.push(...k.keys);
      drawn.push(...k.drawn);
      late += k.late;
      await context.close();
    }
    const ratio = median(first) / median(plainFirst);
    rows.push([name, (bytes.length / 1024).toFixed(1), (zlib.gzipSync(bytes, { level: 9 }).length / 1024).toFixed(1),
               median(first).toFixed(1) + ", " + max(first).toFixed(1), median(plainFirst).toFixed(1), ratio.toFixed(2),
               median(paint).toFixed(1) + ", " + max(paint).toFixed(1), median(plainPaint).toFixed(1),
               (median(paint) / median(plainPaint)).toFixed(2), pandoc ? median(pandocPaint).toFixed(1) : "-",
               median(keys).toFixed(1) + ", " + max(keys).toFixed(1), late + " of " + keys.length, max(drawn).toFixed(1)]);
    const m = (xs) => median(xs).toFixed(1);
    parts.push([name, m(steps.script), m(steps.built), m(first), m(steps.runtime), m(steps.decoded), m(steps.compiled),
                m(steps.instantiated), m(steps.ready)]);
  }
  const table = (head, body) => {
    const widths = head.map((h, i) => Math.max(h.length, ...body.map((r) => r[i].length)));
    for (const r of [head, ...body]) console.log(r.map((c, i) => (i ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join("  "));
  };
  console.log(viewWidth + " x " + viewHeight + ", " + runs + " runs");
  table(["page", "KiB", "gzip KiB", "first screen ms (median, max)", "plain <pre> ms", "ratio",
         "first contentful paint ms (median, max)", "plain <pre> ms", "ratio", "pandoc's page ms",
         "key to frame ms (median, max)", "keys a frame late", "key to drawn, max ms"], rows);
  console.log("\nwhere the first screen's time goes (medians, ms after navigation):");
  table(["page", "page script starts", "screen built, fitted", "first frame", "run-time script starts",
         "WebAssembly decoded", "compiled", "instantiated", "program ready"], parts);
  fs.rmSync(tmp, { recursive: true, force: true });
  await browser.close();
})();
