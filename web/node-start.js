// Under Node, hewn.js finds its wasm and packed assets beside itself whatever the working
// folder, and a missing one is a clear error with a failing exit code. Runs before anything
// else of hewn.js (an --extern-pre-js); in a page it does nothing.
var Module = typeof Module != 'undefined' ? Module : {};
if (typeof process === 'object' && process.versions && process.versions.node) {
  (function () {
    var fs = require('fs');
    var path = require('path');
    var read = function (name) {
      var file = path.join(__dirname, name);
      try {
        return fs.readFileSync(file);
      } catch (e) {
        process.stderr.write('hewn: cannot read ' + file + ' (' + e.code + '): build it with scripts/web build\n');
        process.exit(1);
      }
    };
    Module['locateFile'] = function (name) { return path.join(__dirname, name); };
    Module['wasmBinary'] = read('hewn.wasm');
    Module['getPreloadedPackage'] = function (name) {
      var b = read(path.basename(name));
      return b.buffer.slice(b.byteOffset, b.byteOffset + b.length);
    };
  })();
}
