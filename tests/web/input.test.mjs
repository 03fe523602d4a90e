// Real input from the protocol: the mouse through the letterbox, typed
// characters as Windows-1251, and a gamepad the test puts into the page.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { canvasPixels, holdKey, openGame, sleep, start } from './lib.mjs';

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

const pressLines = (page) => page.lines.filter((l) => /^(left|right) press /.test(l));

test('clicks land on the display pixel under the pointer, through the bars of a wider window', async () => {
  // 1200 x 600: the 800 x 600 picture is shown 800 wide with 200-pixel bars
  // each side; 1600 x 900 scales it to 1200 x 900 (1.5 a pixel).
  const cases = [
    { width: 1200, height: 600, client: [600, 300], display: [400, 300], button: 'left' },
    { width: 1200, height: 600, client: [201, 10], display: [1, 10], button: 'right' },
    { width: 1600, height: 900, client: [200 + 1.5 * 640, 1.5 * 120], display: [640, 120], button: 'left' },
  ];
  for (const c of cases) {
    const page = await openGame(session, 'pointer', { width: c.width, height: c.height });
    await page.mouse.move(...c.client);
    await page.mouse.down({ button: c.button });
    await sleep(80);
    await page.mouse.up({ button: c.button });
    await page.waitForFunction(() => drelkState.frames > 0);
    await sleep(200);
    assert.deepEqual(pressLines(page), [`${c.button} press ${c.display[0]} ${c.display[1]}`],
                     `${JSON.stringify(c)}\n${page.lines.join('\n')}`);
    await page.close();
  }
});

test('typed characters arrive as Windows-1251 codes, Cyrillic included', async () => {
  const page = await openGame(session, 'pointer');
  // As a Cyrillic layout types them: the key's position (code) and the
  // letter it makes (key), in keydown events of the page.
  const cdp = await page.createCDPSession();
  const type = async (code, key, vk) => {
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', code, key, text: key, windowsVirtualKeyCode: vk });
    await sleep(60);
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key, windowsVirtualKeyCode: vk });
  };
  await type('KeyA', 'A', 65);
  await type('KeyZ', 'я', 90);
  await holdKey(page, 'Backspace');
  await sleep(200);
  const codes = page.lines.filter((l) => l.startsWith('char ')).map((l) => l.split(' ')[1]);
  assert.deepEqual(codes, ['0x41', '0xFF', '0x08']);
  await page.close();
});

// A gamepad of the test's own, listed by navigator.getGamepads().
async function withPad(page) {
  await page.evaluateOnNewDocument(() => {
    const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                  axes: [0, 0, 0, 0], buttons: Array.from({ length: 16 }, () => ({ pressed: false, value: 0 })) };
    window.testPad = pad;
    navigator.getGamepads = () => [pad, null, null, null];
  });
}

// The centre of the joystick cross: the pixels of its colour (`rgb`, the
// centred cross's middle pixel) below the title.
function crossAt(image, rgb) {
  let sx = 0, sy = 0, n = 0;
  for (let y = 35; y < image.height; ++y)
    for (let x = 0; x < image.width; ++x) {
      const at = 4 * (y * image.width + x);
      if (image.data[at] === rgb[0] && image.data[at + 1] === rgb[1] && image.data[at + 2] === rgb[2]) { sx += x; sy += y; ++n; }
    }
  return n ? [Math.round(sx / n), Math.round(sy / n)] : null;
}

const pixel = (image, x, y) => Array.from(image.data.subarray(4 * (y * image.width + x), 4 * (y * image.width + x) + 3));

test('a gamepad moves the pointer example\'s joystick cross with its axes', async () => {
  const page = await openGame(session, 'pointer', { before: withPad });
  await sleep(300);
  const first = await canvasPixels(page);
  const yellow = pixel(first, 400, 300);
  assert.ok(yellow[0] > 200 && yellow[1] > 200 && yellow[2] < 80, `a yellow cross in the middle: ${yellow}`);
  const centre = crossAt(first, yellow);
  assert.deepEqual(centre, [400, 300]);
  await page.evaluate(() => { testPad.axes[0] = 0.3; testPad.axes[1] = -0.3; });
  await sleep(300);
  const moved = crossAt(await canvasPixels(page), yellow);
  assert.ok(moved[0] > centre[0] + 10 && moved[1] < centre[1] - 10, `${centre} -> ${moved}`);
  await page.evaluate(() => { testPad.axes[0] = -0.3; testPad.axes[1] = 0.3; });
  await sleep(300);
  const back = crossAt(await canvasPixels(page), yellow);
  assert.ok(back[0] < centre[0] - 10 && back[1] > centre[1] + 10, `${centre} -> ${back}`);
  await page.close();
});

test('without a gamepad the pointer example draws no cross', async () => {
  const page = await openGame(session, 'pointer');
  await sleep(300);
  const image = await canvasPixels(page);
  assert.deepEqual(pixel(image, 400, 300), pixel(image, 400, 250), 'the middle is background');
  await page.close();
});
