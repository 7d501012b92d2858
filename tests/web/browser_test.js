// Plays the browser build (build/web/) in Debian's chromium, as a phone would: the first frames and a screenshot
// that is not blank, a finger on the joystick walking the gravekeeper to a morgue's rack until they carry
// corpses, a hidden tab pausing the game, a reload restoring the world from IndexedDB, and the autoplay's
// world checksums matching the native build's frame for frame.
//   node tests/web/browser_test.js [--native build/release/app/gravekeeper] [--page build/web] [--frames 7200]
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.js');

const root = path.resolve(__dirname, '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const pageFolder = path.resolve(root, option('--page', 'build/web'));
const native = option('--native', '');
const frames = Number(option('--frames', '7200'));
// The seeds whose autoplay is compared with the native one (--seed 3, or --seed 1,3,7,11). Each one wanders
// differently, so a choice the two builds make differently shows in one of them even when it misses another.
const seeds = option('--seed', '1,3,7,11').split(',').map(Number);

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const results = [];
function passed(name, detail) {
  results.push(name);
  console.log(`ok ${results.length} - ${name}${detail ? ': ' + detail : ''}`);
}

async function waitFor(page, test, what, timeoutMs) {
  const started = Date.now();
  for (;;) {
    const value = await page.evaluate(test);
    if (value) return value;
    if (Date.now() - started > timeoutMs) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(50);
  }
}

const query = name => page => page.evaluate(`Module._${name}()`);

// Distinct colours in a sample of the screenshot's pixels, counted by the page itself (no image decoder here).
async function screenshotColours(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async data => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 7) colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return colours.size;
  }, png);
}

// Holds a finger down at the lower middle of the screen and leans it towards `target` (world x, z) until the
// gravekeeper carries corpses. The screen's up is the world's +z from this camera; which way +x lies on screen
// is found by watching the first steps.
async function walkTo(page, viewport, target) {
  const start = { x: viewport.width / 2, y: viewport.height * 0.7 };
  const reach = 60;
  let xSign = 1;
  await page.touchscreen.touchStart(start.x, start.y);
  let checkedSign = false;
  const began = Date.now();
  let firstDistance = null;
  try {
    for (;;) {
      const x = await query('gk_player_x')(page);
      const z = await query('gk_player_z')(page);
      const dx = target.x - x, dz = target.z - z;
      const distance = Math.hypot(dx, dz);
      if (firstDistance === null) firstDistance = distance;
      if (!checkedSign && Date.now() - began > 700) {
        checkedSign = true;
        // Walking with x mirrored makes the sideways distance grow: flip it once.
        if (distance > firstDistance) xSign = -1;
      }
      if ((await query('gk_carried')(page)) > 0) return { x, z };
      if (Date.now() - began > 20000) throw new Error(`the gravekeeper did not reach the rack: at (${x}, ${z})`);
      const length = Math.max(distance, 1e-3);
      await page.touchscreen.touchMove(start.x + (xSign * dx / length) * reach, start.y - (dz / length) * reach);
      await sleep(60);
    }
  } finally {
    await page.touchscreen.touchEnd();
  }
}

async function savedToIndexedDb(page) {
  // A frame that wrote starts a copy; the copy is done when none is running or queued.
  await waitFor(page, () => Module.gkSyncs > 0 && !Module.gkSyncing(), 'the save to reach IndexedDB', 10000);
}

