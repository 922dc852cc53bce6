// The offline worker: one start's files cached on the first visit. Game files are named by
// their content, so they are taken from the cache as they are; the page is asked of the
// network first (a new build is found at the next start) and the cache serves it offline. A
// running match has every file it needs, so an update never reaches it.
var VERSION = '/*hewn-version*/';
var CACHED = [/*hewn-cached*/];
var CACHE = 'hewn-' + VERSION;

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(CACHED); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('hewn-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (req.method !== 'GET') return;
  if (req.mode === 'navigate') {
    e.respondWith(fetch(req).then(function (r) {
      var copy = r.clone();
      if (r.ok) caches.open(CACHE).then(function (c) { c.put('index.html', copy); });
      return r;
    }).catch(function () {
      return caches.match('index.html', { cacheName: CACHE });
    }));
    return;
  }
  e.respondWith(caches.match(req, { ignoreSearch: true }).then(function (hit) {
    return hit || fetch(req);
  }));
});
