// The web build's JavaScript side, linked into hewn.js (--js-library): Web Audio, the frame
// wait of the window loop, the GL context's rasteriser and lost names, the safe-area insets, and
// the console trace.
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
        // The page stops the game for good (it went on in another tab) by answering false.
        if (Module['onFrame'] && Module['onFrame'](gameTime) === false) return;
        wakeUp();
      });
    });
  },

  // A lost context's objects are gone with it: their names are dropped, so that deleting them
  // afterwards finds nothing rather than warning once for each.
  hewn_web_gl_forget__deps: ['$GL'],
  hewn_web_gl_forget: function () {
    ['buffers', 'programs', 'framebuffers', 'renderbuffers', 'textures', 'shaders', 'vaos',
      'queries', 'samplers', 'transformFeedbacks', 'syncs'].forEach(function (k) {
      if (GL[k]) GL[k].fill(null);
    });
  },

  // The rasteriser behind a context, which WebGL's own renderer string hides.
  hewn_web_gl_software__deps: ['$GL'],
  hewn_web_gl_software: function (handle) {
    var gl = GL.contexts[handle] && GL.contexts[handle].GLctx;
    var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    return /SwiftShader|llvmpipe|softpipe/i.test(name) ? 1 : 0;
  },

  // The screen's safe-area insets in CSS pixels (left, right, top, bottom), as the page's probe
  // element reads env(safe-area-inset-*): a notch, rounded corners, the home indicator.
  hewn_web_safe_insets: function (out) {
    var probe = typeof document !== 'undefined' && document.getElementById('safe');
    var style = probe ? getComputedStyle(probe) : null;
    ['paddingLeft', 'paddingRight', 'paddingTop', 'paddingBottom'].forEach(function (k, i) {
      var v = style ? parseFloat(style[k]) : 0;
      HEAPF32[(out >> 2) + i] = isFinite(v) && v > 0 ? v : 0;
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
    // Browsers start audio only from an event that grants activation: on a phone that is the
    // finger's lift (touchend, click), not its landing, so the first tap or drag starts sound.
    var hidden = function () { return typeof document !== 'undefined' && document.hidden; };
    var resume = function () { if (ctx.state !== 'running' && !hidden()) ctx.resume(); };
    var gestures = ['touchend', 'click', 'pointerup', 'mousedown', 'keydown'];
    gestures.forEach(function (t) { window.addEventListener(t, resume, { capture: true }); });
    // A hidden page is silent at once: the mixer's own pause waits for a frame that a hidden
    // page never gets. Back, the sound goes on (the game's pause panel holds the music).
    var onVisibility = function () {
      if (hidden()) { if (ctx.state === 'running') ctx.suspend(); }
      else if (navigator.userActivation ? navigator.userActivation.hasBeenActive : true) resume();
    };
    document.addEventListener('visibilitychange', onVisibility, { capture: true });
    Module.hewnAudio = {
      ctx: ctx,
      close: function () {
        gestures.forEach(function (t) { window.removeEventListener(t, resume, { capture: true }); });
        document.removeEventListener('visibilitychange', onVisibility, { capture: true });
        node.disconnect();
        ctx.close();
      },
    };
    return ctx.sampleRate;
  },
});
