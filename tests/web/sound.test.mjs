// Sound: silent until the page's first gesture (the browser allows none
// before it), then Web Audio pulling the mixer, with what was playing going
// on playing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import fs from 'node:fs';
import path from 'node:path';
import { exitStatus, openGame, replaySummary, sleep, sourceDir, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

// Counts the audio contexts the page makes.
async function countContexts(page) {
  await page.evaluateOnNewDocument(() => {
    window.contextsMade = 0;
    const Real = window.AudioContext;
    window.AudioContext = function (options) { ++window.contextsMade; return new Real(options); };
  });
}

const loudest = (page) => page.evaluate(() => {
  let peak = 0;
  for (const block of drelkState.soundCapture) for (const v of block) peak = Math.max(peak, Math.abs(v));
  return { blocks: drelkState.soundCapture.length, peak };
});

test('bounce\'s hum: no sound before a gesture, Web Audio after the first click, the hum still playing', async () => {
  const page = await openGame(session, 'bounce', { query: '?capture-sound', before: countContexts });
  await sleep(500);
  assert.equal(await page.evaluate(() => drelkState.sound), 'silent');
  assert.equal(await page.evaluate(() => window.contextsMade), 0, 'no audio context before a gesture');
  assert.deepEqual(await loudest(page), { blocks: 0, peak: 0 });
  await page.mouse.click(400, 300);
  await page.waitForFunction(() => drelkState.sound === 'web audio');
  assert.equal(await page.evaluate(() => window.contextsMade), 1);
  await page.waitForFunction(() => drelkState.soundCapture.length >= 10, { timeout: 10000 });
  const heard = await loudest(page);
  assert.ok(heard.peak > 100, `the hum reaches Web Audio: ${JSON.stringify(heard)}`);
  assert.equal(page.lines.filter((l) => l.startsWith('drelk: sound:')).length, 2, page.lines.join('\n'));
  assert.ok(page.lines.includes('drelk: sound: Web Audio at 44100 Hz'), page.lines.join('\n'));
  await page.close();
});

// A replay with its sound paced by the replayed clock: the blocks the page
// hands to Web Audio are the headless mixer's for the same session (their
// checksum is kept beside it, session.sound.sum, which the desktop's
// paced_sound_test checks too).
test('bounce\'s session with paced sound: Web Audio gets the desktop mixer\'s samples', async () => {
  const folder = path.join(sourceDir, 'examples', 'bounce');
  const [, frames, checksum] = /frames=(\d+) checksum=(0x[0-9a-f]{8})/.exec(
    fs.readFileSync(path.join(folder, 'session.sound.sum'), 'utf8'));
  const [, videoFrames, videoChecksum] = /frames=(\d+) checksum=(0x[0-9a-f]{8})/.exec(
    fs.readFileSync(path.join(folder, 'session.sum'), 'utf8'));
  const page = await openGame(session, 'bounce', { query: '?replay=session.drr&sound=paced&capture-sound' });
  await page.mouse.click(400, 300);
  await page.waitForFunction(() => drelkState.sound === 'web audio');
  assert.equal(await exitStatus(page, 120000), 0, page.lines.join('\n'));
  assert.deepEqual(replaySummary(page.lines), { frames: Number(videoFrames), checksum: videoChecksum },
    page.lines.join('\n'));
  assert.deepEqual(await page.evaluate(() => drelkState.pacedSound), { frames: Number(frames), checksum });
  const heard = await loudest(page);
  assert.ok(heard.blocks > 0 && heard.peak > 100, `the paced blocks reach Web Audio: ${JSON.stringify(heard)}`);
  await page.close();
});
