// A game's page: starts the game's script where the browser runs
// WebAssembly, says so plainly where it does not, and offers full screen.
function drelkStart(script) {
  var button = document.getElementById('full-screen');
  button.addEventListener('click', function () {
    var canvas = document.getElementById('screen');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
    canvas.focus();
  });
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    document.getElementById('no-wasm').hidden = false;
    document.getElementById('screen').hidden = true;
    return;
  }
  var tag = document.createElement('script');
  tag.src = script;
  document.body.appendChild(tag);
}
