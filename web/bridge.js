// The web build's JavaScript side, linked into hewn.js (--js-library): Web Audio, the frame
// wait of the window loop, and the console trace.
mergeInto(LibraryManager.library, {
  // The window loop's wait between frames: the wasm stack is put aside (asyncify) until the
  // browser's next animation frame; the page's frame hook (given the game time) keeps the
  // preferences in storage.
  hewn_web_wait_frame__deps: ['$Asyncify'],
  hewn_web_wait_frame: function (gameTime) {
    return Asyncify.handleSleep(function (wakeUp) {
      var next = typeof requestAnimationFrame !== 'undefined' ? requestAnimationFrame
        : function (f) { setTimeout(f, 16); };
      next(function () {
        if (Module['onFrame']) Module['onFrame'](gameTime);
        wakeUp();
      });
    });
  },

  hewn_web_audio_open: function (device) {
    var Ctx = typeof AudioContext !== 'undefined' ? AudioContext
      : (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
    if (!Ctx) return 0;
    var ctx = new Ctx();
    var frames = 1024;
    var node = ctx.createScriptProcessor(frames, 0, 1);
    node.onaudioprocess = function (e) {
      var ptr = Module['_hewn_web_audio_pull'](device, frames) >> 2;
      e.outputBuffer.getChannelData(0).set(HEAPF32.subarray(ptr, ptr + frames));
    };
    node.connect(ctx.destination);
    // Browsers start audio only after a gesture: the first touch or click resumes it.
    var resume = function () { if (ctx.state !== 'running') ctx.resume(); };
    ['touchstart', 'mousedown', 'keydown'].forEach(function (t) {
      window.addEventListener(t, resume, { capture: true });
    });
    Module.hewnAudio = { close: function () { node.disconnect(); ctx.close(); } };
    return ctx.sampleRate;
  },
});
