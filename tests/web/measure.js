// Figures of the browser build for the README: the download (gzip -9 of each file the page fetches), the time
// from asking for the page to its first frame, and the simulation's frame time in the browser against the
// native build's for the same seed and level, on this machine.
//   node tests/web/measure.js --native build/release/app/gravekeeper [--runs 3]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve.js');

const root = path.resolve(__dirname, '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.indexOf(name) >= 0 ? args[args.indexOf(name) + 1] : fallback);
const native = path.resolve(root, option('--native', 'build/release/app/gravekeeper'));
const runs = Number(option('--runs', '3'));
const page = path.join(root, 'build/web');
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The runs measured: the graveyard level, and the stress level of 8 yards whose frames are long enough for the
// browser's coarse clock (a tenth of a millisecond).
const loads = [
  { name: 'graveyard', options: ['--frames', '7200', '--warmup', '600', '--seed', '1'] },
  { name: 'stress 8', options: ['--frames', '2400', '--warmup', '600', '--seed', '1', '--stress', '8'] },
];

function frameTimes(text) {
  const median = /simulation frame time: median ([0-9.]+) ms/.exec(text);
  const total = /: (\d+) frames .* in ([0-9.]+) s/.exec(text);
  return { median: median ? Number(median[1]) : NaN, wallPerFrame: total ? (1000 * Number(total[2])) / Number(total[1]) : NaN };
}

(async () => {
  console.log('download, gzip -9:');
  let total = 0;
  for (const file of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    const raw = fs.readFileSync(path.join(page, file));
    const packed = zlib.gzipSync(raw, { level: 9 }).length;
    total += packed;
    console.log(`  ${file}: ${(raw.length / 1024).toFixed(0)} KiB, ${(packed / 1024).toFixed(0)} KiB compressed`);
  }
  console.log(`  total ${(total / 1024).toFixed(0)} KiB compressed`);

  const server = await serve(page, 0, '127.0.0.1');
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  try {
    const firstFrames = [];
    for (let i = 0; i < runs; ++i) {
      const context = await browser.createBrowserContext(); // an empty cache and storage each time
      const tab = await context.newPage();
      await tab.setViewport({ width: 412, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      const asked = Date.now();
      await tab.goto(base);
      await tab.waitForFunction(() => Module.calledRun && Module._gk_frames() > 0, { polling: 10, timeout: 30000 });
      firstFrames.push(Date.now() - asked);
      await context.close();
    }
    console.log(`time to the first frame (localhost, empty cache): ${firstFrames.join(', ')} ms`);

    for (const load of loads) {
      const web = [], host = [];
      for (let i = 0; i < runs; ++i) {
        const tab = await browser.newPage();
        const lines = [];
        tab.on('console', message => lines.push(message.text()));
        const query = ['autoplay', 'quiet'];
        for (let o = 0; o < load.options.length; o += 2) query.push(`${load.options[o].slice(2)}=${load.options[o + 1]}`);
        await tab.goto(`${base}?${query.join('&')}`);
        await tab.waitForFunction(() => Module.calledRun && Module._gk_frames() > 0, { timeout: 30000 });
        const started = Date.now();
        while (!lines.some(line => line.includes('simulation frame time')) && Date.now() - started < 120000)
          await new Promise(resolve => setTimeout(resolve, 100));
        web.push(frameTimes(lines.join('\n')));
        await tab.close();
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gravekeeper-measure-'));
        const out = execFileSync(native, ['--headless', '--autoplay', '--quiet', '--assets', path.join(root, 'assets'),
                                          '--save', path.join(folder, 'save.db'), ...load.options],
                                 { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
        fs.rmSync(folder, { recursive: true, force: true });
        host.push(frameTimes(out));
      }
      const webMedian = median(web.map(r => r.median)), hostMedian = median(host.map(r => r.median));
      const webWall = median(web.map(r => r.wallPerFrame)), hostWall = median(host.map(r => r.wallPerFrame));
      console.log(`${load.name}: simulation frame median ${webMedian} ms in the browser, ${hostMedian} ms native ` +
                  `(ratio ${(webMedian / hostMedian).toFixed(1)}); whole run per frame ${webWall.toFixed(4)} ms ` +
                  `against ${hostWall.toFixed(4)} ms (ratio ${(webWall / hostWall).toFixed(1)}); medians of ${runs} runs`);
    }
  } finally {
    await browser.close();
    server.close();
  }
})();
