// Determinism across platforms: the examples' sessions, recorded on the
// desktop, replayed in their pages end on the desktop's last-frame checksum.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { exitStatus, openGame, replaySummary, sourceDir, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

for (const game of ['bounce', 'board']) {
  test(`${game}'s desktop session replays in the page to the desktop's last frame`, async () => {
    const sum = fs.readFileSync(path.join(sourceDir, 'examples', game, 'session.sum'), 'utf8');
    const [, frames, checksum] = /frames=(\d+) checksum=(0x[0-9a-f]{8})/.exec(sum);
    const page = await openGame(session, game, { query: '?replay=session.drr' });
    assert.equal(await exitStatus(page, 120000), 0, page.lines.join('\n'));
    assert.deepEqual(replaySummary(page.lines), { frames: Number(frames), checksum }, page.lines.join('\n'));
    await page.close();
  });
}
