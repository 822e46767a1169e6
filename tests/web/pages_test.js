// The document pages in a real browser: headless Chromium driven by
// playwright-core, reading the screen from the page's text. The table of
// the terminal programs (first screen, Down, PgDn, End, Home, help, find
// and R, a link by digit and by Alt-digit, the colour argument, a print to
// file and a printer job compared byte for byte with the real program's, an
// accented find, damaged record blocks, Esc).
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
async function waitFor(page, text, row = null, timeout = 5000) {
  await page.waitForFunction(([t, r]) => {
    const rows = Ravelin.screenText();
    return r === null ? rows.some((s) => s.includes(t)) : (rows[r] || "").includes(t);
  }, [text, row], { timeout });
  return screen(page);
}
// Waits until the program waits for a key again with the status showing `line`.
const statusShows = (page, line) => waitFor(page, String(line).padStart(4) + " ", 24);
// Waits until one of the first two text rows holds `text`: the top of the place a jump went to.
const nearTop = (page, text) =>
  page.waitForFunction((t) => Ravelin.screenText().slice(1, 3).some((r) => r.includes(t)), text, { timeout: 5000 });
// The tour's page opened, its first screen drawn and the program waiting for a key.
async function openTour(page) {
  await page.goto(pageUrl("tour"));
  await waitFor(page, "A Tour of the Link Keys", 0);
  await statusShows(page, 23);
}

// The accents document as a page in `tmp`, opened.
async function openAccents(page, tmp) {
  // The document's own colours: text and highlight alike, so the
  // monochrome highlight stands in.
  let source = "f\tAccents\n";
  for (let i = 1; i <= 40; i++) source += i === 30 ? "Herr M\u00dcLLER und Frau \u00d1and\u00fa\n" : "Line " + i + "\n";
  fs.writeFileSync(path.join(tmp, "accents.txt"), source);
  execFileSync(path.join(programDir, "ravelin"),
               ["build", "--target", "web", path.join(tmp, "accents.txt"), "-o", path.join(tmp, "accents.html")]);
  await page.goto("file://" + path.join(tmp, "accents.html"));
}

// Types `text` as a keyboard that has each key would: a key press whose
// key is the character, ü on a German keyboard as much as m. (playwright's
// own typing gives a character missing from the US layout as text put in,
// with no key press.)
async function typeAsLaidOut(page, text) {
  const cdp = await page.context().newCDPSession(page);
  for (const ch of text) {
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: ch, text: ch });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: ch });
  }
  await cdp.detach();
}

function expect(ok, what) {
  if (!ok) throw new Error(what);
}

// The live region's words, once they are `text`.
const spoken = (page, text) =>
  page.waitForFunction((t) => document.getElementById("spoken").textContent.includes(t), text, { timeout: 5000 });

// The box of the screen, and of the buttons, in CSS pixels of the layout viewport.
const boxes = (page) => page.evaluate(() => {
  const box = (id) => { const b = document.getElementById(id).getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; };
  return { screen: box("screen"), keys: box("keys"), width: document.documentElement.clientWidth,
           height: document.documentElement.clientHeight, scrollWidth: document.documentElement.scrollWidth };
});

// Each frame's box of the screen, from the first on, as the page paints them.
function recordFrames() {
  window.screenFrames = [];
  const tick = () => {
    const s = document.getElementById("screen");
    if (s && s.firstChild) {
      const b = s.getBoundingClientRect();
      window.screenFrames.push([b.left, b.top, b.right, b.bottom, !!(window.Ravelin && Ravelin.timings.firstScreen >= 0)]);
    }
    if (window.screenFrames.length < 40) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// Every row of a document as its screens show it (from Home, page by page).
async function shownLines(page) {
  await page.keyboard.press("Home");
  await statusShows(page, 23);
  const lines = [];
  for (;;) {
    const rows = await screen(page);
    const bottom = +rows[24].slice(75, 79);
    for (let r = 1; r <= 23; r++) lines[bottom - 23 + r] = rows[r];
    if (rows[24].startsWith(" End")) return { title: rows[0], lines };
    await page.keyboard.press("PageDown");
    await page.waitForFunction((b) => +Ravelin.screenText()[24].slice(75, 79) !== b, bottom, { timeout: 5000 });
  }
}

// A touch at (x, y) that moves by (dx, dy) in steps, then lifts: the touch
// events of a finger, through the browser's own input.
async function swipe(page, x, y, dy, dx = 0) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, i) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: i < 0 ? [] : [{ x: x + (dx * i) / 10, y: y + (dy * i) / 10 }] });
  await send("touchStart", 0);
  for (let i = 1; i <= 10; i++) await send("touchMove", i);
  await send("touchEnd", -1);
  await cdp.detach();
}

