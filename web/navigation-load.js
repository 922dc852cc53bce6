// Loads the browser's Recast/Detour (@recast-navigation/core on @recast-navigation/wasm, copied
// into recast/ beside hewn.js as ES modules) before main runs: a run dependency holds main back until init()
// resolves. Linked into hewn.js as a --pre-js; web/navigation.js is what uses it.
(function () {
  // Both are ES modules: imported from this classic script, relative to hewn.js, in the page
  // and under Node alike. The wasm package's compat build carries its wasm inside, so nothing
  // is fetched by hand.
  // The page may name them by content (web/package.py).
  var names = Module['hewnNames'] || {};
  var named = function (f) { return './' + (names[f] || f); };
  var loading = Promise.all([import(named('recast/core.js')), import(named('recast/wasm.js'))])
    .then(function (mods) {
      var core = mods[0];
      return core.init(mods[1].default).then(function () { Module['hewnRecast'] = core; });
    })
    .catch(function (e) {
      // The game still runs, without a navigation mesh (the build says why on the log).
      (Module['printErr'] || console.warn)('hewn-web: error: the navigation library did not load: ' + e);
    });
  Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
    addRunDependency('hewn-recast');
    loading.then(function () { removeRunDependency('hewn-recast'); });
  }]);
})();
