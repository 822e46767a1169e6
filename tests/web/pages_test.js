// The document pages in a real browser: headless Chromium driven by
// playwright-core, reading the screen from the page's text. The table of
// the terminal programs (first screen, Down, PgDn, End, Home, help, find
// and R, a link by digit and by Alt-digit, the colour argument, a print to
// file and a printer job compared byte for byte with the real program's, Esc).
//
//     node pages_test.js WEB_DIR PROGRAM_DIR
//
// WEB_DIR holds the pages (sample.html, tour.html), PROGRAM_DIR the native
// programs of the same documents. Exit 0 passed, 1 failed, 77 skipped (no
// chromium, or playwright-core not installed).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");

const SKIP = 77;
let chromium;
try {
  ({ chromium } = require("playwright-core"));
} catch (err) {
  console.log("skipped: playwright-core is not installed (npm install in tests/web)");
  process.exit(SKIP);
}
function chromiumOnPath() {
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir || ".", name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (err) { /* next */ }
    }
  }
  return null;
}
const executablePath = chromiumOnPath();
if (!executablePath) {
  console.log("skipped: no chromium on the PATH");
  process.exit(SKIP);
}

const [webDir, programDir] = process.argv.slice(2);
if (!webDir || !programDir) {
  console.error("usage: node pages_test.js WEB_DIR PROGRAM_DIR");
  process.exit(2);
}
const pageUrl = (name, fragment) => "file://" + path.resolve(webDir, name + ".html") + (fragment ? "#" + fragment : "");

// The real program in a pseudo-terminal typing `keys`, in `dir`; what it
// printed to "LPT1" goes to the file `printer`.
function nativeRun(program, keys, dir, printer) {
  execFileSync("python3", [path.join(__dirname, "native_run.py"), program, keys, dir, printer || ""], {
    timeout: 20000,
  });
}

const screen = (page) => page.evaluate(() => Ravelin.screenText());
// Waits until the screen shows `text` in `row` (any row when null).
async function waitFor(page, text, row = null) {
  await page.waitForFunction(([t, r]) => {
    const rows = Ravelin.screenText();
    return r === null ? rows.some((s) => s.includes(t)) : (rows[r] || "").includes(t);
  }, [text, row], { timeout: 5000 });
  return screen(page);
}
// Waits until the program waits for a key again with the status showing `line`.
const statusShows = (page, line) => waitFor(page, String(line).padStart(4) + " ", 24);

function expect(ok, what) {
  if (!ok) throw new Error(what);
}