const cases = [
  ["first screen: the title, lines 1..23, the key bar", async (page) => {
    const rows = await statusShows(page, 23);
    expect(rows[0].trim() === "Sample document of the viewer", "title: " + rows[0]);
    expect(rows[1].startsWith("Welcome to the sample document."), "line 1: " + rows[1]);
    expect(rows[24].startsWith(" More.. <P>rint, <F>ind, <R>epeat, F1: Help, \u2191/\u2193,PgUp/Dn,Hm/End, Esc: quit"),
           "key bar: " + rows[24]);
  }],
  ["Down scrolls a line; a wheel notch three; PgDn turns a page; End, Home", async (page) => {
    await statusShows(page, 23);
    await page.keyboard.press("ArrowDown");
    let rows = await statusShows(page, 24);
    expect(rows[1].startsWith("Welcome") === false && rows[23].includes("Line 24"), "Down: " + rows[23]);
    await page.mouse.move(200, 200);
    await page.mouse.wheel(0, 100);
    await statusShows(page, 27);
    await page.keyboard.press("PageDown");
    rows = await statusShows(page, 49);
    expect(rows[1].includes("Line 27"), "PgDn keeps the old bottom line on top: " + rows[1]);
    await page.keyboard.press("End");
    rows = await waitFor(page, " End ", 24);
    await page.keyboard.press("Home");
    rows = await statusShows(page, 23);
    expect(rows[1].startsWith("Welcome"), "Home: " + rows[1]);
  }],
  ["the wheel: three lines a notch, a touchpad's small steps adding up, a page at a time by pages", async (page) => {
    await statusShows(page, 23);
    const wheel = (deltas, deltaMode = 0) => page.evaluate(([ds, mode]) => {
      const s = document.getElementById("screen");
      for (const d of ds) s.dispatchEvent(new WheelEvent("wheel", { deltaY: d, deltaMode: mode, bubbles: true, cancelable: true }));
    }, [deltas, deltaMode]);
    const steps = [
      // wheel events (pixels unless a mode is given), the status after them
      [[100], 0, 26], [[40, 40, 40], 0, 29], [[-100], 0, 26], [[1], 1, 27], [[1], 2, 49], [[-1], 2, 27],
    ];
    for (const [deltas, mode, line] of steps) {
      await wheel(deltas, mode);
      await statusShows(page, line);
    }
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
    await openTour(page);
    await page.keyboard.press("2");
    const near = (text) => nearTop(page, text);
    await near("Menus and their numbers");
    await page.keyboard.press("Alt+0");
    await near("Welcome.");
    await page.keyboard.press("Alt+3");
    await near("Alt and a digit");
    await page.click("#keys button[data-alt='48']");
    await near("Welcome.");
  }, "tour"],
  ["the links' keys: Tab and Enter, Backspace, Alt-Right and Alt-Left within the document, G for a line",
   async (page) => {
    await openTour(page);
    const near = (text) => nearTop(page, text);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await near("Moving through a document");
    await page.keyboard.press("Backspace");
    await near("Welcome.");
    await page.keyboard.press("Alt+ArrowRight");
    await near("Moving through a document");
    await page.keyboard.press("Alt+ArrowLeft");
    await near("Welcome.");
    expect(page.url().startsWith(pageUrl("tour")), "the browser stayed on the page: " + page.url());
    await page.keyboard.type("g44");
    await page.keyboard.press("Enter");
    await near("Alt and a digit");
  }, "tour"],
  ["the browser's history follows the jumps: the place in the address, Back and Forward within the document",
   async (page) => {
    await openTour(page);
    const near = (text) => nearTop(page, text);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await near("Moving through a document");
    await page.waitForFunction(() => location.hash === "#line-18", null, { timeout: 5000 });
    await page.keyboard.press("Alt+3");
    await near("Alt and a digit");
    await page.waitForFunction(() => location.hash === "#line-44", null, { timeout: 5000 });
    await page.goBack();
    await near("Moving through a document");
    await page.goBack();
    await near("Welcome.");
    expect(page.url() === pageUrl("tour"), "back at the page's own address: " + page.url());
    await page.goForward();
    await near("Moving through a document");
    expect(page.url() === pageUrl("tour") + "#line-18", "forward: " + page.url());
    await page.keyboard.press("End"); // paging is no jump: the address stays
    await waitFor(page, " End ", 24);
    expect(page.url() === pageUrl("tour") + "#line-18", "after End: " + page.url());
  }, "tour"],
  ["a click on a menu line or on a link's words follows the link; elsewhere it does nothing", async (page, tmp) => {
    const clickOn = async (text) => {
      const point = await page.evaluate((t) => {
        const rows = Ravelin.screenText(), r = rows.findIndex((row) => row.includes(t));
        const box = document.querySelectorAll("#screen .row")[r].getBoundingClientRect();
        return { x: box.left + (rows[r].indexOf(t) + 2.5) * box.width / 80, y: (box.top + box.bottom) / 2 };
      }, text);
      await page.mouse.click(point.x, point.y);
    };
    const near = (text) => nearTop(page, text);
    await page.goto(pageUrl("tour"));
    await statusShows(page, 23);
    await clickOn("Alt and a digit");
    await near("Alt and a digit");
    await page.keyboard.press("Home");
    await statusShows(page, 23);
    await clickOn("Each part ends"); // no link on that line
    await page.waitForTimeout(300);
    expect((await screen(page))[24].includes("  23 "), "the page stayed");

    let source = "{header f}Words\n{anchor top}Top line\nSee {link far}the far part{/link} or not.\n";
    for (let n = 3; n <= 99; n++) source += (n === 80 ? "{anchor far}Line 80, far down" : "Line " + n) + "\n";
    fs.writeFileSync(path.join(tmp, "words.txt"), source);
    execFileSync(path.join(programDir, "ravelin"),
                 ["build", "--target", "web", path.join(tmp, "words.txt"), "-o", path.join(tmp, "words.html")]);
    await page.goto("file://" + path.join(tmp, "words.html"));
    await statusShows(page, 23);
    await clickOn("or not"); // beside the words: nothing
    await page.waitForTimeout(300);
    expect((await screen(page))[24].includes("  23 "), "beside the words the page stayed");
    await clickOn("far part");
    await near("Line 80, far down");
  }, null],
  ["the Contents button: the anchors' first words, each going to its line; none without anchors", async (page, tmp) => {
    let source = "{header f}Parts\n{anchor top}The top\n";
    for (let n = 2; n <= 120; n++)
      source += (n === 60 ? "{anchor middle}{b}Middle{/b} part" : n === 110 ? "{anchor last}\tLast part" : "Line " + n) + "\n";
    fs.writeFileSync(path.join(tmp, "parts.txt"), source);
    execFileSync(path.join(programDir, "ravelin"),
                 ["build", "--target", "web", path.join(tmp, "parts.txt"), "-o", path.join(tmp, "parts.html")]);
    await page.goto("file://" + path.join(tmp, "parts.html"));
    await statusShows(page, 23);
    await page.click("#contents-key");
    const entries = await page.evaluate(() => Array.from(document.querySelectorAll("#contents button"), (b) => b.textContent));
    expect(JSON.stringify(entries) === JSON.stringify(["The top", "Middle part", "Last part"]), "entries: " + entries);
    await page.click("#contents button:nth-child(2)");
    await page.waitForFunction(() => Ravelin.screenText()[1].startsWith("Middle part"), null, { timeout: 5000 });
    expect(await page.isHidden("#contents"), "the list closes");
    await page.click("#contents-key");
    await page.keyboard.press("Escape");
    expect(await page.isHidden("#contents"), "Esc closes the list");
    await statusShows(page, 60 + 22); // and reaches no further: the document is as it was
    // The key C: the program's own contents window, as on a terminal; Enter
    // there is a jump the address follows.
    await page.keyboard.press("C");
    await page.waitForFunction(() => Ravelin.screenText()[24].includes("Links: Tab, Shift-Tab, Enter"), null, { timeout: 5000 });
    const window = (await screen(page)).slice(1, 4).map((row) => row.trim());
    expect(JSON.stringify(window) === JSON.stringify(["The top", "Middle part", "Last part"]), "window: " + window);
    for (const key of ["ArrowDown", "ArrowDown", "Enter"]) await page.keyboard.press(key);
    await page.waitForFunction(() => Ravelin.screenText()[1].trim() === "Last part" && location.hash === "#last", null,
                               { timeout: 5000 });
    await page.goto(pageUrl("tour"));
    await statusShows(page, 23);
    expect(await page.isHidden("#contents-key"), "no Contents button without anchors");
  }, null],
  ["web addresses are links to a new tab: http, https and mailto only", async (page, tmp) => {
    const source = "{header f}Addresses\nSee https://example.org/docs/a?b=1&c=2, or write to mailto:desk@example.org.\n" +
                   "Plain http://example.net, never javascript:alert(1) nor ftp://example.com/f\n";
    fs.writeFileSync(path.join(tmp, "web.txt"), source);
    execFileSync(path.join(programDir, "ravelin"),
                 ["build", "--target", "web", path.join(tmp, "web.txt"), "-o", path.join(tmp, "web.html")]);
    await page.goto("file://" + path.join(tmp, "web.html"));
    await statusShows(page, 23);
    const links = await page.evaluate(() => Array.from(document.querySelectorAll("#screen a"),
      (a) => [a.getAttribute("href"), a.textContent, a.target, a.rel].join(" ")));
    const want = ["https://example.org/docs/a?b=1&c=2 https://example.org/docs/a?b=1&c=2 _blank noopener noreferrer",
                  "mailto:desk@example.org mailto:desk@example.org _blank noopener noreferrer",
                  "http://example.net http://example.net _blank noopener noreferrer"];
    expect(JSON.stringify(links) === JSON.stringify(want), "links: " + JSON.stringify(links));
    expect((await screen(page))[1].startsWith("See https://example.org/docs/a?b=1&c=2, or"), "the text as it was");
  }, null],
  ["a place in the address: #line-N and #NAME open the page there, beside a colour argument or alone",
   async (page, tmp) => {
    let source = "{header f}Places\n";
    for (let n = 1; n <= 200; n++)
      source += (n === 150 ? "{anchor far}Line 150, far down" : n === 2 ? "See {link far}the far part{/link}." :
                 "Line " + n) + "\n";
    fs.writeFileSync(path.join(tmp, "places.txt"), source);
    execFileSync(path.join(programDir, "ravelin"),
                 ["build", "--target", "web", path.join(tmp, "places.txt"), "-o", path.join(tmp, "places.html")]);
    const at = (fragment) => "file://" + path.join(tmp, "places.html") + "#" + fragment;
    const top = async (text) => {
      await page.waitForFunction((t) => Ravelin.screenText()[1].startsWith(t), text, { timeout: 5000 });
    };
    await page.goto(at("far"));
    await top("Line 150, far down");
    await page.goto("about:blank");
    await page.goto(at("line-40"));
    await top("Line 40 ");
    await page.goto("about:blank");
    await page.goto(at("11&far"));
    await top("Line 150, far down");
    await page.goto("about:blank");
    await page.goto(at("nowhere"));  // no such anchor: the document from its start
    await statusShows(page, 23);
    expect((await screen(page))[2].startsWith("See the far part."), "the first page");
  }, null],
  ["Markdown's headings by the web's names, a digit first or accents too; a large record's anchors; a click on link words",
   async (page, tmp) => {
    const build = (source, page) => execFileSync(path.join(programDir, "ravelin"),
                                                 ["build", "--target", "web", source, "-o", path.join(tmp, page)]);
    build(path.join(__dirname, "..", "markdown", "links.md"), "links.html");
    const at = (name, fragment) => "file://" + path.join(tmp, name) + "#" + fragment;
    const rowStarts = (row, text) => page.waitForFunction(([r, t]) => (Ravelin.screenText()[r] || "").startsWith(t),
                                                          [row, text], { timeout: 5000 });
    const places = [["installation", "Installation", "Run the installer."],
                    ["1-introduction", "1. Introduction", "What this is."], // once read as a colour argument
                    [encodeURIComponent("\u00e9miles-caf\u00e9"), "\u00c9mile's caf\u00e9", "A name with accents."],
                    ["emiles-cafe", "\u00c9mile's caf\u00e9", "A name with accents."],
                    ["old-install", "Installation", "Run the installer."], // written in HTML
                    ["3&installation-1", "Installation", "The same heading again."]];
    for (const [fragment, heading, below] of places) {
      await page.goto("about:blank");
      await page.goto(at("links.html", fragment));
      await rowStarts(1, heading);
      await rowStarts(4, below);
    }
    await page.goto("about:blank");
    await page.goto(at("links.html", ""));
    await statusShows(page, 23);
    const point = await page.evaluate(() => {
      const rows = Ravelin.screenText(), r = rows.findIndex((row) => row.startsWith("See Installing"));
      const box = document.querySelectorAll("#screen .row")[r].getBoundingClientRect();
      return { x: box.left + 6.5 * box.width / 80, y: (box.top + box.bottom) / 2 };
    });
    await page.mouse.click(point.x, point.y);
    await rowStarts(1, "Installation");
    await page.waitForFunction(() => location.hash === "#installation", null, { timeout: 5000 });

    let source = "{header f}Large\nSee {link far}the far part{/link}.\n";
    for (let n = 2; n <= 7200; n++) source += (n === 7100 ? "{anchor far}Line 7100, far down" : "Line " + n) + "\n";
    fs.writeFileSync(path.join(tmp, "large.txt"), source);
    build(path.join(tmp, "large.txt"), "large.html");
    await page.goto("about:blank");
    await page.goto(at("large.html", "far"));
    await rowStarts(1, "Line 7100, far down");
    expect(!(await page.isHidden("#contents-key")), "a Contents button for the large record's anchors");
  }, null],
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
  ["the page's files: a second job to a name asks to overwrite it and sends it again whole; no folder, no file",
    async (page) => {
    await waitFor(page, "A Tour of the Link Keys", 0);
    const toFile = async (name) => {
      await page.keyboard.type("pfsn");
      await waitFor(page, "Send to file:", 24);
      await page.keyboard.press("End");
      for (let i = 0; i < 7; i++) await page.keyboard.press("Backspace");
      await page.keyboard.type(name);
      await page.keyboard.press("Enter");
    };
    const downloads = [];
    page.on("download", (d) => downloads.push(d));
    await toFile("twice.txt");
    await page.waitForFunction(() => !Ravelin.screenText()[24].includes("SENDING"), null, { timeout: 5000 });
    await toFile("twice.txt");
    await waitFor(page, "File already exists.  Overwrite", 24);
    await page.keyboard.type("y");
    await page.waitForFunction(() => /^ (More|End)/.test(Ravelin.screenText()[24]), null, { timeout: 5000 });
    for (let i = 0; i < 50 && downloads.length < 2; i++) await page.waitForTimeout(100);
    expect(downloads.length === 2, downloads.length + " downloads, not 2");
    const [first, second] = await Promise.all(downloads.map(async (d) => fs.readFileSync(await d.path())));
    expect(first.length > 500 && Buffer.compare(first, second) === 0,
           "the overwritten file is not the one job: " + first.length + " then " + second.length + " bytes");
    // A folder is no file, and a file is made only in a folder that exists.
    for (const name of ["no-folder/x.txt", ".", ".."]) {
      await toFile(name);
      await waitFor(page, "File not found", 24);
      await page.waitForFunction(() => /^ (More|End)/.test(Ravelin.screenText()[24]), null, { timeout: 5000 });
    }
    await page.waitForTimeout(300);
    expect(downloads.length === 2, "a download for a name that is no file: " + downloads.map((d) => d.suggestedFilename()));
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
    await page.goto("file://" + path.join(tmp, "ledger.html"), { timeout: 60000 });
    const status = (line, timeout) => waitFor(page, String(line).padStart(8) + " ", 24, timeout);
    // The page reads and checks 22 MB of base64 first: seconds on a busy machine.
    let rows = await status(23, 60000);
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
  ["find an accented word: m\u00fcller typed finds M\u00dcLLER, highlighted in black on grey", async (page, tmp) => {
    await openAccents(page, tmp);
    await statusShows(page, 23);
    await page.keyboard.type("f");
    await waitFor(page, "Find:", 24);
    await typeAsLaidOut(page, "m\u00fcller");
    await page.keyboard.press("Enter");
    const rows = await waitFor(page, "Herr M\u00dcLLER", 11);
    expect(rows[1].startsWith("Line 20"), "the match's line on row 12: " + rows[1]);
    const marked = await page.evaluate(() => Array.from(document.querySelectorAll("#screen .row")[11].children)
      .filter((e) => e.className === "f0 b7").map((e) => e.textContent).join("|"));
    expect(marked === "M\u00dcLLER", "highlighted: " + marked);
  }, null],
  ["a phone's keyboard: Find's input takes text as input events and a composition, and finds M\u00fcller",
   async (page, tmp) => {
    await openAccents(page, tmp);
    await statusShows(page, 23);
    await page.click("#keys button[data-key='102']");
    await waitFor(page, "Find:", 24);
    const focused = () => page.evaluate(() => document.activeElement.id);
    expect(await focused() === "field", "the focus after Find: " + await focused());
    // A soft keyboard's text comes as input events alone, with no key press.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.insertText", { text: "M\u00fc" });
    await waitFor(page, "Find: M\u00fc ", 24);
    // An input method composes in the input and then commits.
    await cdp.send("Input.imeSetComposition", { text: "l", selectionStart: 1, selectionEnd: 1 });
    await cdp.send("Input.imeSetComposition", { text: "lle", selectionStart: 3, selectionEnd: 3 });
    await cdp.send("Input.insertText", { text: "ller" });
    let rows = await waitFor(page, "Find: M\u00fcller ", 24);
    expect(rows[24].slice(6, 34).trim() === "M\u00fcller", "the field: " + rows[24]);
    const mirror = await page.evaluate(() => [document.getElementById("field").value, document.getElementById("field").selectionStart]);
    expect(mirror[0] === "M\u00fcller" && mirror[1] === 6, "the input: " + mirror.join());
    // A caret the reader moves moves the field's cursor.
    const cursorAt = () => page.evaluate(() => document.getElementById("cursor").style.left);
    await page.evaluate(() => document.getElementById("field").setSelectionRange(2, 2));
    await page.waitForFunction(() => document.getElementById("cursor").style.left === "8ch", null, { timeout: 3000 })
      .catch(async () => { throw new Error("the cursor at " + await cursorAt() + ", not 8ch"); });
    await page.evaluate(() => document.getElementById("field").setSelectionRange(6, 6));
    await page.waitForFunction(() => document.getElementById("cursor").style.left === "12ch", null, { timeout: 3000 });
    await cdp.detach();
    // The phone's Go is an Enter.
    await page.keyboard.press("Enter");
    rows = await waitFor(page, "Herr M\u00dcLLER", 11);
    expect(rows[1].startsWith("Line 20"), "the match's line on row 12: " + rows[1]);
    expect(await focused() === "screen" && !(await page.isVisible("#field")), "the focus after Enter: " + await focused());
  }, null],
  ["a damaged record block: the page says the document's record is damaged", async (page, tmp) => {
    const start = '<script type="application/x-ravelin-record" id="ravelin-record">';
    const whole = fs.readFileSync(path.join(webDir, "sample.html"), "utf8");
    const from = whole.indexOf(start) + start.length, to = whole.indexOf("</script>", from);
    const block = whole.slice(from, to);
    const damaged = [
      ["empty", ""],
      ["not base64", block.slice(0, 40) + "%" + block.slice(41)],
      ["too long", block + "A".repeat(14000)],
      ["cut in half", block.slice(0, block.length >> 1)],
      ["no digest", block.slice(block.indexOf(" ") + 1)],
    ];
    for (const [what, content] of damaged) {
      const file = path.join(tmp, "damaged.html");
      fs.writeFileSync(file, whole.slice(0, from) + content + whole.slice(to));
      await page.goto("about:blank");
      await page.goto("file://" + file);
      await page.waitForFunction(() => Ravelin.refusal !== undefined, null, { timeout: 5000 });
      const shown = await page.textContent("#screen");
      expect(shown.includes("the document's record is damaged"), what + ": " + shown);
      expect(!(await page.isVisible("#keys")), what + ": no keys under a refusal");
    }
  }, null],
  ["the first screen each page carries: in its first frame, before its program has started, and the very screen the program draws; a key typed before it has started is kept",
   async (page, tmp, browser) => {
    // The rows as the page holds them when its text is parsed, before the first frame.
    const atParsed = () => document.addEventListener("DOMContentLoaded", () => {
      window.carried = { rows: Array.from(document.querySelectorAll("#screen .row"), (r) => r.outerHTML),
                         ready: Ravelin.timings.ready };
      if (window.keyAtParsed) document.dispatchEvent(new KeyboardEvent("keydown", { key: "PageDown", bubbles: true }));
    });
    const names = fs.readdirSync(webDir).filter((f) => f.endsWith(".html")).map((f) => f.slice(0, -5));
    expect(names.length >= 11, "pages: " + names.join());
    for (const name of names) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      await context.addInitScript(atParsed);
      const p = await context.newPage();
      await p.goto(pageUrl(name));
      await p.waitForFunction(() => Ravelin.timings.ready >= 0 && Ravelin.timings.firstFrame >= 0);
      const { carried, drawn, t } = await p.evaluate(() => ({
        carried: window.carried, t: Ravelin.timings,
        drawn: Array.from(document.querySelectorAll("#screen .row"), (r) => r.outerHTML) }));
      await context.close();
      expect(carried.ready < 0 && carried.rows.length === 25, name + ": no first screen before the program: " + carried.rows.length);
      expect(t.firstFrame < t.ready, name + ": the first frame came after the program's screen");
      for (let r = 0; r < 25; r++)
        expect(carried.rows[r] === drawn[r], name + ": row " + (r + 1) + " carried " + carried.rows[r] + " drawn " + drawn[r]);
    }
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(() => { window.keyAtParsed = true; });
    await context.addInitScript(atParsed);
    const p = await context.newPage();
    await p.goto(pageUrl("sample"));
    await statusShows(p, 45);
    await context.close();
    // A colour argument asks for other colours: the program draws the first screen.
    await page.goto(pageUrl("sample", "11"));
    await statusShows(page, 23);
    expect(await page.evaluate(() => Ravelin.timings.firstScreen === Ravelin.timings.ready), "a carried screen under a colour argument");
  }],
  ["the screen fits at load, from its first frame: 1024x768, a phone upright and on its side", async (page, tmp, browser) => {
    const sizes = [
      // width, height, a phone, what must fit
      [1024, 768, false, "all"], [390, 844, true, "width"], [844, 390, true, "all"],
    ];
    for (const [width, height, phone, fits] of sizes) {
      const what = width + "x" + height + ": ";
      const context = await browser.newContext({ viewport: { width, height }, isMobile: phone, hasTouch: phone });
      await context.addInitScript(recordFrames);
      const p = await context.newPage();
      await p.goto(pageUrl("sample"));
      await p.waitForFunction(() => Ravelin.timings.ready >= 0);
      await p.waitForFunction(() => window.screenFrames.length >= 40);
      const b = await boxes(p), frames = await p.evaluate(() => window.screenFrames);
      await context.close();
      const [left, top, right, bottom] = b.screen;
      expect(b.scrollWidth <= b.width, what + "the page is wider than the window: " + b.scrollWidth);
      expect(left >= 0 && top >= 0 && right <= b.width + 0.5 && bottom <= b.height + 0.5,
             what + "the screen is outside the window: " + b.screen.join());
      if (fits === "all") {
        expect(b.keys[2] <= b.width + 0.5 && b.keys[3] <= b.height + 0.5, what + "buttons outside: " + b.keys.join());
        // One side of the window is filled.
        expect(right - left >= 0.9 * (b.width - (b.keys[0] >= right ? b.keys[2] - b.keys[0] : 0)) ||
               bottom - top >= 0.9 * (b.height - (b.keys[1] >= bottom ? b.keys[3] - b.keys[1] : 0)),
               what + "the screen is smaller than it need be: " + b.screen.join());
      } else {
        expect(right - left >= 0.97 * b.width, what + "80 columns do not fill the width: " + (right - left));
      }
      const first = frames.findIndex((f) => f[4]);
      expect(first >= 0, what + "no frame showed the first screen");
      for (const f of frames.slice(first)) {
        expect(f.slice(0, 4).every((v, i) => Math.abs(v - b.screen[i]) < 0.5),
               what + "a frame had another size than the last: " + f.join() + " against " + b.screen.join());
      }
      for (const f of frames) {
        expect(f[2] <= b.width + 0.5 && f[3] <= b.height + 0.5, what + "a frame before the first screen overflowed: " + f.join());
      }
    }
  }, null],
  ["touch: a swipe scrolls a line a row, a tap on the lower or upper third turns a page, on the key bar presses its item",
   async (page) => {
    await statusShows(page, 23);
    const rows = page.locator("#screen .row");
    const first = await rows.nth(1).boundingBox(), last = await rows.nth(24).boundingBox();
    const box = await page.locator("#screen").boundingBox(), x = box.x + box.width / 2;
    // The text follows the finger: up by five and a half rows shows five lines more.
    await swipe(page, x, first.y + 18 * first.height, -5.5 * first.height);
    await statusShows(page, 28);
    await swipe(page, x, first.y + 5 * first.height, 2.5 * first.height);
    await statusShows(page, 26);
    // A swipe sideways is the browser's: no scroll, and no tap either.
    await swipe(page, box.x + 20, first.y + 20 * first.height, first.height, box.width / 2);
    await page.waitForTimeout(300);
    expect((await screen(page))[24].includes("  26 "), "a sideways swipe moved the text");
    const taps = [
      // where, as a share of the screen's height; the status after it
      [0.85, 48], [0.1, 26], [0.5, 26],
    ];
    for (const [at, line] of taps) {
      await page.touchscreen.tap(x, box.y + at * box.height);
      await statusShows(page, line);
    }
    await page.waitForTimeout(300);
    expect((await screen(page))[24].includes("  26 "), "a tap in the middle third turned a page");
    // "<F>ind" on the key bar, columns 18..23.
    await page.touchscreen.tap(last.x + last.width * (20.5 / 80), last.y + last.height / 2);
    await waitFor(page, "Find:", 24);
    // (A phone on its side: held upright, the whole sample fits its taller screen.)
  }, "sample", { viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true }],
  ["the buttons under the screen: each its command, each large enough for a finger", async (page) => {
    await statusShows(page, 23);
    const press = (label) => page.click("#keys button:text-is('" + label + "')");
    const steps = [
      // button, what the bottom row then shows (the status's line number or a prompt)
      ["Down", 24], ["PgDn", 46], ["Up", 45], ["PgUp", 23], ["End", " End  "], ["Home", 23],
      ["Help", "- Help -"], ["Find", "Find:"],
    ];
    for (const [label, shows] of steps) {
      await press(label);
      if (typeof shows === "number") await statusShows(page, shows);
      else await waitFor(page, shows);
      if (label === "Help") {
        await page.keyboard.press("x");
        await statusShows(page, 23);
      }
    }
    await page.keyboard.type("lazy dog");
    await page.keyboard.press("Enter");
    await waitFor(page, "Line 11 of the sample");
    await press("Repeat");
    await waitFor(page, "Line 12 of the sample");
    await press("Print");
    await waitFor(page, "<S>creen only or <W>hole", 24);
    const small = await page.evaluate(() => Array.from(document.querySelectorAll("#keys button"))
      .filter((b) => b.offsetParent).map((b) => [b.textContent, b.getBoundingClientRect()])
      .filter(([, r]) => r.width < 44 || r.height < 44).map(([t]) => t));
    expect(small.length === 0, "buttons smaller than 44 pixels: " + small.join());
  }],
  ["the live region tells the status, a prompt and a message, each once", async (page) => {
    await statusShows(page, 23);
    await spoken(page, "Line 23, more follows");
    await page.keyboard.press("PageDown");
    await spoken(page, "Line 45, more follows");
    await page.keyboard.type("f");
    await spoken(page, "Find:");
    await page.keyboard.type("no such words");
    const said = await page.evaluate(() => document.getElementById("spoken").textContent);
    expect(said.trim() === "Find:", "the field is told as it opens, not at every key: " + said);
    await page.keyboard.press("Enter");
    await spoken(page, "NOT FOUND");
    expect(await page.evaluate(() => document.getElementById("spoken").textContent.trim()) === "NOT FOUND",
           "the message alone, without the key bar");
    await spoken(page, "Line 45, more follows");
    await page.keyboard.press("End");
    await spoken(page, ", the end");
    const region = await page.evaluate(() => { const e = document.getElementById("spoken"); return [e.getAttribute("aria-live"), e.getBoundingClientRect().width]; });
    expect(region[0] === "polite" && region[1] <= 1, "a polite region out of sight: " + region.join());
  }],
  ["a document that allows a file: its whole text in the page, the Text button and back; other documents only the screen",
   async (page) => {
    await page.goto(pageUrl("tour"));
    await statusShows(page, 23);
    expect(await page.title() === "A Tour of the Link Keys", "title: " + (await page.title()));
    const text = await page.evaluate(() => document.getElementById("ravelin-text").textContent);
    // The text the program writes to a pipe, byte for byte ...
    const piped = execFileSync(path.join(programDir, "tour"), { stdio: ["ignore", "pipe", "pipe"] }).toString("utf8");
    expect(text === piped, "the page's text is not the program's: " + text.length + " and " + piped.length + " characters");
    // ... and every line as the screens show it.
    const lines = text.split("\n");
    expect(lines.pop() === "" && lines.length > 100, "the text ends in a line end: " + lines.length + " lines");
    const shown = await shownLines(page);
    const asOnScreen = (line) => line.slice(0, 80).trimEnd();
    expect(shown.title.trim() === asOnScreen(lines[0]).trim(), "title line: " + lines[0]);
    expect(shown.lines.length - 1 === lines.length - 1, "lines: " + (shown.lines.length - 1) + " on the screens, " +
           (lines.length - 1) + " in the page");
    for (let n = 1; n < lines.length; n++) {
      expect(shown.lines[n].trimEnd() === asOnScreen(lines[n]),
             "line " + n + ": screen \"" + shown.lines[n].trimEnd() + "\", page \"" + asOnScreen(lines[n]) + "\"");
    }
    // Out of sight while the screen shows; the Text button shows it, Back the screen again.
    expect(await page.evaluate(() => document.getElementById("ravelin-text").getBoundingClientRect().width) <= 1,
           "the text is in sight beside the screen");
    await page.click("#text-key");
    expect(await page.isVisible("#ravelin-text") && !(await page.isVisible("#screen")), "Text shows the text");
    // The text out of sight is laid out only when shown: its full size comes
    // with the next layout, not at once.
    await page.waitForFunction(() => document.getElementById("ravelin-text").getBoundingClientRect().height > 1000,
                               null, { timeout: 5000 }).catch(() => {});
    const box = await page.locator("#ravelin-text").boundingBox();
    expect(box.width > 300 && box.height > 1000, "the text at full size: " + JSON.stringify(box));
    await page.keyboard.press("PageDown"); // the browser's, not the program's
    await page.waitForTimeout(200);
    expect((await screen(page))[24].includes(" End "), "a key reached the program while the text showed");
    await page.click("#back");
    expect(await page.isVisible("#screen") && !(await page.isVisible("#back")), "Back shows the screen");
    await page.keyboard.press("Home");
    await statusShows(page, 23);

    await page.goto(pageUrl("sample"));
    await statusShows(page, 23);
    expect(await page.title() === "Sample document of the viewer", "title: " + (await page.title()));
    expect(await page.evaluate(() => document.getElementById("ravelin-text").textContent) === "",
           "a document printed only on paper keeps its text in its record");
    expect(!(await page.isVisible("#text-key")), "no Text button");
  }, null],
  ["without scripts: the text of a document that allows a file, a note for the others", async (page, tmp, browser) => {
    const context = await browser.newContext({ javaScriptEnabled: false });
    const p = await context.newPage();
    await p.goto(pageUrl("tour"));
    const text = await p.evaluate(() => document.getElementById("ravelin-text").innerText);
    expect(await p.isVisible("#ravelin-text") && text.includes("Welcome. This short document"), "the text: " + text.slice(0, 80));
    expect(!(await p.isVisible("#keys")), "no buttons without a script");
    await p.goto(pageUrl("sample"));
    expect(await p.isVisible("#nojs") && !(await p.isVisible("#ravelin-text")), "the note alone");
    await context.close();
  }, null],
  ["a phone held upright opens a document whose text is in the page as its text; Back shows the screen; others show the screen, the height below it given to more rows",
   async (page) => {
    const reading = () => page.evaluate(() => document.body.classList.contains("reading"));
    await page.goto(pageUrl("tour"));
    await statusShows(page, 23);
    const wrapped = await page.evaluate(() => document.getElementById("ravelin-text").getBoundingClientRect().width);
    expect(await reading() && await page.isVisible("#ravelin-text") && wrapped <= 390, "tour as its text, " + wrapped + " wide");
    await page.tap("#back");
    expect(!(await reading()) && await page.isVisible("#screen"), "Back: the screen");
    // The others: the screen at the width, the height below it the text's
    // (more rows, the status on the last), the buttons in one row under it.
    await page.goto(pageUrl("banklist"));
    await page.waitForFunction(() => Ravelin.timings.ready >= 0);
    const rows = await screen(page), b = await boxes(page);
    expect(!(await reading()) && await page.isVisible("#screen"), "banklist: the screen");
    expect(rows.length > 60 && /^ More\.\. .* {2}\d+ $/.test(rows[rows.length - 1]) &&
           rows[rows.length - 1].endsWith(String(rows.length - 2).padStart(4) + " "),
           "banklist: " + rows.length + " rows, the last " + rows[rows.length - 1]);
    expect(b.screen[2] - b.screen[0] >= 0.97 * b.width && b.keys[1] >= b.screen[3] - 0.5 &&
           b.keys[3] - b.keys[1] < 60 && b.keys[3] >= 0.97 * b.height && b.keys[3] <= b.height + 0.5,
           "banklist: the screen " + b.screen.join() + ", the buttons " + b.keys.join() + " in " + b.width + "x" + b.height);
    // The row of buttons is wider than the window: it scrolls sideways.
    const scrolls = await page.evaluate(() => { const k = document.getElementById("keys"); return k.scrollWidth > k.clientWidth; });
    expect(scrolls, "the buttons' row does not scroll");
    // Turned on its side the screen is 25 rows again, its top line kept; turned back, the height's.
    for (const [width, height, shown, line] of [[844, 390, 25, 23], [390, 844, rows.length, rows.length - 2]]) {
      await page.setViewportSize({ width, height });
      await page.waitForFunction(([n, l]) => Ravelin.screenText().length === n &&
                                 Ravelin.screenText()[n - 1].endsWith(String(l).padStart(4) + " "), [shown, line], { timeout: 5000 });
    }
    // A pinch over the screen zooms in, as in any page. (Headless Chromium
    // synthesizes a pinch as a touchpad's, Ctrl and the wheel; two fingers
    // it does not zoom with on any page.)
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.synthesizePinchGesture", { x: 195, y: 300, scaleFactor: 2, gestureSourceType: "mouse" });
    await cdp.detach();
    const zoom = await page.evaluate(() => window.visualViewport.scale);
    expect(zoom > 1.5, "a pinch did not zoom: " + zoom);
  }, null, { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true }],
  ["the page's own inflater, for a browser without DecompressionStream: stored, fixed and dynamic blocks", async () => {
    const zlib = require("zlib");
    const html = fs.readFileSync(path.join(__dirname, "..", "..", "platform", "web", "page.html"), "utf8");
    const inflate = new Function(html.slice(html.indexOf("  function inflate(src)"), html.indexOf("  function background(attr")) +
                                 "return inflate;")();
    const repeated = Buffer.from("Herr M\u00fcller ".repeat(3000) + "end");
    const noise = Buffer.from(Array.from({ length: 70000 }, (_, i) => (i * 2654435761 >>> 13) & 255));
    for (const [what, data] of [["text", repeated], ["noise", noise], ["nothing", Buffer.alloc(0)]]) {
      for (const [how, options] of [["stored", { level: 0 }], ["fixed", { strategy: zlib.constants.Z_FIXED }], ["dynamic", { level: 9 }]]) {
        const got = Buffer.from(inflate(new Uint8Array(zlib.deflateSync(data, options))));
        expect(got.equals(data), what + ", " + how + ": " + got.length + " bytes, " + data.length + " wanted");
      }
    }
    let cut = null;
    try { inflate(new Uint8Array(zlib.deflateSync(repeated).subarray(0, 20))); } catch (err) { cut = err.message; }
    expect(cut === "the stream is cut short", "a stream cut short: " + cut);
    // What ravelin deflates (a page's record and first screen) zlib reads as the page's inflater does.
    const whole = fs.readFileSync(path.join(webDir, "banklist.html"), "utf8");
    // The record and the first screen ride as seven-bit text, read back by the page's own decoder.
    const sevenBitBytes = new Function(html.slice(html.indexOf("  function sevenBitBytes(text)"),
                                                  html.indexOf("  // The bytes an element holds deflated")) + "return sevenBitBytes;")();
    const record = sevenBitBytes(/id="ravelin-record">crc32:[0-9a-f]{8} ~([^<]*)</.exec(whole)[1]);
    const cells = sevenBitBytes(/id="ravelin-screen">([^<]*)</.exec(whole)[1]);
    for (const [what, stream] of [["the record", Buffer.from(record)], ["the first screen", Buffer.from(cells)]]) {
      const theirs = zlib.inflateSync(stream);
      expect(theirs.equals(Buffer.from(inflate(new Uint8Array(stream)))) && theirs.length > 4000, what + ": " + theirs.length);
    }
  }, null],
  ["an older browser (no compile as the script runs, no base64 decoder or DecompressionStream of its own) still shows the document",
   async (page, tmp, browser) => {
    const context = await browser.newContext();
    await context.addInitScript(() => {
      WebAssembly.Module = function () { throw new RangeError("too large to compile on the main thread"); };
      delete Uint8Array.fromBase64;
      delete window.DecompressionStream;
    });
    const p = await context.newPage();
    const errors = [];
    p.on("pageerror", (e) => errors.push(e.message));
    await p.goto(pageUrl("sample"));
    await statusShows(p, 23);
    await p.keyboard.press("PageDown");
    await statusShows(p, 45);
    await context.close();
    expect(errors.length === 0, "errors in the page: " + errors.join("; "));
  }, null],
  ["over http the page asks nothing more of the server", async (page) => {
    const http = require("http");
    const asked = [];
    const server = http.createServer((req, res) => {
      asked.push(req.url);
      const file = path.join(webDir, path.basename(decodeURIComponent(req.url.split("?")[0])));
      if (req.url.endsWith(".html") && fs.existsSync(file)) {
        res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
        res.end(fs.readFileSync(file));
      } else {
        res.writeHead(404);
        res.end();
      }
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const consoleErrors = [];
    page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
    try {
      await page.goto("http://127.0.0.1:" + server.address().port + "/tour.html");
      await statusShows(page, 23);
      await page.keyboard.press("PageDown");
      await statusShows(page, 45);
      await page.waitForTimeout(500);
    } finally {
      server.close();
    }
    expect(asked.length === 1 && asked[0] === "/tour.html", "requests: " + asked.join());
    expect(consoleErrors.length === 0, "console errors: " + consoleErrors.join("; "));
  }, null],
  ["a large document's key bar as drawn: its items clicked where they stand, the live region's status, no Print where printing is forbidden",
   async (page, tmp) => {
    // 1249 lines of eight bytes (a large record by its bytes): the standard
    // bar; 12000 lines: the shorter bar of a five-digit line number.
    for (const lines of [1249, 12000]) {
      const body = Array.from({ length: lines }, (_, i) => String(i + 1).padStart(7, "0")).join("\n");
      fs.writeFileSync(path.join(tmp, "large.txt"), "#\tNo printing here\n" + body + "\n");
      execFileSync(path.join(programDir, "ravelin"),
                   ["build", "--target", "web", path.join(tmp, "large.txt"), "-o", path.join(tmp, "large.html")]);
      await page.goto("file://" + path.join(tmp, "large.html"));
      let rows = await waitFor(page, "   23 ", 24);
      const standard = lines < 9975;
      expect(rows[24].includes(standard ? "F1: Help, " : "F1:Help,"), lines + " lines, the bar: " + rows[24]);
      await spoken(page, "Line 23, more follows");
      expect(await page.isHidden("#print-key"), lines + " lines: the Print button shows");
      // "End" where the bar as drawn has it.
      const last = await page.locator("#screen .row").nth(24).boundingBox();
      const column = rows[24].indexOf("Hm/End") + 4;
      await page.mouse.click(last.x + last.width * ((column + 0.5) / 80), last.y + last.height / 2);
      rows = await waitFor(page, " " + lines + " ", 24);
      expect(rows[23].trim() === String(lines).padStart(7, "0"), lines + " lines, End: " + rows[23]);
      await spoken(page, "Line " + lines + ", the end");
    }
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
  // PAGES_ONLY=words runs the cases whose names hold them.
  const chosen = cases.filter(([name]) => name.includes(process.env.PAGES_ONLY || ""));
  for (const [name, run, start = "sample", options = {}] of chosen) {
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 }, ...options });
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
      await run(page, tmp, browser);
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
  console.log(failed ? failed + " of " + chosen.length + " failed" : "all " + chosen.length + " passed");
  process.exit(failed ? 1 : 0);
})();
