// Under Node (scripts/web node), the files named on the command line are the host's, as on the
// desktop: the path given to --input, --prefs, --trace, --assets or --screenshot is resolved
// against the host's working directory and its folder is mounted at the same path. Nothing else of the host
// is visible, so a run reads and writes only what it was given; the packed assets stay at
// /assets. In a page this does nothing.
if (typeof process === 'object' && process.versions && process.versions.node) {
  (function () {
    var fs = require('fs');
    var path = require('path');
    var args = process.argv.slice(2);
    var folders = [];
    // scripts/web runs this from the build folder (the packed assets are read from there) and
    // says where the command was given.
    var from = process.env.HEWN_WEB_CWD || process.cwd();
    var takesPath = ['--input', '--prefs', '--trace', '--assets', '--screenshot'];
    for (var i = 1; i < args.length; ++i) {
      if (takesPath.indexOf(args[i - 1]) < 0) continue;
      var full = path.resolve(from, args[i]);
      if (full.indexOf('/dev/') === 0) continue;  // the run's own stdout and stderr
      var folder = fs.existsSync(full) && fs.statSync(full).isDirectory() ? full : path.dirname(full);
      if (!fs.existsSync(folder) || folder === '/') continue;
      args[i] = full;
      folders.push(folder);
    }
    // Outer folders first; a folder inside one already mounted is seen through it.
    folders.sort(function (x, y) { return x.length - y.length; });
    var mounted = [];
    folders.forEach(function (f) {
      if (mounted.some(function (m) { return f === m || f.indexOf(m + '/') === 0; })) return;
      mounted.push(f);
    });
    Module['arguments'] = args;
    Module['preRun'] = [].concat(Module['preRun'] || [], function () {
      mounted.forEach(function (f) {
        var at = '';
        f.split('/').filter(Boolean).forEach(function (part) {
          at += '/' + part;
          try { FS.mkdir(at); } catch (e) { /* already there */ }
        });
        FS.mount(NODEFS, { root: f }, f);
      });
    });
  })();
}
