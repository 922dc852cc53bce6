#!/usr/bin/env python3
"""Compiles one object, then checks every include the compiler recorded against cmake/layers.txt.

Run as the compiler launcher: check_includes.py --root SRC --table T --standard S
[--probes DIR] -- compiler args... (a probe in DIR/game~world/ is a file of room game/world).
The compile gets -H, whose record says which file opened which header (in a unity unit, which
source); the depfile adds any header the record missed. A breach removes the
object and fails with the file, the header and the rule.
"""
import fnmatch
import os
import re
import subprocess
import sys

HEADER_LINE = re.compile(r"^(\.+) (\S.*)$")
GUARDS_NOTE = "Multiple include guards may be useful for:"


class Table:
    def __init__(self, path, root, probes=None):
        self.path = path
        self.root = root
        self.probes = probes
        self.rooms = []  # (folder, name), longest first
        self.packages = []  # (name, pattern)
        self.may = []  # (room pattern, [what])
        self.order = []
        self.exceptions = {}  # room -> set of header paths
        self.doors = []  # (header pattern, [room patterns])
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                words = line.split("#", 1)[0].split()
                if not words:
                    continue
                kind, args = words[0], words[1:]
                if kind == "room":
                    self.rooms += [(os.path.join(root, d), args[0]) for d in args[1:]]
                elif kind == "package":
                    self.packages += [(args[0], p) for p in args[1:]]
                elif kind == "may":
                    self.may.append((args[0], args[1:]))
                elif kind == "order":
                    self.order = args
                elif kind == "except":
                    self.exceptions.setdefault(args[0], set()).update(
                        os.path.join(root, h) for h in args[1:])
                elif kind == "door":
                    self.doors.append((os.path.join(root, args[0]), args[1:]))
                else:
                    sys.exit(f"{path}:{number}: unknown line kind '{kind}'")
        self.rooms.sort(key=lambda r: -len(r[0]))

    def room_of(self, path):
        for folder, name in self.rooms:
            if path.startswith(folder + os.sep):
                return name
        if self.probes and path.startswith(self.probes + os.sep):
            return os.path.relpath(path, self.probes).split(os.sep)[0].replace("~", "/")
        return None

    def package_of(self, path):
        base = os.path.basename(path)
        for name, pattern in self.packages:
            if pattern.endswith("/"):
                if os.sep + pattern in path:
                    return name
            elif base == pattern:
                return name
        return None

    @staticmethod
    def door_matches(pattern, header):
        p, h = pattern.split(os.sep), header.split(os.sep)
        return len(p) == len(h) and all(fnmatch.fnmatchcase(a, b) for a, b in zip(h, p))

    @staticmethod
    def matches(pattern, name):
        return name == pattern or (pattern.endswith("*") and name.startswith(pattern[:-1]))

    def allowed(self, room):
        out = []
        for who, what in self.may:
            if self.matches(who, room):
                out += what
        if room in self.order:
            out += self.order[: self.order.index(room)]
        return out

    def verdict(self, room, header, standard):
        """None when `room` may include `header`, else why not."""
        if header in standard:
            return None
        target = self.room_of(header)
        for pattern, rooms in self.doors:
            if self.door_matches(pattern, header):
                if target == room or any(self.matches(r, room) for r in rooms):
                    return None
                return f"only {', '.join(rooms)} may include it (a door of the host's)"
        what = target or self.package_of(header)
        if what is None:
            if header.startswith(self.root + os.sep) and not header.startswith(self.probes or "\0"):
                return "it lies in no room of the table"
            return "it belongs to no package of the table and is not the standard library's"
        if what == room:
            return None
        allowed = self.allowed(room)
        if any(self.matches(a, what) for a in allowed):
            return None
        if header in self.exceptions.get(room, ()):
            return None
        kind = "room" if target else "package"
        return (f"it is {kind} {what}; {room} may include "
                f"{', '.join(allowed + ['the standard library']) }")


# What the compiler opens for itself and lists with the includes (-H and the depfile): a
# sanitizer's ignore list from its own folder (clang's asan_ignorelist.txt). Headers have one of
# these extensions, or none.
HEADER_EXTENSIONS = {"", ".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tcc", ".def"}


def looks_included(path):
    return os.path.splitext(path)[1].lower() in HEADER_EXTENSIONS


def read_depfile(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\\\n", " ")
    return [os.path.normpath(os.path.abspath(d)) for d in text.split(":", 1)[-1].split()]


def split_args(argv):
    opts, rest = {}, argv
    while rest and rest[0] != "--":
        opts[rest[0].lstrip("-")] = rest[1]
        rest = rest[2:]
    return opts, rest[1:]


def arg_after(cmd, flag):
    for i, a in enumerate(cmd[:-1]):
        if a == flag:
            return cmd[i + 1]
    return None


def main():
    opts, cmd = split_args(sys.argv[1:])
    root = os.path.normpath(opts["root"])
    proc = subprocess.run(cmd + ["-H"], stderr=subprocess.PIPE, text=True, errors="replace")
    rest, edges, stack, in_note = [], [], [], False
    source = arg_after(cmd, "-c")
    source = os.path.normpath(os.path.abspath(source)) if source else None
    for line in proc.stderr.splitlines(keepends=True):
        m = HEADER_LINE.match(line.rstrip("\n"))
        if m:
            depth, path = len(m.group(1)), os.path.normpath(os.path.abspath(m.group(2)))
            del stack[depth - 1:]
            edges.append((stack[-1] if stack else source, path))
            stack.append(path)
            in_note = False
        elif line.startswith(GUARDS_NOTE):
            in_note = True
        elif in_note and os.path.exists(line.strip()):
            pass
        else:
            in_note = False
            rest.append(line)
    sys.stderr.write("".join(rest))
    if source is None:
        return proc.returncode
    # A compile that failed is still checked on what it opened: a header that is walled off
    # and also off the include path should say why it is not to be used, not only "not found".
    failed = proc.returncode != 0

    probes = opts.get("probes")
    table = Table(opts["table"], root, os.path.normpath(probes) if probes else None)
    standard = set(read_depfile(opts["standard"]))
    # The depfile names every header once; any the -H record missed counts as the source's own.
    seen = {child for _, child in edges}
    depfile = arg_after(cmd, "-MF")
    if depfile and os.path.exists(depfile) and not failed:
        for dep in read_depfile(depfile):
            if dep not in seen and dep != source and looks_included(dep):
                edges.append((source, dep))

    breaches = []
    for parent, child in edges:
        room = table.room_of(parent)
        if room is None:
            continue  # a library's own includes, or a unity unit opening its sources
        if not looks_included(child):
            continue  # a file the compiler reads for itself
        why = table.verdict(room, child, standard)
        if why:
            breaches.append(f"{os.path.relpath(parent, root) if parent.startswith(root) else parent}:"
                            f" includes {child}: {why} ({os.path.relpath(table.path, root)})")
    if not breaches:
        return proc.returncode
    for b in sorted(set(breaches)):
        sys.stderr.write(f"layer wall: {b}\n")
    for out in (arg_after(cmd, "-o"), depfile):
        if out and os.path.exists(out):
            os.remove(out)
    return proc.returncode or 1


if __name__ == "__main__":
    sys.exit(main())
