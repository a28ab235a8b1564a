// The web build in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core against the server scripts/web runs (web/serve.py, with the
// cross-origin isolation headers), at a phone's size. The page exposes what
// the test reads: Module.vtFirstFrameMs, Module.vtProbe(path) (a display
// object's frame, label, visibility and stage bounds), Module.vtAudibleSamples()
// (non-silent samples the audio callback has mixed), and Module.vtDataChanges
// and Module.vtDataKept (changes of the data folder, and how many of them are
// in IndexedDB).
//
// VT_WEB_ROOT names the built page (default build/web), VT_CHROMIUM the
// browser (default: chromium on PATH), VT_TIME_SCALE multiplies every
// deadline, VT_UPDATE_REFERENCES=1 writes the reference picture anew, and
// VT_WEB_SHOTS=DIR keeps screenshots of the start screen and page 3.
import assert from "node:assert/strict";
import {spawn, execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {after, before, test} from "node:test";
import {fileURLToPath} from "node:url";

import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
const webRoot = path.resolve(process.env.VT_WEB_ROOT || path.join(repo, "build/web"));
const reference = path.join(here, "reference/start-screen.png");
const timeScale = Number(process.env.VT_TIME_SCALE || 1);
const deadline = (ms) => ms * timeScale;
const viewport = {width: 412, height: 915, deviceScaleFactor: 1, isMobile: true, hasTouch: true};

function findChromium() {
  if (process.env.VT_CHROMIUM) return process.env.VT_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], {encoding: "utf8"}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH: install Debian's chromium or name it with VT_CHROMIUM");
}

let server, browser, page, profile, address;

