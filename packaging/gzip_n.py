"""Compresses a file as `gzip -9n` does: no name, no time, the same bytes on every build."""
import gzip
import sys

src, out = sys.argv[1], sys.argv[2]
with open(src, "rb") as f, open(out, "wb") as raw:
    with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as z:
        z.write(f.read())
