// The page around the app: the canvas, the progress bar while the pack and
// the fonts load, the browser's back action as the app's back key, audio
// unlocked by the first tap, and what a test reads (Module.vtFirstFrameMs,
// Module.vtAudibleSamples(), Module.vtProbe(path), Module.vtDataChanges and
// Module.vtDataKept).
(function () {
  var bar = document.getElementById("progress-bar");
  var status = document.getElementById("status");
  var canvas = document.getElementById("canvas");
  var pageStart = performance.now();

  function unlockAudio() {
    var sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
  }
  ["pointerdown", "touchstart", "keydown", "mousedown"].forEach(function (type) {
    window.addEventListener(type, unlockAudio, {capture: true, passive: true});
  });

  // One history entry of our own: the browser's back action leaves it, the
  // app hears its back key, and the entry is put back so the next back does the same.
  history.pushState({vt: true}, "");
  window.addEventListener("popstate", function () {
    Module.vtBackPresses = (Module.vtBackPresses | 0) + 1;
    history.pushState({vt: true}, "");
  });

  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  canvas.addEventListener("webglcontextlost", function (e) {
    e.preventDefault();
    status.textContent = "The drawing surface was lost; reload the page.";
  });

  window.Module = {
    canvas: canvas,
    vtOpened: [],
    setStatus: function (text) {
      // "Downloading data... (done/total)" while the pack and the fonts load.
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
    },
    monitorRunDependencies: function (left) {
      if (left === 0) bar.style.width = "100%";
    },
    vtOnFirstFrame: function () {
      Module.vtFirstFrameMs = performance.now() - pageStart;
      document.getElementById("loading").style.display = "none";
      canvas.focus();
    },
    vtOnExit: function () {
      status.textContent = "The app has ended; reload the page to start it again.";
      document.getElementById("loading").style.display = "";
    },
    // ?trace in the address prints the app's effect lines to the console.
    arguments: /[?&]trace\b/.test(location.search) ? ["--trace"] : [],
    vtAudibleSamples: function () { return Module._vt_web_audible_samples(); },
    vtProbe: function (path) { return JSON.parse(Module.ccall("vt_web_probe", "string", ["string"], [path])); },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
  if (!window.crossOriginIsolated) {
    status.textContent =
      "This page needs to be served with the headers Cross-Origin-Opener-Policy: same-origin and " +
      "Cross-Origin-Embedder-Policy: require-corp.";
  }
  var script = document.createElement("script");
  script.src = "velmi-torvel.js";
  document.body.appendChild(script);
})();
