#!/usr/bin/env python3
"""Makes the build folder an installable page: content-named copies of the game's files, the
page told their names and sizes, the app manifest, its icons and the offline service worker.
   python3 web/package.py BUILD_DIR"""
import hashlib
import json
import math
import os
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# What the page downloads; each is copied under a name holding its content's hash, so that a
# cache can never pair the script of one build with the wasm of another.
GAME_FILES = ['hewn.js', 'hewn.wasm', 'hewn.data', 'recast/core.js', 'recast/wasm.js']
THEME = '#0a0d14'


def content_name(build, name):
    data = open(os.path.join(build, name), 'rb').read()
    digest = hashlib.sha256(data).hexdigest()[:12]
    stem, ext = os.path.splitext(name)
    named = f'{stem}.{digest}{ext}'
    folder = os.path.dirname(os.path.join(build, name))
    for old in os.listdir(folder):  # an earlier build's copies
        parts = old.split('.')
        if (old != os.path.basename(named) and len(parts) == 3 and parts[0] == os.path.basename(stem)
                and '.' + parts[2] == ext and len(parts[1]) == 12):
            os.remove(os.path.join(folder, old))
    shutil.copyfile(os.path.join(build, name), os.path.join(build, named))
    return named, len(data)


def png(size, pixel):
    """An RGB PNG of size x size from pixel(x, y) -> (r, g, b)."""
    rows = b''.join(b'\0' + bytes(c for x in range(size) for c in pixel(x, y)) for y in range(size))

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def icon_pixel(size):
    """A log's cut end, its rings and bark, on the page's colour; inside the middle 80 %, so
    the same picture serves as a maskable icon."""
    bg, bark, wood, ring = (10, 13, 20), (110, 66, 30), (224, 160, 64), (176, 112, 40)

    def pixel(x, y):
        dx, dy = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
        r = math.hypot(dx, dy) / 0.34
        if r > 1:
            return bg
        if r > 0.86:
            return bark
        return ring if 0.5 < (r * 4) % 1 < 0.68 and r > 0.15 else wood
    return pixel


def main(build):
    names, sizes = {}, {}
    for f in GAME_FILES:
        names[f], sizes[f] = content_name(build, f)
    icons = {}
    for size in (32, 192, 512):
        name = f'icon-{size}.png'
        with open(os.path.join(build, name), 'wb') as out:
            out.write(png(size, icon_pixel(size)))
        icons[size] = name
    manifest = {
        'name': 'Hewn', 'short_name': 'Hewn', 'start_url': './index.html', 'scope': './',
        'display': 'standalone', 'orientation': 'portrait', 'theme_color': THEME,
        'background_color': THEME,
        'icons': [{'src': icons[192], 'sizes': '192x192', 'type': 'image/png', 'purpose': 'any'},
                  {'src': icons[512], 'sizes': '512x512', 'type': 'image/png', 'purpose': 'any'},
                  {'src': icons[512], 'sizes': '512x512', 'type': 'image/png', 'purpose': 'maskable'}],
    }
    with open(os.path.join(build, 'manifest.webmanifest'), 'w') as out:
        json.dump(manifest, out, indent=2)
    files = {'hewn.js': sizes['hewn.js'], 'hewn.wasm': sizes['hewn.wasm'],
             'hewn.data': sizes['hewn.data'],
             'recast': sizes['recast/core.js'] + sizes['recast/wasm.js']}
    page = open(os.path.join(HERE, 'index.html')).read()
    page = page.replace('{/*hewn-files*/}', json.dumps(files))
    page = page.replace('{/*hewn-names*/}', json.dumps(names))
    with open(os.path.join(HERE, '..', 'assets', 'lang', 'web.json'), encoding='utf-8') as f:
        page = page.replace('{/*hewn-web-texts*/}', json.dumps(json.load(f)['texts']))
    with open(os.path.join(build, 'index.html'), 'w') as out:
        out.write(page)
    # The worker's list of what one start needs; its version is the page's and every file's.
    cached = ['index.html', 'manifest.webmanifest'] + list(icons.values()) + list(names.values())
    version = hashlib.sha256(page.encode() + json.dumps(cached).encode()).hexdigest()[:12]
    worker = open(os.path.join(HERE, 'sw.js')).read()
    worker = worker.replace("'/*hewn-version*/'", json.dumps(version))
    worker = worker.replace('[/*hewn-cached*/]', json.dumps(cached))
    with open(os.path.join(build, 'sw.js'), 'w') as out:
        out.write(worker)


if __name__ == '__main__':
    main(sys.argv[1])