async function playAndRestore(browser, base) {
  const page = await browser.newPage();
  const errors = [];
  let brokenSave = false;
  page.on('pageerror', error => errors.push(error.message));
  page.on('console', message => {
    if (/error|could not|cannot/i.test(message.text()) && !brokenSave) errors.push(message.text());
  });
  // A phone held upright, three device pixels to the point.
  const viewport = { width: 412, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  await page.setViewport(viewport);

  const navigated = Date.now();
  await page.goto(base);
  await waitFor(page, () => Module.calledRun && Module._gk_frames() > 0, 'the first frame', 30000);
  const firstFrameMs = Date.now() - navigated;
  await waitFor(page, () => Module._gk_frames() > 30, '30 frames', 10000);
  passed('the page draws its first frames', `first frame ${firstFrameMs} ms after the page was asked for`);

  // Sharp on a dense screen: the drawing buffer has the device's pixels, not the page's points.
  const buffer = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepStrictEqual(buffer, [viewport.width * viewport.deviceScaleFactor, viewport.height * viewport.deviceScaleFactor],
                         'the canvas should have one pixel per device pixel');
  const colours = await screenshotColours(page);
  assert.ok(colours > 200, `the screenshot looks blank (${colours} colours)`);
  passed('the screenshot shows the game at the device pixel ratio', `${buffer.join(' x ')} pixels, ${colours} colours`);

  const before = { x: await query('gk_player_x')(page), z: await query('gk_player_z')(page) };
  const reached = await walkTo(page, viewport, { x: -8, z: 8 });
  const moved = Math.hypot(reached.x - before.x, reached.z - before.z);
  assert.ok(moved > 2, `the gravekeeper should have walked (moved ${moved})`);
  await sleep(1500); // more corpses fly onto the column while they stand at the rack
  const carried = await query('gk_carried')(page);
  assert.ok(carried > 0, 'the gravekeeper should carry corpses');
  passed('a finger on the joystick walks the gravekeeper to the rack, who picks corpses up',
         `walked ${moved.toFixed(1)} m, carries ${carried}`);

  // A hidden tab pauses: the frames stop counting until it shows again.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await sleep(200);
  const hiddenAt = await query('gk_frames')(page);
  await sleep(800);
  assert.strictEqual(await query('gk_frames')(page), hiddenAt, 'a hidden tab should not step the game');
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFor(page, `Module._gk_frames() > ${hiddenAt + 10}`, 'the game to resume', 5000);
  passed('a hidden tab pauses the game and a shown one resumes it');

  await savedToIndexedDb(page);
  const restoredBefore = await query('gk_restored_slots')(page);
  await page.reload();
  await waitFor(page, () => Module.calledRun && Module._gk_frames() > 5, 'the reloaded page', 30000);
  const restored = await query('gk_restored_slots')(page);
  const carriedAfter = await query('gk_carried')(page);
  assert.strictEqual(restoredBefore, 0, 'the first visit should start from an empty save');
  assert.ok(restored > 0, `the reload should restore slot contents from IndexedDB (restored ${restored})`);
  assert.ok(carriedAfter >= carried, `the column should come back (carried ${carried}, after the reload ${carriedAfter})`);
  passed('a reload restores the world from IndexedDB', `${restored} slot contents, ${carriedAfter} corpses carried`);

  assert.deepStrictEqual(errors, [], 'the page should report no errors');

  // A save the game cannot use: it is reported on screen, moved aside, and the game starts afresh.
  brokenSave = true;
  await page.evaluate(() => new Promise(resolve => {
    FS.writeFile('save/save.db', 'these bytes are not a database, but long enough to be read as a header');
    FS.syncfs(false, resolve);
  }));
  await page.reload();
  await waitFor(page, () => Module.calledRun && Module._gk_frames() > 5, 'the page with a broken save', 30000);
  const notices = await query('gk_notices')(page);
  assert.ok(notices > 0, 'the broken save should be reported');
  if (process.env.GK_WEB_SHOTS) await page.screenshot({ path: path.join(process.env.GK_WEB_SHOTS, 'broken-save.png') });
  const notice = await screenshotColours(page);
  assert.ok(notice > 200, 'the game should still draw');
  const kept = await page.evaluate(() => FS.readdir('save').filter(name => /damaged-[0-9-]+$/.test(name)));
  assert.strictEqual(kept.length, 1, `the broken save should be kept aside (${kept})`);
  passed('a save that cannot be used is reported and the game starts afresh', `kept as ${kept[0]}`);
  await page.close();
  return { firstFrameMs };
}

// The checksums of a recording, one line per frame: {"f":N,"sum":"..."}.
const checksums = text => text.split('\n').filter(line => line.includes('"sum"'));

async function autoplayMatchesNative(browser, base, seed) {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', message => lines.push(message.text()));
  const started = Date.now();
  await page.goto(`${base}?autoplay&frames=${frames}&seed=${seed}&quiet&record=run.jsonl&checksum-every=1`);
  await waitFor(page, () => typeof FS !== 'undefined' && FS.analyzePath('run.jsonl').exists &&
                            FS.readFile('run.jsonl', { encoding: 'utf8' }).includes('"end"'),
                'the autoplay to finish', 120000);
  const webMs = Date.now() - started;
  const recording = await page.evaluate(() => FS.readFile('run.jsonl', { encoding: 'utf8' }));
  const summary = lines.filter(line => /^(Gravekeeper|  )/.test(line));
  await page.close();
  const webSums = checksums(recording);
  assert.strictEqual(webSums.length, frames, `the browser's recording should check every frame (has ${webSums.length})`);
  passed('the autoplay runs in the browser and prints its summary', summary.find(line => line.includes('frames')));

  if (!native) {
    console.log('# no --native build given: the comparison with the native autoplay is left out');
    return { webMs };
  }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gravekeeper-web-'));
  try {
    const nativeRecording = path.join(folder, 'run.jsonl');
    const nativeOut = execFileSync(path.resolve(root, native),
      ['--headless', '--autoplay', '--frames', String(frames), '--seed', String(seed), '--quiet',
       '--assets', path.join(root, 'assets'), '--save', path.join(folder, 'save.db'),
       '--record', nativeRecording, '--checksum-every', '1'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const nativeSums = checksums(fs.readFileSync(nativeRecording, 'utf8'));
    const firstDifference = webSums.findIndex((line, i) => line !== nativeSums[i]);
    assert.strictEqual(firstDifference, -1,
      `the browser's world parts from the native one at ${webSums[firstDifference]} (native ${nativeSums[firstDifference]})`);
    assert.strictEqual(nativeSums.length, webSums.length);
    // The counts of the summary agree too (timings and the allocator naturally differ).
    const counts = text => text.split('\n').filter(line => /^  (restored|items|graves|zombies|hits|stacks|saves|work)/.test(line));
    assert.deepStrictEqual(counts(summary.join('\n')), counts(nativeOut));
    passed('the browser and the native autoplay agree frame for frame', `${frames} world checksums, seed ${seed}`);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  return { webMs };
}

(async () => {
  if (!fs.existsSync(path.join(pageFolder, 'index.html'))) {
    console.error(`No page in ${pageFolder}: build it with tools/web.sh --build.`);
    process.exit(2);
  }
  const chromium = process.env.CHROMIUM || ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find(fs.existsSync);
  if (!chromium) {
    console.error('No chromium: install Debian\'s chromium (tools/install-deps.sh --web) or set CHROMIUM.');
    process.exit(2);
  }
  const server = await serve(pageFolder, 0, '127.0.0.1');
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  let failed = false;
  try {
    await playAndRestore(browser, base);
    for (const seed of seeds)
      await autoplayMatchesNative(browser, base, seed);
  } catch (error) {
    failed = true;
    console.error(`not ok - ${error.message}`);
    if (process.env.GK_TEST_VERBOSE) console.error(error.stack);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failed ? 'The browser test failed.' : `All ${results.length} browser checks passed.`);
  process.exit(failed ? 1 : 0);
})();