const cases = [
  ["first screen: the title, lines 1..23, the key bar", async (page) => {
    const rows = await statusShows(page, 23);
    expect(rows[0].trim() === "Sample document of the viewer", "title: " + rows[0]);
    expect(rows[1].startsWith("Welcome to the sample document."), "line 1: " + rows[1]);
    expect(rows[24].startsWith(" More.. <P>rint, <F>ind, <R>epeat, F1: Help, \u2191/\u2193,PgUp/Dn,Hm/End, Esc: quit"),
           "key bar: " + rows[24]);
  }],
  ["Down scrolls a line; the wheel too; PgDn turns a page; End, Home", async (page) => {
    await statusShows(page, 23);
    await page.keyboard.press("ArrowDown");
    let rows = await statusShows(page, 24);
    expect(rows[1].startsWith("Welcome") === false && rows[23].includes("Line 24"), "Down: " + rows[23]);
    await page.mouse.move(200, 200);
    await page.mouse.wheel(0, 100);
    await statusShows(page, 25);
    await page.keyboard.press("PageDown");
    rows = await statusShows(page, 47);
    expect(rows[1].includes("Line 25"), "PgDn keeps the old bottom line on top: " + rows[1]);
    await page.keyboard.press("End");
    rows = await waitFor(page, " End ", 24);
    await page.keyboard.press("Home");
    rows = await statusShows(page, 23);
    expect(rows[1].startsWith("Welcome"), "Home: " + rows[1]);
  }],
  ["F1 opens help, a key closes it; the key bar's F1 item does too", async (page) => {
    await statusShows(page, 23);
    await page.keyboard.press("F1");
    await waitFor(page, "- Help -");
    await page.keyboard.press("x");
    let rows = await statusShows(page, 23);
    expect(!rows.some((r) => r.includes("- Help -")), "help closed");
    // A click on "F1: Help" in the bottom row (columns 36..43).
    const box = await page.locator("#screen .row").nth(24).boundingBox();
    await page.mouse.click(box.x + box.width * (38.5 / 80), box.y + box.height / 2);
    await waitFor(page, "- Help -");
  }],
  ["find and R: the match is brought on screen, R finds the next", async (page) => {
    await statusShows(page, 23);
    await page.keyboard.type("f");
    await page.keyboard.type("lazy dog");
    await page.keyboard.press("Enter");
    let rows = await statusShows(page, 23);
    expect(rows.some((r) => r.includes("Line 11 of the sample")), "first match on screen");
    await page.keyboard.type("r");
    rows = await screen(page);
    await page.waitForFunction(() => !Ravelin.screenText()[24].includes("  23 "));
    rows = await waitFor(page, "More", 24);
    expect(rows.some((r) => r.includes("Line 12 of the sample")), "R: the next match on screen");
  }],
  ["a link by digit, by Alt-digit and by the Alt-digit button", async (page) => {
    await page.goto(pageUrl("tour"));
    await waitFor(page, "A Tour of the Link Keys", 0);
    await statusShows(page, 23);
    await page.keyboard.press("2");
    const near = (text) => page.waitForFunction((t) => Ravelin.screenText().slice(1, 3).some((r) => r.includes(t)),
                                                text, { timeout: 5000 });
    await near("Menus and their numbers");
    await page.keyboard.press("Alt+0");
    await near("Welcome.");
    await page.keyboard.press("Alt+3");
    await near("Alt and a digit");
    await page.click("#keys button[data-alt='48']");
    await near("Welcome.");
  }, "tour"],
  ["the colour argument from the address: a scheme, and a bad one's message", async (page) => {
    await page.goto(pageUrl("sample", "99"));
    await page.waitForFunction(() => Ravelin.exitCode === 0);
    const rows = await screen(page);
    expect(rows.some((r) => r.trim() === "Valid colours 0..18"), "message: " + rows.join("|"));
    expect(await page.isVisible("#ended"), "the page says the document has ended");
    await page.goto("about:blank");
    await page.goto(pageUrl("sample", "11"));
    await statusShows(page, 23);
    const classes = () => page.evaluate(() => Array.from(document.querySelectorAll("#screen .row span"), (e) => e.className).join());
    const plain = await classes();
    await page.goto("about:blank");
    await page.goto(pageUrl("sample"));
    await statusShows(page, 23);
    const usual = await classes();
    expect(plain !== usual, "scheme 11 colours the screen otherwise");
  }, null],
  ["print to a file: the download holds the real program's bytes, under the name typed", async (page, tmp) => {
    await waitFor(page, "A Tour of the Link Keys", 0);
    // P, File, Whole, style characters Yes, the name, Enter.
    await page.keyboard.type("pfwy");
    await waitFor(page, "Send to file:", 24);
    await page.keyboard.press("End");
    for (let i = 0; i < 7; i++) await page.keyboard.press("Backspace");
    await page.keyboard.type("page.txt");
    const downloading = page.waitForEvent("download");
    await page.keyboard.press("Enter");
    const download = await downloading;
    expect(download.suggestedFilename() === "page.txt", "name: " + download.suggestedFilename());
    const got = fs.readFileSync(await download.path());
    nativeRun(path.join(programDir, "tour"), "pfwy\x1b[F" + "\x7f".repeat(7) + "page.txt\r", tmp);
    const want = fs.readFileSync(path.join(tmp, "page.txt"));
    expect(want.length > 1000 && Buffer.compare(got, want) === 0,
           "bytes differ: " + got.length + " in the page, " + want.length + " from the program");
  }, "tour"],
  ["print to LPT1: the printer's bytes laid out in pages, the print dialog opened", async (page, tmp) => {
    await statusShows(page, 23);
    // P, Printer, Whole, page length 66, no pause, Epson codes Yes.
    await page.keyboard.type("ppw");
    await waitFor(page, "Printing page length:", 24);
    await page.keyboard.press("Enter");
    await waitFor(page, "Pause after each page", 24);
    await page.keyboard.type("n");
    await waitFor(page, "Epson", 24);
    await page.keyboard.type("y");
    await page.waitForFunction(() => window.printDialogs > 0, null, { timeout: 5000 });
    const got = Buffer.from(await page.evaluate(() => Array.from(Ravelin.printedBytes)));
    const printer = path.join(tmp, "lpt1");
    nativeRun(path.join(programDir, "sample"), "ppw\rny", tmp, printer);
    const want = fs.readFileSync(printer);
    expect(want.length > 1000 && Buffer.compare(got, want) === 0,
           "bytes differ: " + got.length + " in the page, " + want.length + " from the program");
    const pages = await page.evaluate(() => Array.from(document.querySelectorAll("#print .page"), (p) => p.textContent));
    const feeds = want.filter((b) => b === 12).length;
    expect(pages.length === feeds + 1 || pages.length === feeds, "pages: " + pages.length + ", form feeds: " + feeds);
    expect(pages[0].includes("1.") && pages[0].includes("Welcome to the sample document."), "first page");
    expect(!pages.join("").match(/[\x00-\x09\x0b-\x1f]/), "no printer codes shown as text");
    expect(await page.evaluate(() => !!document.querySelector("#print .pb")), "bold laid out as bold");
  }],
  ["a document of a million lines and 16 MiB: End, a find on the last line, a link, the whole of it to a file",
   async (page, tmp) => {
    // Lines "0000001 …" of 16 bytes; line 1 links to 50000 and 99999;
    // "zebraquill" stands once, on the last line.
    const words = ["alpha", "bravo", "delta", "echo", "golf", "kilo", "lima"];
    const lines = ["0000001 to 1 or 2"], parts = ["f\tThe long ledger\n0000001 to 1{link}50000 or 2{link}99999\n"];
    for (let i = 2; i <= 1000000; i++) {
      let line = String(i).padStart(7, "0");
      for (let k = i; line.length + 6 <= 16; k = (k * 7 + 3) % 1000003) line += " " + words[k % 7];
      line = i === 1000000 ? "1000000 zebraquill" : line.padEnd(16, ".").slice(0, 16);
      lines.push(line);
      parts.push(line + "\n");
    }
    fs.writeFileSync(path.join(tmp, "ledger.txt"), parts.join(""));
    execFileSync(path.join(programDir, "ravelin"),
                 ["build", "--target", "web", path.join(tmp, "ledger.txt"), "-o", path.join(tmp, "ledger.html")]);
    await page.goto("file://" + path.join(tmp, "ledger.html"));
    const status = (line) => waitFor(page, String(line).padStart(8) + " ", 24);
    let rows = await status(23);
    expect(rows[0].trim() === "The long ledger" && rows[1].trim() === lines[0] && rows[23].trim() === lines[22],
           "first screen: " + rows.slice(0, 3).join("|"));
    await page.keyboard.press("End");
    rows = await status(1000000);
    expect(rows[23].trim() === lines[999999] && rows[1].trim() === lines[999977], "End: " + rows[23]);
    await page.keyboard.press("Home");
    await status(23);
    await page.keyboard.type("f");
    await page.keyboard.type("zebraquill");
    await page.keyboard.press("Enter");
    rows = await status(1000012);
    expect(rows[11].trim() === lines[999999], "the match on row 12: " + rows[11]);
    await page.keyboard.press("Alt+2");
    rows = await status(99999 + 22);
    expect(rows[1].trim() === lines[99998], "Alt-2: " + rows[1]);
    await page.keyboard.type("pfwn");
    await waitFor(page, "Send to file:", 24);
    const downloading = page.waitForEvent("download", { timeout: 20000 });
    await page.keyboard.press("Enter");
    const got = fs.readFileSync(await (await downloading).path());
    const want = Buffer.from(lines.join("\r\n") + "\r\n", "latin1");
    expect(Buffer.compare(got, want) === 0, "the file: " + got.length + " bytes, " + want.length + " wanted");
  }, null],
  ["Esc ends the document: the page says so and opens it again", async (page) => {
    await statusShows(page, 23);
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => Ravelin.exitCode === 0);
    expect(await page.isVisible("#ended"), "the end is shown");
    await page.click("#again");
    await statusShows(page, 23);
    expect(!(await page.isVisible("#ended")), "opened again");
  }],
];

(async () => {
  const browser = await chromium.launch({ executablePath });
  let failed = 0;
  for (const [name, run, start = "sample"] of cases) {
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 } });
    // The print dialog of a headless browser does nothing; count its openings.
    await context.addInitScript(() => {
      window.printDialogs = 0;
      window.print = () => { window.printDialogs++; };
    });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "ravelin-web-"));
    try {
      if (start) await page.goto(pageUrl(start));
      await run(page, tmp);
      expect(errors.length === 0, "errors in the page: " + errors.join("; "));
      console.log("ok   " + name);
    } catch (err) {
      failed++;
      console.log("FAIL " + name + ": " + err.message.split("\n")[0]);
      try { console.log((await screen(page)).join("\n")); } catch (e) { /* no screen */ }
    } finally {
      fs.rmSync(tmp, { recursive: true, force: true });
      await context.close();
    }
  }
  await browser.close();
  console.log(failed ? failed + " of " + cases.length + " failed" : "all " + cases.length + " passed");
  process.exit(failed ? 1 : 0);
})();
