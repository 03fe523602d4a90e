// What the page tests share: the pages served from the web build, Debian's
// headless Chromium driven over the DevTools protocol (puppeteer-core, no
// browser of its own), and helpers that act as a player does.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteDir = process.env.DRELK_WEB_SITE || path.join(sourceDir, 'build/web/site');
const browserPath = process.env.DRELK_CHROMIUM || '/usr/bin/chromium-headless-shell';

export const sleep = (ms) => new Promise((wake) => setTimeout(wake, ms));

// One browser and one server for a test file; `close` ends both.
export async function start() {
  const server = await serve(siteDir);
  const browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: 'shell',
    args: ['--no-sandbox', '--window-size=800,600'],
  });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    base,
    browser,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// Opens a game's page (name.html with an optional query) in a new tab of
// width x height; resolves once it has shown its first frame. The page's
// console lines are kept in page.lines, its downloads land in page.downloads.
export async function openGame(session, name, { query = '', width = 800, height = 600, before } = {}) {
  const page = await session.browser.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('pageerror: ' + e.message));
  await page.setViewport({ width, height });
  page.downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'drelk-web-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: page.downloads });
  if (before) await before(page);
  await page.goto(session.base + name + '.html' + query);
  await page.waitForFunction(() => window.drelkState && (drelkState.frames > 0 || drelkState.box || drelkState.exit !== null),
                             { timeout: 30000 });
  return page;
}

// A key held long enough for a game that polls the key state each frame.
export async function holdKey(page, key, ms = 120) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
}

// The game's exit status, once it has ended.
export async function exitStatus(page, timeout = 30000) {
  await page.waitForFunction(() => drelkState.exit !== null, { timeout });
  return page.evaluate(() => drelkState.exit);
}

// The canvas as it stands: { width, height, data } (RGBA bytes).
export async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < d.length; i += 0x8000) text += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(text) };
  });
  return { width, height, data: Buffer.from(data, 'base64') };
}

// The pixels of rows [y0, y1) that differ from the background colour of the
// first pixel: a cheap "something is drawn there".
export function inkIn(image, y0, y1, x0 = 0, x1 = image.width) {
  const d = image.data;
  const bg = d.readUInt32LE(0);
  let ink = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) if (d.readUInt32LE(4 * (y * image.width + x)) !== bg) ++ink;
  return ink;
}

// A download of `name` once it is complete.
export async function downloaded(page, name, timeout = 10000) {
  const file = path.join(page.downloads, name);
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) {
      const bytes = fs.readFileSync(file);
      if (bytes.length > 0) return bytes;
    }
    await sleep(50);
  }
  throw new Error(`no download of ${name} in ${page.downloads}`);
}

// A 24- or 32-bit bottom-up BMP as { width, height, rgb(x, y) }.
export function readBmp(bytes) {
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const height = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28);
  const rows = Math.abs(height);
  const pitch = Math.ceil((width * bits) / 32) * 4;
  return {
    width, height: rows, bits,
    rgb(x, y) {
      const row = height > 0 ? rows - 1 - y : y;
      const at = offset + row * pitch + x * (bits / 8);
      return (bytes[at + 2] << 16) | (bytes[at + 1] << 8) | bytes[at];
    },
  };
}

// The replay's closing line on the page's console: frames and checksum.
export function replaySummary(lines) {
  for (const line of lines) {
    const m = /replay of (\S+): (\d+) frames, ended where the recording did; last frame checksum (0x[0-9a-f]{8})/.exec(line);
    if (m) return { frames: Number(m[2]), checksum: m[3] };
  }
  return null;
}
