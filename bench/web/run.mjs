// The browser's figures, beside the desktop's (docs/benchmarks.md): run
// after tools/web/build. Prints one line each:
// - RenderFrame in the page (bench_render_frame.html, the headless backend);
// - the 400-voice mix in the page, in multiples of real time (bench_mix.html);
// - the demonstration's frames per second in headless Chromium, and what the
//   canvas's putImageData costs a frame of it;
// - the time from opening the page to its first frame (a local server);
// - the demonstration's transfer size: WebAssembly, scripts, page and
//   packed files, each compressed with gzip -9.
//   node bench/web/run.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { openGame, siteDir, sleep, start } from '../../tests/web/lib.mjs';

const session = await start();
try {
  const bench = await openGame(session, 'bench_render_frame');
  await bench.waitForFunction(() => drelkState.exit !== null, { timeout: 120000 });
  console.log(bench.lines.find((l) => l.startsWith('render_frame_us')) || bench.lines.join('\n'));
  await bench.close();

  const mix = await openGame(session, 'bench_mix');
  await mix.waitForFunction(() => drelkState.exit !== null, { timeout: 120000 });
  console.log(mix.lines.find((l) => l.startsWith('mix_x_realtime')) || mix.lines.join('\n'));
  await mix.close();

  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const page = await session.browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    await page.goto(session.base + 'game.html');
    await page.waitForFunction(() => window.drelkState && drelkState.frames > 0, { timeout: 30000 });
    firsts.push(await page.evaluate(() => drelkState.firstFrameMs));
    if (i === 0) {
      const f0 = await page.evaluate(() => [drelkState.frames, drelkState.putMs, performance.now()]);
      await sleep(3000);
      const f1 = await page.evaluate(() => [drelkState.frames, drelkState.putMs, performance.now()]);
      const frames = f1[0] - f0[0];
      console.log(`demo_fps ${(frames * 1000 / (f1[2] - f0[2])).toFixed(0)} put_image_us ${((f1[1] - f0[1]) * 1000 / frames).toFixed(1)}`);
    }
    await page.close();
  }
  firsts.sort((a, b) => a - b);
  console.log(`first_frame_ms median=${firsts[2].toFixed(0)} min=${firsts[0].toFixed(0)} (from navigation start)`);

  let total = 0;
  const parts = [];
  for (const name of ['game.wasm', 'game.js', 'game.data', 'game.html', 'page.js', 'page.css']) {
    const gz = zlib.gzipSync(fs.readFileSync(path.join(siteDir, name)), { level: 9 }).length;
    total += gz;
    parts.push(`${name} ${gz}`);
  }
  console.log(`transfer_bytes_gzip ${total} (${parts.join(', ')})`);
} finally {
  await session.close();
}
