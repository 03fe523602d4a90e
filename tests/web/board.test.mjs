// The board played with the protocol's real mouse and keyboard through the
// letterboxed canvas: a tool and a colour chosen, a box dragged on the paper,
// a label typed, Esc to quit.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { canvasPixels, exitStatus, holdKey, openGame, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

// 1200 x 600: the 800 x 600 picture with 200-pixel bars each side.
const bar = 200;
const at = (x, y) => [bar + x, y];

// Until the page has shown `n` more frames: the game has seen what came before.
async function frames(page, n = 3) {
  const now = await page.evaluate(() => drelkState.frames);
  await page.waitForFunction((f) => drelkState.frames >= f, { timeout: 10000 }, now + n);
}

async function click(page, x, y) {
  await page.mouse.move(...at(x, y));
  await frames(page);
  await page.mouse.down();
  await frames(page);
  await page.mouse.up();
  await frames(page);
}

const rgb = (image, x, y) => Array.from(image.data.subarray(4 * (y * image.width + x), 4 * (y * image.width + x) + 3));
const near = (a, b, tolerance = 12) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

// Pixels of [x0, x1) x [y0, y1) that `test` accepts.
function count(image, x0, y0, x1, y1, test) {
  let n = 0;
  for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) if (test(rgb(image, x, y))) ++n;
  return n;
}

const paper = [32, 36, 44];
const red = [200, 0, 0];
const yellow = [255, 255, 40];

test('board: tool and colour chosen with the mouse, a box dragged in that colour, a label typed, Esc ends it', async () => {
  const page = await openGame(session, 'board', { width: 1200, height: 600 });
  // The Box tool: the fourth of the column at x 8..63, 48 high every 54 from y 50.
  const box = [36, 50 + 3 * 54 + 24];
  const frameRing = [6, 50 + 3 * 54 + 10];  // the yellow frame drawn round a hovered tool
  await page.mouse.move(...at(400, 300));
  await frames(page);
  assert.ok(!near(rgb(await canvasPixels(page), ...frameRing), yellow), 'not lit before the pointer comes');
  await page.mouse.move(...at(...box), { steps: 4 });
  await frames(page);
  const lit = rgb(await canvasPixels(page), ...frameRing);
  assert.ok(near(lit, yellow), `the tool under the pointer is lit: ${lit}`);
  await click(page, ...box);

  // Red, the second swatch (x 126..169, y 552..587).
  await click(page, 148, 570);

  // A drag from (200, 150) to (350, 250) on the paper.
  await page.mouse.move(...at(200, 150));
  await frames(page);
  await page.mouse.down();
  await frames(page);
  await page.mouse.move(...at(350, 250), { steps: 8 });
  await frames(page);
  await page.mouse.up();
  await frames(page);
  const drawn = await canvasPixels(page);
  assert.equal(drawn.width, 800);
  for (const [x, y] of [[201, 151], [275, 200], [349, 249]])
    assert.ok(near(rgb(drawn, x, y), red), `red inside the box at ${x},${y}: ${rgb(drawn, x, y)}`);
  for (const [x, y] of [[195, 200], [355, 200], [275, 145], [275, 255], [500, 400]])
    assert.ok(near(rgb(drawn, x, y), paper), `paper outside the box at ${x},${y}: ${rgb(drawn, x, y)}`);

  // The Label tool (the sixth), then a press on the paper and typed text;
  // Enter sets the label down (only a label with text is kept).
  await click(page, 36, 50 + 5 * 54 + 24);
  const [lx, ly] = [450, 380];
  await click(page, lx, ly);
  await page.keyboard.type('Hi!', { delay: 40 });
  await frames(page);
  await holdKey(page, 'Enter');
  await frames(page);
  const labelled = await canvasPixels(page);
  const ink = count(labelled, lx, ly, lx + 60, ly + 26, (p) => p[0] > 120 && p[1] < 80 && p[2] < 80);
  assert.ok(ink > 30, `red text on the paper where the label went: ${ink} pixels`);
  assert.equal(count(labelled, lx, ly + 40, lx + 60, ly + 66, (p) => !near(p, paper)), 0, 'nothing below it');
  // The box is still there.
  assert.ok(near(rgb(labelled, 275, 200), red));

  await holdKey(page, 'Escape');
  assert.equal(await exitStatus(page), 0, page.lines.join('\n'));
  await page.close();
});
