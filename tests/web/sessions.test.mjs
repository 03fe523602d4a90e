// Determinism across platforms: the examples' sessions, recorded on the
// desktop, replayed in their pages end on the desktop's last-frame checksum;
// one recorded in the page ends on the same checksum here and there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { exitStatus, openGame, replaySummary, sourceDir, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

// Each recording with its sum: the desktop's sessions, and one recorded in
// the page (whose sum the desktop's replay checks too, page_session_test).
const recordings = [
  ['bounce', 'session'], ['board', 'session'], ['bounce', 'page_session'],
];
for (const [game, name] of recordings) {
  test(`${game}'s ${name} replays in the page to the last frame of its sum`, async () => {
    const sum = fs.readFileSync(path.join(sourceDir, 'examples', game, name + '.sum'), 'utf8');
    const [, frames, checksum] = /frames=(\d+) checksum=(0x[0-9a-f]{8})/.exec(sum);
    const page = await openGame(session, game, { query: `?replay=${name}.drr` });
    assert.equal(await exitStatus(page, 120000), 0, page.lines.join('\n'));
    assert.deepEqual(replaySummary(page.lines), { frames: Number(frames), checksum }, page.lines.join('\n'));
    await page.close();
  });
}
