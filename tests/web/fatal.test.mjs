// A missing file: the fatal box in the page over the game, which waits for
// its OK and then ends with status 1, as on the desktop.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { exitStatus, openGame, sleep, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

test('tone without tone.wav shows the fatal box, waits for OK, then ends with status 1', async () => {
  const page = await openGame(session, 'tone');
  await page.waitForSelector('.box', { timeout: 10000 });
  const box = await page.evaluate(() => drelkState.box);
  // "Программа прервана\nОшибка в ..." (the program was aborted, error in ...)
  assert.match(box.text, /^Программа прервана\nОшибка в /);
  await sleep(300);
  assert.equal(await page.evaluate(() => drelkState.exit), null, 'the game waits for the box');
  await page.click('.box-ok');
  assert.equal(await exitStatus(page), 1);
  assert.equal(await page.$('.box'), null);
  await page.close();
});
