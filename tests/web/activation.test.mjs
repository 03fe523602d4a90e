// A page that loses the focus is a minimised window: the display is lost
// and the game stops drawing; with the focus back it is restored and draws
// again, as on the desktop.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { exitStatus, holdKey, openGame, sleep, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

const frames = (page) => page.evaluate(() => drelkState.frames);

test('the demonstration stops presenting while its page is unfocused and goes on when focused again', async () => {
  const page = await openGame(session, 'game');
  await sleep(200);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await sleep(200);
  const lost = await frames(page);
  await sleep(400);
  assert.equal(await frames(page), lost, 'no frame while minimised');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await sleep(400);
  assert.ok(await frames(page) > lost + 10, 'frames again once restored');
  await holdKey(page, 'Escape');
  assert.equal(await exitStatus(page), 0);
  await page.close();
});
