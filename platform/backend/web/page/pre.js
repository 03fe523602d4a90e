// The page's side of the web backend (platform/backend/web/): placed before
// the program's own script by the link (--pre-js). It keeps what the page
// tells while the program runs (keys, the mouse, focus and visibility) and
// hands it over at the program's event pump; shows frames on the canvas;
// yields the program's loop to the browser; draws the fatal box; runs the
// sound in two steps (silent, then Web Audio from the first gesture); reads
// the gamepads; offers files the program writes (screenshots, recordings)
// as downloads; and turns the page address's query into the program's
// environment (replay=FILE and record=FILE: DRELK_REPLAY and DRELK_RECORD).
// The page's state for its user and its tests is window.drelkState.

var drelkState = { frames: 0, putMs: 0, firstFrameMs: 0, exit: null, downloads: [], sound: 'none', box: null, lines: [] };
window.drelkState = drelkState;

Module.canvas = document.getElementById('screen');
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { drelkState.lines.push(text); console.error(text); };

Module.drelk = (function () {
  var canvas = Module.canvas;
  var context = canvas.getContext('2d', { alpha: false });
  var events = [];
  var image = null;
  var active = true;

  // Where the picture lands in the window: as large as fits, the aspect
  // kept, centred (the page's CSS centres it); scaled by whole screen pixels
  // of the picture's cells, nearest pixel.
  function fit() {
    var w = canvas.width, h = canvas.height;
    if (!w || !h) return;
    var scale = Math.min(window.innerWidth / w, window.innerHeight / h);
    canvas.style.width = Math.floor(w * scale) + 'px';
    canvas.style.height = Math.floor(h * scale) + 'px';
  }
  window.addEventListener('resize', fit);

  // A pointer place in display pixels: the pixel shown under it, clamped
  // onto the picture when the pointer is on a bar.
  function displayPoint(e) {
    var r = canvas.getBoundingClientRect();
    var w = canvas.width, h = canvas.height;
    var x = r.width > 0 ? Math.floor((e.clientX - r.left) * w / r.width) : 0;
    var y = r.height > 0 ? Math.floor((e.clientY - r.top) * h / r.height) : 0;
    return [Math.max(0, Math.min(w - 1, x)), Math.max(0, Math.min(h - 1, y))];
  }

  function push(kind, a, b, c, d, code) {
    events.push({ kind: kind, a: a | 0, b: b | 0, c: c | 0, d: d | 0, code: code || '' });
  }

  var running = true;
  function onKey(e, down) {
    if (!running || drelkState.box) return;
    // The game has every key: F3 is not the browser's search, F12 not its
    // tools, Backspace not "back".
    e.preventDefault();
    push(down ? 1 : 2, down && e.repeat ? 1 : 0, 0, 0, 0, e.code);
    if (down && !e.ctrlKey && !e.metaKey && e.key && [...e.key].length === 1)
      push(3, e.key.codePointAt(0));
  }
  window.addEventListener('keydown', function (e) { onKey(e, true); });
  window.addEventListener('keyup', function (e) { onKey(e, false); });
  window.addEventListener('mousemove', function (e) {
    if (!running) return;
    var p = displayPoint(e);
    push(4, p[0], p[1]);
  });
  function onButton(e, down) {
    if (!running || drelkState.box || (e.button !== 0 && e.button !== 2)) return;
    if (e.target !== canvas && down) return;  // the page's own controls
    var p = displayPoint(e);
    push(4, p[0], p[1]);
    push(5, p[0], p[1], e.button === 0 ? 0 : 1, down ? 1 : 0);
  }
  window.addEventListener('mousedown', function (e) { onButton(e, true); });
  window.addEventListener('mouseup', function (e) { onButton(e, false); });
  window.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  function activation() {
    var now = document.visibilityState === 'visible' && hasFocus;
    if (now === active) return;
    active = now;
    push(now ? 7 : 6);
  }
  var hasFocus = true;
  window.addEventListener('blur', function () { hasFocus = false; activation(); });
  window.addEventListener('focus', function () { hasFocus = true; activation(); });
  document.addEventListener('visibilitychange', activation);

  // The loop's yield: a message to ourselves, which the browser answers as
  // soon as it has done its own work (events, painting), without the 4 ms
  // that nested timers wait.
  var channel = new MessageChannel();
  var woken = [];
  channel.port1.onmessage = function () { var wake = woken.shift(); if (wake) wake(); };

  // Sound.
  var audio = { driver: 0, rate: 44100, block: 512, timer: 0, pulled: 0, start: 0, context: null, node: null };
  var gestured = false;
  var capture = new URLSearchParams(location.search).has('capture-sound') ? [] : null;
  drelkState.soundCapture = capture;
  // Paced (?sound=paced, with a replay): the program hands over the blocks
  // it pulled at the replayed clock's readings; they queue here and the
  // processor plays them once Web Audio runs.
  var paced = new URLSearchParams(location.search).get('sound') === 'paced';
  var queue = [], queued = 0;
  drelkState.pacedSound = paced ? { frames: 0, checksum: null } : null;
  function silentTick() {
    if (!audio.driver) return;
    var due = Math.floor((performance.now() - audio.start) * audio.rate / 1000);
    while (audio.pulled + audio.block <= due && audio.driver) {
      Module._drelk_web_audio_pull(audio.driver, audio.block);
      audio.pulled += audio.block;
    }
  }
  function startSilent() {
    audio.start = performance.now();
    audio.pulled = 0;
    if (!paced) audio.timer = setInterval(silentTick, 10);
    drelkState.sound = 'silent';
    console.log('drelk: sound: silent until the page\'s first click or key');
  }
  function startWebAudio() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !audio.driver || audio.context) return;
    var ctx;
    try { ctx = new Context({ sampleRate: audio.rate, latencyHint: 'interactive' }); } catch (e) { return; }
    var frames = 2048;
    var node = ctx.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function (e) {
      var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      var s;
      if (paced) {
        s = new Int16Array(2 * frames);
        for (var got = 0; got < 2 * frames && queue.length;) {
          var head = queue[0], take = Math.min(head.length, 2 * frames - got);
          s.set(head.subarray(0, take), got);
          got += take;
          queued -= take;
          if (take === head.length) queue.shift(); else queue[0] = head.subarray(take);
        }
      } else {
        var at = audio.driver ? Module._drelk_web_audio_pull(audio.driver, frames) : 0;
        if (!at) { left.fill(0); right.fill(0); return; }
        s = HEAP16.subarray(at >> 1, (at >> 1) + 2 * frames);
      }
      for (var i = 0; i < frames; ++i) {
        left[i] = s[2 * i] / 32768;
        right[i] = s[2 * i + 1] / 32768;
      }
      if (capture && capture.length < 8 * 1024 * 1024) capture.push(Array.from(s));
    };
    node.connect(ctx.destination);
    clearInterval(audio.timer);
    audio.timer = 0;
    audio.context = ctx;
    audio.node = node;
    ctx.resume();
    drelkState.sound = 'web audio';
    console.log('drelk: sound: Web Audio at ' + ctx.sampleRate + ' Hz');
  }
  function onGesture() {
    gestured = true;
    if (audio.driver) startWebAudio();
  }
  window.addEventListener('mousedown', onGesture, true);
  window.addEventListener('keydown', onGesture, true);

  // Gamepads: an instance id per attachment.
  var padIds = {};
  var nextPadId = 1;
  window.addEventListener('gamepaddisconnected', function (e) { delete padIds[e.gamepad.index]; });
  function pads() {
    var list = navigator.getGamepads ? navigator.getGamepads() : [];
    var out = [];
    for (var i = 0; i < list.length; ++i) {
      var pad = list[i];
      if (!pad || !pad.connected) { delete padIds[i]; continue; }
      if (!padIds[i] || padIds[i].name !== pad.id) padIds[i] = { id: nextPadId++, name: pad.id };
      out.push({ pad: pad, id: padIds[i].id });
    }
    return out;
  }

  // Files the program writes that its user wants: F12's screenshots and
  // recordings.
  function offer(path) {
    var name = path.split('/').pop();
    var bytes = FS.readFile(path);
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    drelkState.downloads.push({ name: name, bytes: bytes.length });
  }

  var pending = {};

  return {
    takeEvents: function (out, max) {
      var n = Math.min(max, events.length);
      for (var i = 0; i < n; ++i) {
        var e = events[i], at = (out >> 2) + 16 * i;
        HEAP32[at] = e.kind; HEAP32[at + 1] = e.a; HEAP32[at + 2] = e.b; HEAP32[at + 3] = e.c; HEAP32[at + 4] = e.d;
        HEAPU8.fill(0, out + 64 * i + 32, out + 64 * i + 64);
        stringToUTF8(e.code, out + 64 * i + 32, 32);
      }
      events.splice(0, n);
      return n;
    },
    setMode: function (w, h) {
      canvas.width = w;
      canvas.height = h;
      image = null;
      fit();
    },
    showFrame: function (at, w, h) {
      if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== at)
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, w * h * 4), w, h);
      var before = performance.now();
      context.putImageData(image, 0, 0);
      drelkState.putMs += performance.now() - before;
      if (drelkState.frames++ === 0) drelkState.firstFrameMs = performance.now();
    },
    showCursor: function (visible) { document.body.classList.toggle('no-cursor', !visible); },
    yieldToPage: function () {
      return new Promise(function (wake) { woken.push(wake); channel.port2.postMessage(0); });
    },
    messageBox: function (text, caption) {
      return new Promise(function (done) {
        var box = document.createElement('div');
        box.className = 'box';
        box.setAttribute('role', 'alertdialog');
        var title = document.createElement('div');
        title.className = 'box-caption';
        title.textContent = caption;
        var body = document.createElement('div');
        body.className = 'box-text';
        body.textContent = text;
        var ok = document.createElement('button');
        ok.className = 'box-ok';
        ok.textContent = 'OK';
        box.append(title, body, ok);
        document.body.appendChild(box);
        document.body.classList.remove('no-cursor');
        drelkState.box = { caption: caption, text: text };
        function close() {
          window.removeEventListener('keydown', key, true);
          box.remove();
          drelkState.box = null;
          done();
        }
        function key(e) {
          if (e.key === 'Enter' || e.key === 'Escape' || e.key === ' ') { e.preventDefault(); close(); }
        }
        ok.addEventListener('click', close);
        window.addEventListener('keydown', key, true);
        ok.focus();
      });
    },
    audioOpen: function (driver, rate, block) {
      audio.driver = driver;
      audio.rate = rate;
      audio.block = block;
      if (gestured) startWebAudio();
      else startSilent();
    },
    audioPaced: function (samples, frames, total, checksum) {
      drelkState.pacedSound = { frames: total, checksum: '0x' + (checksum >>> 0).toString(16).padStart(8, '0') };
      // Played once Web Audio runs; a replay paced faster than real time
      // keeps at most a minute queued.
      if (audio.context && queued < 120 * audio.rate) {
        queue.push(HEAP16.slice(samples >> 1, (samples >> 1) + 2 * frames));
        queued += 2 * frames;
      }
    },
    audioClose: function () {
      if (audio.timer) clearInterval(audio.timer);
      if (audio.node) audio.node.disconnect();
      if (audio.context) audio.context.close();
      audio.driver = 0; audio.timer = 0; audio.node = null; audio.context = null;
    },
    padsList: function (out, max, names, namesSize) {
      var list = pads(), n = Math.min(max, list.length), at = names;
      for (var i = 0; i < n; ++i) {
        var p = list[i].pad, bytes = lengthBytesUTF8(p.id);
        HEAP32[(out >> 2) + 4 * i] = list[i].id;
        HEAP32[(out >> 2) + 4 * i + 1] = p.axes.length;
        HEAP32[(out >> 2) + 4 * i + 2] = p.buttons.length;
        if (at + bytes + 1 > names + namesSize) bytes = 0;
        HEAP32[(out >> 2) + 4 * i + 3] = bytes;
        if (bytes) stringToUTF8(p.id, at, bytes + 1);
        at += bytes + 1;
      }
      return n;
    },
    padRead: function (id, axes, maxAxes, buttons) {
      var list = pads();
      for (var i = 0; i < list.length; ++i) {
        if (list[i].id !== id) continue;
        var p = list[i].pad, bits = 0;
        for (var a = 0; a < maxAxes; ++a)
          HEAP32[(axes >> 2) + a] = a < p.axes.length ? Math.max(-32768, Math.min(32767, Math.round(p.axes[a] * 32767))) : 0;
        for (var b = 0; b < Math.min(32, p.buttons.length); ++b)
          if (p.buttons[b].pressed) bits |= 1 << b;
        HEAPU32[buttons >> 2] = bits >>> 0;
        return 1;
      }
      return 0;
    },
    // A file rewritten while its key is held (F12 saves every frame) is
    // offered once, as it stands when the writing stops.
    offerSoon: function (path) {
      clearTimeout(pending[path]);
      pending[path] = setTimeout(function () { delete pending[path]; offer(path); }, 250);
    },
    waitMs: function (ms) { return new Promise(function (wake) { setTimeout(wake, ms); }); },
    ended: function (status) {
      running = false;
      drelkState.exit = status;
      document.body.classList.remove('no-cursor');
      document.body.classList.add('ended');
      console.log('drelk: the game ended with status ' + status);
    },
  };
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var query = new URLSearchParams(location.search);
  if (typeof ENV !== 'undefined') {
    if (query.get('replay')) ENV.DRELK_REPLAY = query.get('replay');
    if (query.get('record')) ENV.DRELK_RECORD = query.get('record');
    if (query.get('sound') === 'paced') ENV.DRELK_SOUND_PACED = '1';
  }
  // The program's main returns for good after its last yield, from inside
  // a resumption, where the runtime does not look for it: its status is
  // the game's exit status. (The audio pull, the only other way in, never
  // yields, so a finished resumption with nothing left to resume is main's.)
  var doRewind = Asyncify.doRewind;
  Asyncify.doRewind = function (data) {
    var result = doRewind(data);
    if (!Asyncify.currData && typeof result === 'number') Module.drelk.ended(result);
    return result;
  };
  // Files written and closed, or renamed into place: screenshots and
  // recordings are offered.
  var close = FS.close;
  FS.close = function (stream) {
    var path = stream.path, written = (stream.flags & 3) !== 0;
    var result = close.apply(this, arguments);
    if (written && path && /\.(bmp|drr)$/i.test(path)) Module.drelk.offerSoon(path);
    return result;
  };
  // The bitmap writer writes beside the file and renames it into place.
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var result = rename.apply(this, arguments);
    if (/\.(bmp|drr)$/i.test(to)) Module.drelk.offerSoon(to);
    return result;
  };
});
Module.onExit = function (status) { Module.drelk.ended(status); };
Module.onAbort = function () { Module.drelk.ended(-1); };
