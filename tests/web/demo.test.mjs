// The demonstration in its page: drawn, its keys, F12's download, Esc.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { canvasPixels, downloaded, exitStatus, holdKey, inkIn, openGame, readBmp, sleep, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

test('the demonstration draws its status line and menu, loads the packed text.txt on F3, forgets it on F2, and ends on Esc with status 0', async () => {
  const page = await openGame(session, 'game');
  await sleep(300);
  const first = await canvasPixels(page);
  assert.equal(first.width, 800);
  assert.equal(first.height, 600);
  // The status line and the two menu lines, nothing below them.
  assert.ok(inkIn(first, 12, 28, 0, 200) > 50, 'status line');
  assert.ok(inkIn(first, 28, 58, 0, 200) > 200, 'menu lines');
  assert.equal(inkIn(first, 60, 90), 0, 'no text before F3');
  await holdKey(page, 'F3');
  await sleep(100);
  const loaded = await canvasPixels(page);
  assert.ok(inkIn(loaded, 60, 85) > 500, 'the text of text.txt under the menu');
  await holdKey(page, 'F2');
  await sleep(100);
  assert.equal(inkIn(await canvasPixels(page), 60, 90), 0, 'F2 forgets the text');
  assert.equal(await exitStatus(page, 100).catch(() => null), null, 'still running');
  await holdKey(page, 'Escape');
  assert.equal(await exitStatus(page), 0);
  assert.ok(page.lines.some((l) => l.includes('drelk: sound: silent until')), page.lines.join('\n'));
  await page.close();
});

test('F12 offers screen.bmp as a download whose pixels are the frame shown', async () => {
  const page = await openGame(session, 'game');
  await holdKey(page, 'F3');
  await holdKey(page, 'F12');
  const bytes = await downloaded(page, 'screen.bmp');
  const shown = await canvasPixels(page);
  const bmp = readBmp(bytes);
  assert.equal(bmp.width, 800);
  assert.equal(bmp.height, 600);
  // Everything but the status line, whose frame count moves on.
  let differ = 0;
  for (let y = 30; y < 600; ++y)
    for (let x = 0; x < 800; ++x) {
      const at = 4 * (y * 800 + x);
      const rgb = (shown.data[at] << 16) | (shown.data[at + 1] << 8) | shown.data[at + 2];
      if (rgb !== bmp.rgb(x, y)) ++differ;
    }
  assert.equal(differ, 0);
  assert.ok(inkIn(shown, 60, 85) > 500, 'the screenshot holds the loaded text');
  await page.close();
});
