// Recording in the page: ?record=FILE records the run and offers the
// recording as a download when the game ends; that file, put back into a
// page, replays to the recording's end.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { downloaded, exitStatus, holdKey, openGame, replaySummary, sleep, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

test('bounce recorded in the page with keys and the mouse downloads a recording that replays to its end', async () => {
  const page = await openGame(session, 'bounce', { query: '?record=web.drr' });
  await page.mouse.move(300, 500);
  await holdKey(page, 'ArrowLeft', 300);
  await page.mouse.move(500, 500, { steps: 5 });
  await holdKey(page, 'ArrowRight', 300);
  await sleep(200);
  await holdKey(page, 'Escape');
  assert.equal(await exitStatus(page), 0, page.lines.join('\n'));
  const recording = await downloaded(page, 'web.drr');
  assert.equal(recording.subarray(0, 8).toString('latin1'), 'DRELKREC');
  await page.close();

  // The file put into the next page's file system before the game starts.
  const replay = await openGame(session, 'bounce', {
    query: '?replay=web.drr',
    before: (p) => p.evaluateOnNewDocument((bytes) => {
      window.Module = { preRun: [() => FS.writeFile('/web.drr', Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)))] };
    }, recording.toString('base64')),
  });
  assert.equal(await exitStatus(replay, 60000), 0, replay.lines.join('\n'));
  const summary = replaySummary(replay.lines);
  assert.ok(summary && summary.frames > 10, replay.lines.join('\n'));
  await replay.close();
});