async function startServer() {
  server = spawn("python3", [path.join(repo, "web/serve.py"), webRoot, "--port", "0"], {stdio: ["ignore", "pipe", "inherit"]});
  return new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const m = /http:\/\/[^\s]+\//.exec(out);
      if (m) resolve(m[0]);
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code}) before it listened: ${out}`)));
  });
}

async function openPage() {
  page = await browser.newPage();
  await page.setViewport(viewport);
  page.on("pageerror", (e) => console.log("page error:", e.message));
  page.on("console", (m) => {
    if (m.type() === "error" && !/favicon/.test(m.text())) console.log("page console:", m.text());
  });
  await page.goto(address);
  await page.waitForFunction(() => window.Module && Module.vtFirstFrameMs !== undefined, {timeout: deadline(60000)});
}

const probe = (p) => page.evaluate((q) => Module.vtProbe(q), p);

async function waitForProbe(p, holds, what) {
  await page.waitForFunction(
    (q, body) => {
      const o = Module.vtProbe(q);
      return o !== null && new Function("o", "return " + body)(o);
    },
    {timeout: deadline(20000), polling: 50},
    p,
    holds,
  );
  return probe(p);
}

// A stage point as a page point: the canvas shows the whole stage.
async function pagePoint(x, y) {
  return page.evaluate(
    (sx, sy) => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return {x: r.left + (sx * r.width) / 750, y: r.top + (sy * r.height) / 1334};
    },
    x,
    y,
  );
}

async function centreOf(p) {
  const o = await waitForProbe(p, "o.visible", `${p} shows`);
  return pagePoint(o.x + o.width / 2, o.y + o.height / 2);
}

async function click(p) {
  const at = await centreOf(p);
  await page.mouse.click(at.x, at.y);
}

// The share of pixels of two PNGs (base64) that differ by more than a few
// steps in any channel, worked out in the page's own canvas.
async function differingShare(a, b) {
  return page.evaluate(
    async (x, y) => {
      const load = async (data) => createImageBitmap(await (await fetch("data:image/png;base64," + data)).blob());
      const [i, j] = [await load(x), await load(y)];
      if (i.width !== j.width || i.height !== j.height) return 1;
      const pixels = (img) => {
        const c = new OffscreenCanvas(img.width, img.height).getContext("2d");
        c.drawImage(img, 0, 0);
        return c.getImageData(0, 0, img.width, img.height).data;
      };
      const [p, q] = [pixels(i), pixels(j)];
      let differ = 0;
      for (let k = 0; k < p.length; k += 4) {
        if (Math.max(Math.abs(p[k] - q[k]), Math.abs(p[k + 1] - q[k + 1]), Math.abs(p[k + 2] - q[k + 2])) > 8) differ++;
      }
      return differ / (p.length / 4);
    },
    a,
    b,
  );
}

const canvasShot = async () => (await page.$("#canvas")).screenshot({encoding: "base64"});

// The picture once it stands: two shots in a row alike.
async function standingShot() {
  const end = Date.now() + deadline(20000);
  let last = await canvasShot();
  for (;;) {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const next = await canvasShot();
    if ((await differingShare(last, next)) === 0) return next;
    if (Date.now() > end) throw new Error("the picture never stood still");
    last = next;
  }
}

// The whole page as the phone shows it, when VT_WEB_SHOTS asks for it.
async function keepShot(name) {
  if (!process.env.VT_WEB_SHOTS) return;
  fs.mkdirSync(process.env.VT_WEB_SHOTS, {recursive: true});
  await page.screenshot({path: path.join(process.env.VT_WEB_SHOTS, name)});
}

async function swipeRight(y) {
  // A finger moving to the right turns to the next page.
  const from = await pagePoint(150, y);
  const to = await pagePoint(600, y);
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= 8; i++) await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / 8, from.y);
  await page.touchscreen.touchEnd();
}

before(async () => {
  assert.ok(fs.existsSync(path.join(webRoot, "velmi-torvel.wasm")), `no web build in ${webRoot}: run scripts/web --build-only`);
  address = await startServer();
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "vt-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root (CI runs as root).
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args, defaultViewport: viewport});
  await openPage();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  if (profile) fs.rmSync(profile, {recursive: true, force: true});
});

test("the start screen draws as its reference picture", async () => {
  const shot = await standingShot();
  await keepShot("start-screen.png");
  console.log(`first frame ${Math.round(await page.evaluate(() => Module.vtFirstFrameMs))} ms after the page began loading`);
  if (process.env.VT_UPDATE_REFERENCES === "1") {
    fs.mkdirSync(path.dirname(reference), {recursive: true});
    fs.writeFileSync(reference, Buffer.from(shot, "base64"));
    return;
  }
  const share = await differingShare(shot, fs.readFileSync(reference).toString("base64"));
  assert.ok(share <= 0.005, `${(share * 100).toFixed(2)} % of the pixels differ from ${reference}`);
});

test("a click on play opens the contents", async () => {
  assert.equal(await probe("mcCon"), null);
  await click("mcPlay");
  const book = await waitForProbe("mcCon", "o.visible && o.frame === 1", "the contents page");
  assert.equal(book.frames, 64);
});

test("a touch swipe turns the page, and a tap on a word is heard", async () => {
  await swipeRight(700);
  await waitForProbe("mcCon", "o.frame === 2", "page 2");
  await swipeRight(700);
  await waitForProbe("mcCon", "o.frame === 3", "page 3");
  await standingShot();
  await keepShot("page-3.png");

  const before = await page.evaluate(() => Module.vtAudibleSamples());
  await click("mcCon/layout/mcBtnCon/btn1");
  await page.waitForFunction((n) => Module.vtAudibleSamples() > n + 4800, {timeout: deadline(20000), polling: 50}, before);
});

test("a bookmark survives a reload", async () => {
  const mark = "mcCon/mcBookMe/mcBookMark";
  assert.equal((await waitForProbe(mark, "o.visible", "the bookmark")).label, "gray");
  const changes = await page.evaluate(() => Module.vtDataChanges);
  await click(mark);
  await waitForProbe(mark, "o.label === 'red'", "the page marked");
  // In IndexedDB once every change since the mark has been written back.
  await page.waitForFunction((n) => Module.vtDataChanges > n && Module.vtDataKept === Module.vtDataChanges,
                             {timeout: deadline(20000), polling: 50}, changes);

  await page.reload();
  await page.waitForFunction(() => window.Module && Module.vtFirstFrameMs !== undefined, {timeout: deadline(60000)});
  await click("mcPlay");
  await waitForProbe("mcCon", "o.visible && o.frame === 1", "the contents page");
  for (const page3 of [2, 3]) {
    await click("btnNext");
    await waitForProbe("mcCon", `o.frame === ${page3}`, `page ${page3}`);
  }
  // The mark is wired a moment after the page shows: red once it is.
  await waitForProbe(mark, "o.visible && o.label === 'red'", "the page still marked");
});

test("the browser's back action is the app's back key", async () => {
  // On a lesson page back returns to the contents, and the page stays open.
  assert.equal((await probe("mcCon")).frame, 3);
  await page.evaluate(() => history.back());
  await waitForProbe("mcCon", "o.frame === 1", "the contents page");
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => Module.vtProbe("mcCon") === null, {timeout: deadline(20000), polling: 50});
  assert.ok(await probe("mcPlay"), "the start screen shows again");
});
