#!/usr/bin/env python3
"""Writes Hewn's content under assets/: the game scene, object templates and the twelve levels.

The files are committed; run this again after changing a layout or a tuning value here:
    python3 scripts/gen_content.py
The game never runs this script; `hewn validate` checks what it writes.
"""
import json
import math
import re
import os
import sys
import random

import gen_lang

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# Characters' colours: a set made for colour vision deficiency (Paul Tol's "bright" scheme with
# the player's own blue), so that they stay apart under protanopia, deuteranopia and tritanopia
# as well; each also wears its own hat (HATS), so none is told apart by colour alone.
COLOURS = {
    "blue": [0.20, 0.45, 0.95, 1], "red": [0.933, 0.4, 0.467, 1], "yellow": [0.8, 0.733, 0.267, 1],
    "green": [0.133, 0.533, 0.2, 1], "cyan": [0.4, 0.8, 0.933, 1], "purple": [0.667, 0.2, 0.467, 1],
}
RIVAL_COLOURS = ["red", "yellow", "green", "cyan", "purple"]
MATERIAL_OF = {c: "materials/" + c.capitalize() for c in COLOURS}
# Each colour's hat (Figure.hat) and the mark its scoreboard row and house sign carry.
HATS = {"blue": "cap", "red": "cone", "yellow": "straw", "green": "tophat", "cyan": "bobble",
        "purple": "horns"}

LAYER_CHARACTER = 2   # ignored by the default ray mask: the ground probe never sees a body
LAYER_STAIRS = 10
LAYER_FADE = 11       # walls and roofs the follow camera fades
LAYER_TREE_BLOCK = 12  # a tree's log blocks; they never meet the tree's own colliders below
LAYER_TREE = 13        # a tree's trigger and its outer collider
ALL_LAYERS = -1

PLAYER_HOUSE = (0.0, -9.0)
PLAYER_START = (0.0, -4.5)


def ref(i):
    return {"ref": i}


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, oid=None, layer=None,
        active=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale)
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(m, mat, shadows=True):
    return {"type": "MeshRenderer", "mesh": m, "materials": [mat], "castShadows": shadows}


def box(size, center=(0, 0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": list(size), "center": list(center)}
    if trigger:
        c["isTrigger"] = True
    return c


# ---------------------------------------------------------------- templates

def log_template():
    # One log: solid for the physics, a pickup trigger that characters touch.
    return {"object": obj("Log", comps=[
        {"type": "Rigidbody", "mass": 0.3},
        box((0.5, 0.2, 0.2)),
        {"type": "SphereCollider", "radius": 1.8, "isTrigger": True},
        {"type": "Log"},
    ], children=[obj("Model", rot=(0, 90, 0), scale=(0.5, 0.5, 0.5),
                     comps=[mesh("models/Log", "materials/Baked")])])}


def cutlog_template():
    # What one strike releases: two logs, beside the trunk so they land on the ground around it.
    return {"object": obj("Cutlog", children=[
        {"template": "templates/Log", "name": "Log", "position": [-0.9, 0.2, 0.4]},
        {"template": "templates/Log", "name": "Log", "position": [0.9, 0.45, -0.4]},
    ])}


def tree_template(blocks, crown_scale, block_scale):
    """A stack of blocks that settle under physics; the crown rides on the top block."""
    h = 0.6 * block_scale
    children = []
    tree_ids = []
    for i in range(blocks):
        bid = "b%d" % i
        tree_ids.append(ref(bid))
        piece_children = [obj("Model", pos=(0, -2.82, 0), scale=(block_scale, block_scale * 1.2, block_scale),
                              comps=[mesh("models/TreeBlock", "materials/Baked")])]
        if i == blocks - 1:
            # A see-through volume on the fade layer: the follow camera fades a crown in the way.
            piece_children.append(obj("Crown", oid="crown", pos=(0, -1.85, 0),
                                      scale=(crown_scale, crown_scale, crown_scale), layer=LAYER_FADE,
                                      comps=[mesh("models/Crown", "materials/Baked"),
                                             {"type": "SphereCollider", "radius": 0.85, "center": [0, 0.6, 0],
                                              "isTrigger": True}]))
        # Dynamic from the start: when a block is cut, the ones above drop onto what remains.
        piece = obj("Piece%d" % i, pos=(0, 2.82, 0), layer=LAYER_TREE_BLOCK, comps=[
            {"type": "Rigidbody", "mass": 2, "constraints": 122},
            box((0.7 * block_scale, h, 0.7 * block_scale), center=(0, -2.82, 0)),
        ], children=piece_children)
        # Blocks are listed bottom first: hits take the lowest and the rest settle.
        children.append(obj("Block%d" % i, oid=bid, pos=(0, h / 2 + i * h, 0), children=[piece]))
    trunk = obj("Trunk", oid="trunk", comps=[
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "constraints": 126}],
        children=children)
    orb = obj("Orb", pos=(0, 1.0, 0), layer=LAYER_TREE, comps=[
        # Wide enough to reach from where the navigation mesh lets a rival stand.
        box((2.6, 2.0, 2.6), trigger=True),
        {"type": "Attackorb", "tree": list(reversed(tree_ids))[::-1], "parent": ref("trunk"),
         "top": ref("crown"), "externalcollider": ref("outer"), "chips": ref("chips")},
    ])
    chips = obj("Chips", oid="chips", pos=(0, 0.7, 0), comps=[{"type": "ParticleEffect", "kind": "chips"}])
    # Keeps characters off the trunk; it stands inside the blocks, so it must not shove them.
    outer = obj("Outer", oid="outer", pos=(0, 1.0, 0), layer=LAYER_TREE, comps=[box((0.6, 2.0, 0.6))])
    stump = obj("Stump", comps=[mesh("models/Stump", "materials/Baked")], scale=(block_scale, 1, block_scale))
    return {"object": obj("Tree", children=[orb, trunk, outer, stump, chips])}


def coin_template():
    # A UI coin that flies between the counter and the cards or the reward label.
    return {"object": obj("Coin", comps=[
        {"type": "RectTransform", "sizeDelta": [80, 80]},
        {"type": "Image", "sprite": "coin", "color": [1, 0.85, 0.25, 1], "raycastTarget": False},
    ])}


def character_parts():
    # The stack grows upward along the anchor's X, rows of ten step back along its Z.
    # Unstick: a trigger a little wider than the body, so it meets a stuck zone the body presses
    # on. Its own kinematic body keeps its contacts to itself: the character's trigger callbacks
    # (trees, logs, the house) count once a step.
    unstick = obj("Unstick", layer=LAYER_CHARACTER, comps=[
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "CapsuleCollider", "radius": 0.5, "height": 1.8, "center": [0, 0.9, 0], "isTrigger": True},
        {"type": "playerstuck"},
    ])
    hit = obj("Hit", oid="hitfx", pos=(0, 1.9, 0), comps=[{"type": "ParticleEffect", "kind": "hit"}])
    return [obj("LogAnchor", oid="anchor", pos=(0, 0.75, -0.42), rot=(0, 0, 90)), unstick, hit]


def character_look(colour):
    """Figure, animator and the strike relay live on the character's own object."""
    return [
        {"type": "Figure", "color": COLOURS[colour], "hat": HATS[colour]},
        {"type": "Animator", "controller": "animators/Character"},
        {"type": "Checknoofhit", "_player": ref("self")},
    ]


def character_shared(colour, house_ref, haptic=False):
    # Only the player's strikes, knocks and deliveries pulse: a rival's would buzz for nothing.
    return {
        "loginitpoint": ref("anchor"), "yvalue": 0.2, "zvalue": -0.22, "cutlog": "templates/Cutlog",
        "textcolor": COLOURS[colour], "ishaptic": haptic, "_col": MATERIAL_OF[colour],
        "_timetobuild": 0.3, "_newhouse": house_ref, "isfall": True, "hitfx": ref("hitfx"),
    }


def rival_template():
    parts = character_parts()
    comps = character_look("red") + [
        {"type": "Rigidbody", "mass": 1, "constraints": 112},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0], "friction": 0},
        {"type": "NavMeshAgent", "speed": 4.2, "acceleration": 20, "angularSpeed": 540,
         "stoppingDistance": 0.6, "radius": 0.4, "height": 1.8},
        dict({"type": "AiPlayer", "id": "self", "anim": ref("rival"), "threshhold": 1.6,
              "floorthreshhold": 2.5}, **character_shared("red", None)),
        {"type": "StepClimber"},
    ]
    del comps[6]["_newhouse"]
    return {"object": obj("Rival", oid="rival", layer=LAYER_CHARACTER, comps=comps, children=parts)}


def house_plan(n, width):
    """A cottage of exactly n tiles in build order: floor, walls with a door and windows, corners,
    a pitched roof, eaves last. Each tile is (kind, position, euler rotation, size).

    The house keeps its footprint; more tiles make smaller ones. The floor takes up what the walls
    and roof leave, so every tile count gives a whole house."""
    best = None
    for w in range(6, 16):
        for d in range(max(4, round(w * 0.6)), round(w * 0.85) + 1):
            for h in range(max(4, round(w * 0.45)), round(w * 0.7) + 1):
                floor = n - len(house_shell(w, d, h, width))
                if floor < w * d * 0.5 or floor > w * d * 3:
                    continue
                score = abs(math.log(floor / (w * d))) + abs(d / w - 0.72) + abs(h / w - 0.55)
                if best is None or score < best[0]:
                    best = (score, w, d, h)
    if best is None:
        sys.exit("no cottage fits %d tiles" % n)
    _, w, d, h = best
    shell = house_shell(w, d, h, width)
    return house_floor(n - len(shell), w, d, width) + shell


def house_dims(w, d, h, width):
    u = (width - 0.5) / (w + 2)  # along a wall; corners are a tile each
    hu = 2.1 / h                 # a wall course
    return u, hu


def house_floor(count, w, d, width):
    """Floorboards over the inside, then a doorstep: the grid nearest the inside's shape."""
    u, _ = house_dims(w, d, 1, width)
    ix, iz = w * u, d * u
    best = None
    for step in range(0, 4):
        boards = count - step
        for fx in range(1, boards + 1):
            if boards % fx:
                continue
            fz = boards // fx
            err = abs(math.log((ix / fx) / (iz / fz)))
            if best is None or err < best[0]:
                best = (err, fx, fz, step)
    _, fx, fz, step = best
    out = []
    sx, sz = ix / fx, iz / fz
    for r in range(fz):
        for c in range(fx):
            out.append(("floor", (-ix / 2 + (c + 0.5) * sx, 0.05, iz / 2 - (r + 0.5) * sz), (0, 0, 0),
                        (sx, 0.1, sz)))
    dz = -(d + 2) * u / 2
    for k in range(step):
        out.append(("step", (0, 0.04, dz - (k + 0.6) * 0.32), (0, 0, 0), (2 * u, 0.08, 0.32)))
    return out


def house_shell(w, d, h, width):
    u, hu = house_dims(w, d, h, width)
    ox, oz = (w + 2) * u / 2, (d + 2) * u / 2  # outer half sizes
    top = 0.1 + h * hu
    door = (w // 2 - 1, w // 2)  # columns of the front wall, up to course h - 2
    win_rows = (h // 2 - 1, h // 2) if h >= 5 else (h // 2,)
    def win_cols(length):
        if length >= 8:
            return [(1, 2), (length - 3, length - 2)]
        return [(length // 2 - 1, length // 2)]
    # Walls round the house from the front's left: (name, start, along, normal-out, length).
    walls = [("front", (-ox + u, -oz + u / 2), (1, 0), w), ("east", (ox - u / 2, -oz + u), (0, 1), d),
             ("back", (ox - u, oz - u / 2), (-1, 0), w), ("west", (-ox + u / 2, oz - u), (0, -1), d)]
    courses, panes = [], []
    for row in range(h):
        y = 0.1 + (row + 0.5) * hu
        for name, (sx, sz), (ax, az), length in walls:
            wins = win_cols(length)
            for k in range(length):
                x, z = sx + ax * (k + 0.5) * u, sz + az * (k + 0.5) * u
                size = (u, hu, u) if ax else (u, hu, u)
                in_door = name == "front" and door[0] <= k <= door[1] and row <= h - 2
                in_win = row in win_rows and any(a <= k <= b for a, b in wins) and not (
                    name == "front" and door[0] - 1 <= k <= door[1] + 1)
                if in_door:
                    courses.append(("door", (x, y, z + 0.04), (0, 0, 0), (u, hu, u * 0.6)))
                elif in_win:
                    if row == win_rows[0] and any(a == k for a, b in wins):
                        # One pane per window, set in its opening.
                        cx = x + ax * u / 2
                        cz = z + az * u / 2
                        cy = 0.1 + (win_rows[0] + len(win_rows) / 2) * hu
                        sz2 = (2 * u if ax else u * 0.3, len(win_rows) * hu, u * 0.3 if ax else 2 * u)
                        courses.append(("pane", (cx, cy, cz), (0, 0, 0), sz2))
                else:
                    courses.append(("wall", (x, y, z), (0, 0, 0), size))
    # Gables: the east and west walls go on up under the roof's slopes.
    pitch = math.radians(38)
    rise = oz * math.tan(pitch)
    row = 0
    while True:
        y0 = top + row * hu
        half = oz - (row + 1) * hu / math.tan(pitch)
        k = int(2 * half / u + 1e-6)
        if k < 1:
            break
        for x in (-ox + u / 2, ox - u / 2):
            for j in range(k):
                courses.append(("wall", (x, y0 + hu / 2, -k * u / 2 + (j + 0.5) * u), (0, 0, 0), (u, hu, u)))
        row += 1
    corners = []
    for row in range(h):
        for (x, z) in ((-ox + u / 2, -oz + u / 2), (ox - u / 2, -oz + u / 2), (ox - u / 2, oz - u / 2),
                       (-ox + u / 2, oz - u / 2)):
            corners.append(("corner", (x, 0.1 + (row + 0.5) * hu, z), (0, 0, 0), (u * 1.08, hu, u * 1.08)))
    # The roof: rows up both slopes together, the ridge, then the eaves over the walls' edges.
    over = 0.28
    span = 2 * ox + 2 * over
    cols = w + 4
    cu = span / cols
    slope = oz / math.cos(pitch)
    rows = max(2, round(slope / (cu * 1.6)))
    ru = slope / rows
    t = 0.12
    deg = math.degrees(pitch)
    roof, eaves = [], []
    def slope_point(s, side):
        # s along the slope from the wall's top edge; side -1 front, +1 back; lifted to sit on it.
        zz = side * (oz - s * math.cos(pitch))
        yy = top + s * math.sin(pitch)
        return zz - side * (-t / 2 * math.sin(pitch)), yy + t / 2 * math.cos(pitch)
    for r in range(rows):
        for side in (-1, 1):
            zz, yy = slope_point((r + 0.5) * ru, side)
            for c in range(cols):
                # Every other row a shade darker: courses of shingles, not one flat lid.
                roof.append(("roof" if r % 2 == 0 else "shingles", (-span / 2 + (c + 0.5) * cu, yy, zz),
                             (side * deg, 0, 0), (cu, t, ru)))
    for c in range(cols):
        roof.append(("ridge", (-span / 2 + (c + 0.5) * cu, top + rise + t, 0), (0, 0, 0), (cu, t * 1.2, 0.3)))
    eave = 0.34
    for side in (-1, 1):
        zz, yy = slope_point(-eave / 2, side)
        for c in range(cols):
            eaves.append(("eave", (-span / 2 + (c + 0.5) * cu, yy, zz), (side * deg, 0, 0), (cu, t, eave)))
    return courses + corners + roof + eaves


# What each kind of house tile is made of; "walls" and "roof" take the owner's pale and deep
# shades, so the roof stands out from the walls. Wall courses and roof rows are plain boxes that
# meet edge to edge: bevels on every one of them read as a wall of bricks from the camera.
TILE_LOOK = {
    "floor": ("bevelbox", "materials/Wood"), "step": ("bevelbox", "materials/Wall"),
    "door": ("bevelbox", "materials/Wood"), "pane": ("box", "materials/Glass"),
    "wall": ("box", "walls"), "corner": ("bevelbox", "materials/Wood"),
    "roof": ("box", "roof"), "shingles": ("box", "shingles"), "ridge": ("bevelbox", "materials/Wood"),
    "eave": ("bevelbox", "materials/Wall"),
}
# How much of its share of the house a tile's model fills: walls and roof rows overlap a little,
# so no seam shows between them; the shingles of a roof overlap the row below.
TILE_FILL = {"wall": (1.01, 1.01, 1.01), "roof": (1.01, 1.0, 1.12), "shingles": (1.01, 1.0, 1.12)}


def pale(c, k=0.68):
    return [round(x + (1 - x) * k, 4) for x in c[:3]] + [1]


def deep(c, k=0.55):
    return [round(x * k, 4) for x in c[:3]] + [1]


def colour_materials():
    """Each character's colour, and the shades its house is made of: pale walls, a deep roof and
    a see-through ghost of what is left to build."""
    for name, c in COLOURS.items():
        cap = name.capitalize()
        write("materials/%s.json" % cap, {"color": c})
        write("materials/Walls%s.json" % cap, {"color": pale(c), "properties": {"_Glossiness": 0.1}})
        write("materials/Roof%s.json" % cap, {"color": deep(c), "properties": {"_Glossiness": 0.15}})
        write("materials/Shingles%s.json" % cap, {"color": deep(c, 0.45), "properties": {"_Glossiness": 0.15}})
        write("materials/Ghost%s.json" % cap, {
            "color": [round(x + (1 - x) * 0.5, 3) for x in c[:3]] + [0.28],
            "properties": {"_SrcBlend": 5, "_DstBlend": 10, "_ZWrite": 0, "_Glossiness": 0.2},
            "keywords": ["_ALPHABLEND_ON"], "renderQueue": 3000})


def rounded(v):
    return [round(x, 4) for x in v]


def newhouse_object(oid, name, pos, tiles, cols, prefix, material):
    size = 0.62
    width = cols * size
    plan = house_plan(tiles, width)
    tile_objs = []
    tile_refs = []
    ghost_parts = []
    for i, (kind, at, rot, dims) in enumerate(plan):
        tid = "%s_t%d" % (prefix, i)
        tile_refs.append(ref(tid))
        m, mat = TILE_LOOK[kind]
        mat = {"walls": material.replace("materials/", "materials/Walls"),
               "roof": material.replace("materials/", "materials/Roof"),
               "shingles": material.replace("materials/", "materials/Shingles")}.get(mat, mat)
        fill = TILE_FILL.get(kind, (1.0, 1.0, 1.0))
        # The tile pops to scale 1, so its look sits on a child at the tile's size.
        tile_objs.append(obj("Tile%d" % i, oid=tid, pos=rounded(at), rot=rounded(rot) if any(rot) else None,
                             active=False, children=[
                                 obj("Model", scale=rounded([x * k for x, k in zip(dims, fill)]),
                                     comps=[mesh(m, mat)])]))
        ghost_parts.append({"mesh": "box", "position": rounded(at), "rotation": rounded(rot),
                            "scale": rounded([x * 0.9 for x in dims])})
    # The whole house as one see-through model in the owner's colour: what is left to build.
    ghost_model = "models/HouseGhost%d_%d" % (tiles, cols)
    write(ghost_model + ".json", {"parts": ghost_parts})
    ghost = obj("Ghost", comps=[mesh(ghost_model, material.replace("materials/", "materials/Ghost"), shadows=False)])
    top = max(at[1] for (_, at, _, _) in plan)
    # On the fade layer: the camera sees through the house to a player behind it.
    shell = [box((width, top + 0.4, width), center=(0, (top + 0.4) / 2, 0), trigger=True)]
    return obj(name, oid=oid, pos=pos, comps=[
        box((width + 1.6, 2.0, width + 1.6), center=(0, 1.0, 0), trigger=True),
        {"type": "Newhouse", "floor": tile_refs, "multiplie": 5, "Aipos": ref(prefix + "_aipos"),
         "mat1": "Standard", "dust": ref(prefix + "_dust"), "seethrough": ref(prefix + "_tiles")},
    ], children=[ghost, obj("Tiles", oid=prefix + "_tiles", layer=LAYER_FADE, comps=shell, children=tile_objs),
                 obj("Aipos", oid=prefix + "_aipos", pos=(0, 0, width / 2 + 0.4)),
                 obj("Sign", oid=prefix + "_sign", pos=(0, top + 1.0, 0)),
                 obj("Dust", oid=prefix + "_dust", comps=[{"type": "ParticleEffect", "kind": "dust"}]),
                 obj("Pad", pos=(0, 0.01, 0), scale=(width + 1.6, 0.02, width + 1.6),
                     comps=[mesh("box", "materials/Sand", shadows=False)])])


# ---------------------------------------------------------------- levels

# Per level: rivals, tiles per rival house, the rivals' skill (speed: running m/s; chop: the chop
# clip's speed; near: the share of tree choices that take the nearest free tree; appetite: logs
# gathered before delivering, from lo up to hi excluded, default (15, 20)), match time, walls,
# stairs/raised ground. The skill is tuned with `scripts/balance` (docs/balance.md) for the plain
# player: level 1 won at least 90 % of the time, the last about 35 %, no level more than 10 points
# easier than the one before. It was tuned with `near` (a rival that walks to a random tree loses
# time on the way there), the rivals' speed and chop, their house's tiles and the layout's seed.
LEVELS = [
    # Early levels: few, slow rivals with big houses; later ones: more, quicker rivals, smaller
    # houses, walls, a terrace with stairs, and a short last level.
    dict(rivals=2, tiles=420, speed=2.6, chop=0.55, near=0, time=90, walls=0, raised=False, seed=1, open_grid=True),
    dict(rivals=2, tiles=400, speed=2.8, chop=0.60, near=0.15, time=90, walls=1, raised=False, seed=2),
    dict(rivals=3, tiles=380, speed=3.0, chop=0.65, near=0, time=90, walls=1, raised=False, seed=3),
    dict(rivals=3, tiles=370, speed=2.6, chop=0.70, near=0, time=100, walls=2, raised=False, seed=4),
    dict(rivals=3, tiles=340, speed=3.6, chop=0.75, near=0.1, time=100, walls=2, raised=True, seed=5),
    dict(rivals=4, tiles=340, speed=3.1, chop=0.80, near=0, time=100, walls=2, raised=True, seed=6),
    dict(rivals=4, tiles=345, speed=3.7, chop=0.85, near=0, time=110, walls=3, raised=True, seed=207),
    dict(rivals=4, tiles=300, speed=3.7, chop=0.90, near=0.05, time=110, walls=3, raised=True, seed=8),
    dict(rivals=5, tiles=290, speed=3.8, chop=1.08, near=0.35, time=110, walls=3, raised=True, seed=9),
    dict(rivals=5, tiles=280, speed=3.9, chop=1.10, near=0.52, time=120, walls=4, raised=True, seed=10),
    dict(rivals=5, tiles=260, speed=4.2, chop=1.15, near=0.46, time=120, walls=4, raised=True, seed=11),
    dict(rivals=5, tiles=240, speed=4.16, chop=1.10, near=0.3, time=60, walls=2, raised=True, seed=12),
]
PLAYER_TILES = 400


def rival_skill(spec):
    """A level's rival skill beyond running speed: the chop clip's speed, the share of tree choices
    that take the nearest free tree, and how many logs a rival gathers before it delivers."""
    lo, hi = spec.get("appetite", (15, 20))
    return {"cutting": spec["chop"], "neartree": spec.get("near", 0.0), "minlog": lo, "maxlog": hi}


def rival_house_spots(n):
    # Around the edge of the field, away from the player's house at the south.
    spots = [(-11, 2), (11, 2), (-11, 13), (11, 13), (0, 18.2)]
    return spots[:n]


def level(index, spec):
    rnd = random.Random(spec["seed"])
    prefix = "L%02d" % (index + 1)
    children = []
    # Rival houses and rivals.
    houses = []
    for r, (hx, hz) in enumerate(rival_house_spots(spec["rivals"])):
        hid = "house%d" % r
        cols = 7
        colour = RIVAL_COLOURS[r]
        houses.append(newhouse_object(hid, "House%d" % (r + 1), (hx, 0, hz), spec["tiles"], cols, "h%d" % r,
                                      MATERIAL_OF[colour]))
        start = (hx * 0.6, 0, hz * 0.6 if hz > 0 else 0)
        children.append({"template": "templates/Rival", "name": "Rival%d" % (r + 1), "position": list(start),
                         "set": {"AiPlayer": dict({"_newhouse": ref(hid), "textcolor": COLOURS[colour],
                                                   "_col": MATERIAL_OF[colour]}, **rival_skill(spec)),
                                 "Figure": {"color": COLOURS[colour], "hat": HATS[colour]},
                                 "NavMeshAgent": {"speed": spec["speed"]}}})
    children = houses + children
    # Rectangles (x0, z0, x1, z1) nothing may be planted in: houses, the start, walls, terrace.
    blocked = [(PLAYER_HOUSE[0] - 4.2, PLAYER_HOUSE[1] - 4.2, PLAYER_HOUSE[0] + 4.2, PLAYER_HOUSE[1] + 4.2),
               (PLAYER_START[0] - 2.5, PLAYER_START[1] - 2.5, PLAYER_START[0] + 2.5, PLAYER_START[1] + 2.5)]
    for (hx, hz) in rival_house_spots(spec["rivals"]):
        blocked.append((hx - 3.8, hz - 3.8, hx + 3.8, hz + 3.8))
    # Walls on the fade layer: the camera sees through them.
    for w in range(spec["walls"]):
        x = rnd.choice([-5.5, 5.5, -2.5, 2.5])
        z = 4 + w * 4 + rnd.uniform(-0.5, 0.5)
        length = rnd.uniform(3, 5)
        blocked.append((x - length / 2 - 1, z - 1.2, x + length / 2 + 1, z + 1.2))
        children.append(obj("Wall%d" % (w + 1), pos=(x, 1.2, z), scale=(length, 2.4, 0.4), layer=LAYER_FADE,
                            comps=[box((1, 1, 1)), mesh("box", "materials/Wall")]))
    children += field_border()
    if spec["raised"]:
        blocked.append((TERRACE[0] - 1, STAIRS_FOOT - 0.6, TERRACE[2] + 1, FIELD[3]))
        children += terrace_and_stairs()
    if spec.get("open_grid"):
        return level_open_grid(index, spec, rnd, children)
    # Planting positions: a loose grid with jitter, clear of everything above.
    spots = []
    for gx in range(-9, 10, 3):
        for gz in range(-3, 22, 3):
            x = gx + rnd.uniform(-0.8, 0.8)
            z = gz + rnd.uniform(-0.8, 0.8)
            if any(x0 - 1 <= x <= x1 + 1 and z0 - 1 <= z <= z1 + 1 for (x0, z0, x1, z1) in blocked):
                continue
            spots.append((x, z))
    rnd.shuffle(spots)
    spots = spots[:max(14, 22 - spec["rivals"])]
    # Every position is used up once planted: two trees never share a spot.
    # Trees up on the terrace too, always among the positions.
    spots = [(x, 0, z) for (x, z) in spots] + (terrace_spots() if spec["raised"] else [])
    pos_objs = [obj("Spot%d" % k, oid="spot%d" % k, pos=(x, y, z), children=[obj("Used")])
                for k, (x, y, z) in enumerate(spots)]
    return finish_level(index, children, pos_objs, raised=spec["raised"])


# The field: the ground every level stands on (the game scene's Ground objects), x0, z0, x1, z1.
FIELD = (-17, -14, 17, 26)
# The terrace of the raised levels against the north edge: x0, z0, x1, z1 and the top's height.
TERRACE = (-6, 22.4, 6, 26)
TERRACE_TOP = 0.8
# Its flight of stairs runs up toward +Z and ends flush with the terrace's front.
STAIR_RISE, STAIR_RUN, STAIR_COUNT, STAIR_WIDTH, STAIR_X = 0.16, 0.6, 5, 3, 4.5
STAIRS_FOOT = TERRACE[1] - STAIR_RUN * STAIR_COUNT


def field_border():
    """Invisible walls round the field: nobody walks or is knocked off the edge; and whoever still
    ends up under the ground is put back where it last stood."""
    x0, z0, x1, z1 = FIELD
    t, h = 1.0, 3.0
    w, d = x1 - x0 + 2 * t, z1 - z0
    sides = [("North", (0, h / 2, z1 + t / 2), (w, h, t)), ("South", (0, h / 2, z0 - t / 2), (w, h, t)),
             ("East", (x1 + t / 2, h / 2, (z0 + z1) / 2), (t, h, d)),
             ("West", (x0 - t / 2, h / 2, (z0 + z1) / 2), (t, h, d))]
    return [obj("Border", comps=[{"type": "Fieldguard", "belowground": -2}],
                children=[obj(name, pos=pos, comps=[box(size)]) for name, pos, size in sides])]


def terrace_and_stairs():
    """A raised terrace at the north edge and the flight of stairs up to it."""
    x0, z0, x1, z1 = TERRACE
    terrace = obj("Terrace", pos=((x0 + x1) / 2, TERRACE_TOP / 2, (z0 + z1) / 2),
                  scale=(x1 - x0, TERRACE_TOP, z1 - z0), comps=[box((1, 1, 1)), mesh("box", "materials/Sand")])
    # Each stair is a block down into the ground, so that no step overhangs a gap to wedge in;
    # copy i stands i rises and runs on from the first.
    depth = TERRACE_TOP
    step = obj("Step", oid="stepmodel", layer=LAYER_STAIRS,
               pos=(STAIR_X, STAIR_RISE - depth / 2, STAIRS_FOOT + STAIR_RUN / 2),
               scale=(STAIR_WIDTH, depth, STAIR_RUN), comps=[box((1, 1, 1)), mesh("box", "materials/Sand")])
    stairs = obj("Stairs", comps=[
        {"type": "Stairs", "initpoint": ref("stairbase"), "yoffset": STAIR_RISE, "zoofset": STAIR_RUN,
         "stair": ref("stepmodel"), "noofstair": STAIR_COUNT}], children=[obj("Base", oid="stairbase"), step])
    return [terrace, stairs]


def terrace_spots():
    """Planting positions along the terrace, clear of the stairs' landing."""
    x0, z0, x1, z1 = TERRACE
    z = (z0 + z1) / 2
    return [(x, TERRACE_TOP, z) for x in (-4.6, -2.0, 0.6)]


def level_open_grid(index, spec, rnd, children):
    """The first level's wide grid: no walls or terrace to keep clear."""
    spots = []
    for gx in range(-8, 9, 4):
        for gz in range(-2, 19, 4):
            x = gx + rnd.uniform(-1.2, 1.2)
            z = gz + rnd.uniform(-1.2, 1.2)
            if abs(x - PLAYER_START[0]) < 3 and abs(z - PLAYER_START[1]) < 3:
                continue
            spots.append((x, z))
    rnd.shuffle(spots)
    spots = spots[:max(14, 22 - spec["rivals"])]
    # Every position is used up once planted: a position without children could take two trees
    # at once, standing inside each other.
    pos_objs = [obj("Spot%d" % k, oid="spot%d" % k, pos=(x, 0, z), children=[obj("Used")])
                for k, (x, z) in enumerate(spots)]
    return finish_level(index, children, pos_objs)


def stuck_zones(raised):
    """Chamfers in the inside corners where a pushed or knocked character gets pinned.

    A character touching one switches it off for a moment and slips free; each stands in a
    corner of solid geometry, so nobody passes through to anywhere while it is off."""
    x0, z0, x1, z1 = FIELD
    # (x, z, height): the field's corners under the border.
    corners = [(x0, z0, 3.0), (x1, z0, 3.0), (x0, z1, 3.0), (x1, z1, 3.0)]
    if raised:
        # Where the terrace's sides meet the north border, and the pocket between the flight's
        # west side and the terrace's front; no higher than the terrace, so its top stays clear.
        tx0, tz0, tx1, tz1 = TERRACE
        corners += [(tx0, tz1, TERRACE_TOP), (tx1, tz1, TERRACE_TOP),
                    (STAIR_X - STAIR_WIDTH / 2, tz0, TERRACE_TOP)]
    zones = [obj("Corner%d" % (k + 1), pos=(x, h / 2, z), rot=(0, 45, 0), comps=[
        box((STUCK_CHAMFER, h, STUCK_CHAMFER)), {"type": "stuckcollider"}])
        for k, (x, z, h) in enumerate(corners)]
    return obj("StuckZones", children=zones)


# Side of a corner's chamfer block: it stands centred on the corner, turned 45 degrees.
STUCK_CHAMFER = 1.2


def finish_level(index, children, pos_objs, raised=False):
    """The tree manager over the planting positions, the stuck zone and the navigation rebuild."""
    kinds = ["templates/TreeA", "templates/TreeB", "templates/TreeC"]
    children.append(obj("Trees", comps=[{"type": "Treemanager", "_alltree": kinds,
                                         "treepos": [ref("spot%d" % k) for k in range(len(pos_objs))]}],
                        children=pos_objs))
    children.append(stuck_zones(raised))
    children.append(obj("Navmesh", comps=[{"type": "buildnavemesh"}]))
    return {"object": obj("Level%02d" % (index + 1), children=children)}


# ---------------------------------------------------------------- the game scene

# Fills that white labels read on at 4.5:1 or better, and the dark label for light fills.
GO_GREEN = (0.13, 0.50, 0.22, 1)
BURNT_ORANGE = (0.75, 0.30, 0.04, 1)
OFF_GREY = (0.38, 0.38, 0.45, 1)
DARK_TEXT = (0.1, 0.12, 0.2, 1)


def luminance(c):
    lin = [x / 12.92 if x <= 0.04045 else ((x + 0.055) / 1.055) ** 2.4 for x in c[:3]]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def plate_of(colour):
    """The owner's colour darkened until white reads on it, as the game's house signs do."""
    c = list(colour[:3])
    while (1.05) / (luminance(c) + 0.05) < 4.6:
        c = [x * 0.95 for x in c]
    return [round(x, 4) for x in c] + [1]


def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def text(s, size=56, align="MiddleCenter", colour=(1, 1, 1, 1), key=None):
    # The outline is in canvas units: about a tenth of the letters' size keeps white text readable
    # over white walls and bright sky alike. A keyed label shows its key's text in the player's
    # language (the English one is written here as well, for runs without the tables).
    t = {"type": "Text", "text": s, "fontSize": size, "alignment": align, "color": list(colour),
         "outlineColor": [0.08, 0.09, 0.16, 0.95], "outlineWidth": round(size * 0.09, 1),
         "raycastTarget": False}
    if key:
        english = gen_lang.table("en")[key]
        match = re.fullmatch(re.escape(english).replace(r"\{n\}", r"(\d+)"), s)
        assert match, key
        t["key"] = key
        if "{n}" in english:
            t["arg"] = match.group(1)
    return t


def image(sprite="panel", colour=(1, 1, 1, 1), raycast=False, **extra):
    d = {"type": "Image", "sprite": sprite, "color": list(colour), "raycastTarget": raycast}
    d.update(extra)
    return d


def button(targets, calls):
    return {"type": "Button", "onClickTargets": [ref(t) for t in targets], "onClickCalls": calls}


def ui(name, anchor, pos, size, comps=(), children=None, oid=None, active=None, pivot=(0.5, 0.5)):
    return obj(name, oid=oid, active=active, comps=[rect(anchor, pos, size, pivot)] + list(comps),
               children=children)


def fullscreen(name, comps=(), children=None, oid=None, active=None, bleed=0):
    """An element over the whole canvas, whatever the screen's shape; one that bleeds reaches that
    far below it, over the banner's strip (nothing may be anchored to its centre)."""
    r = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
         "anchoredPosition": [0, -bleed / 2], "sizeDelta": [0, bleed]}
    return obj(name, oid=oid, active=active, comps=[r] + list(comps), children=children)


# How far below the canvas the play area and the settings' dimming reach: past the tallest
# banner strip, in canvas units.
BLEED = 600
# The dimming behind every panel.
DIM = (0.05, 0.07, 0.15, 0.6)
# Touch targets in canvas units: 48 dp on the phone shapes the game is laid out for, with the
# banner's strip taken off the screen.
TOUCH = 140
# Captions in canvas units: 48 px on the reference screen, where the canvas is a little smaller
# than the screen to leave the banner its strip.
CAPTION = 52


def switch(name, oid, label, call, y, key):
    """A settings switch: its name on the left and its state on the right, OFF under an ON
    that shows while it is on."""
    pill = lambda state, colour, **kw: ui(state, (1, 0.5), (-20, 0), (170, 96), pivot=(1, 0.5), comps=[
        image("rounded", colour)], children=[ui("Label", (0.5, 0.5), (0, 0), (170, 96), comps=[text(state.upper(), 44, key="settings." + state.lower())])],
        **kw)
    return ui(name, (0.5, 0.5), (0, y), (700, TOUCH), oid=oid, comps=[
        image("rounded", (0.25, 0.3, 0.45, 1), raycast=True),
        {"type": "Toggle", "graphic": ref(oid + "on"), "onValueChangedTargets": [ref("manager")],
         "onValueChangedCalls": [call]}], children=[
        ui("Label", (0, 0.5), (40, 0), (460, TOUCH), pivot=(0, 0.5), comps=[text(label, CAPTION, "MiddleLeft", key=key)]),
        pill("Off", OFF_GREY),
        pill("On", GO_GREEN, oid=oid + "on")])


def language_row(y):
    """The language switch: its name on the left, the language's own name on the right; a tap
    moves on to the next language."""
    return ui("Language", (0.5, 0.5), (0, y), (700, TOUCH), oid="languagebutton", comps=[
        image("rounded", (0.25, 0.3, 0.45, 1), raycast=True), button(["manager"], ["Setting.Nextlanguage"])],
        children=[
        ui("Label", (0, 0.5), (40, 0), (300, TOUCH), pivot=(0, 0.5),
           comps=[text("Language", CAPTION, "MiddleLeft", key="settings.language")]),
        ui("Choice", (1, 0.5), (-20, 0), (320, 96), pivot=(1, 0.5), comps=[image("rounded", OFF_GREY)], children=[
            ui("Label", (0.5, 0.5), (0, 0), (300, 96), comps=[text("English", 44, key="language.name")])])])


# Each hat as a small white mark with a dark edge, made of the UI's circles and rounded boxes:
# (shape, x, y, width, height) in parts of the mark's size, y up.
HAT_MARKS = {
    "cap": [("circle", 0, 0.05, 0.7, 0.7), ("rounded", 0.32, -0.2, 0.62, 0.2)],
    "cone": [("rounded", 0, -0.3, 0.84, 0.2), ("rounded", 0, -0.1, 0.58, 0.24), ("rounded", 0, 0.12, 0.36, 0.24),
             ("circle", 0, 0.32, 0.16, 0.16)],
    "straw": [("rounded", 0, -0.18, 1.0, 0.22), ("circle", 0, 0.04, 0.5, 0.46)],
    "tophat": [("rounded", 0, -0.3, 0.96, 0.18), ("rounded", 0, 0.08, 0.56, 0.62)],
    "bobble": [("circle", 0, -0.08, 0.76, 0.62), ("circle", 0, 0.34, 0.32, 0.32)],
    "horns": [("circle", 0, -0.06, 0.64, 0.6), ("circle", -0.42, 0.26, 0.24, 0.24), ("circle", 0.42, 0.26, 0.24, 0.24)],
}
ROW_HATS = [HATS["blue"]] + [HATS[c] for c in RIVAL_COLOURS]  # row r is competitor r


def hat_mark(hat, anchor, pos, size):
    """The competitor's hat on its plate: its shape, not its colour, tells the plates apart."""
    parts = []
    for edge, colour, grow in (("Edge", (0.08, 0.09, 0.16, 1), 0.1), ("Fill", (1, 1, 1, 1), 0)):
        for k, (shape, x, y, w, h) in enumerate(HAT_MARKS[hat]):
            parts.append(ui("%s%d" % (edge, k), (0.5, 0.5), (round(x * size, 1), round(y * size, 1)),
                            (round((w + grow) * size, 1), round((h + grow) * size, 1)),
                            comps=[image(shape, colour)]))
    return ui("Hat_" + hat, anchor, pos, (size, size), children=parts)


# Scoreboard rows in canvas units, from 260 below the top.
ROW_HEIGHT = 80
ROW_STEP = 90


def scoreboard_rows():
    rows, labels, anchors = [], [], []
    for r in range(6):
        rid = "row%d" % r
        # The plate is the label's ancestor, so it takes the competitor's colour (and the label one
        # that reads on it).
        rows.append(ui("Row%d" % (r + 1), (0, 1), (30, -260 - r * ROW_STEP), (560, ROW_HEIGHT), pivot=(0, 1),
                       oid="rowanchor%d" % r, active=False, comps=[image("rounded", (0.25, 0.3, 0.45, 0.85))],
                       children=[hat_mark(ROW_HATS[r], (0, 0.5), (30, 0), 48),
                                 ui("Label", (0.5, 0.5), (36, 0), (500, ROW_HEIGHT), oid=rid,
                                    comps=[text("", CAPTION, "MiddleLeft")])]))
        labels.append(ref(rid))
        anchors.append(ref("rowanchor%d" % r))
    return rows, labels, anchors


def card(name, oid, icon_colour, label_id, level_id, target_op):
    return ui(name, (0.5, 0), (-250 if name == "Income" else 250, 330), (420, 360), oid=oid, comps=[
        image("button", (1, 1, 1, 1), raycast=True),
        button(["cards"], ["ButtonManager." + target_op])], children=[
        ui("Icon", (0.5, 0.5), (0, 60), (150, 150), comps=[image("coin" if name == "Income" else "circle",
                                                                   icon_colour)]),
        ui("Title", (0.5, 0.5), (0, 150), (400, 60), comps=[text(name.upper(), CAPTION, colour=(0.25, 0.25, 0.35, 1),
                                                            key="card." + name.lower())]),
        # Dark on the white card: white or gold would not read on it.
        ui("Level", (0.5, 0.5), (0, -50), (400, 60), oid=level_id,
           comps=[text("LVL 1", CAPTION, colour=(0.25, 0.25, 0.35, 1), key="card.level")]),
        ui("Price", (0.5, 0.5), (0, -120), (400, 70), oid=label_id, comps=[text("$100", 56,
                                                                             colour=(0.45, 0.22, 0, 1), key="card.price")]),
    ])


def game_scene():
    rows, row_labels, row_anchors = scoreboard_rows()
    canvas_children = [
        # First, so that it lies under everything else: a press on any control goes to the control.
        # Down over the banner's strip too: before the banner comes a press there steers as well.
        fullscreen("Joystick", oid="joystick", bleed=BLEED, comps=[
            image("", (1, 1, 1, 0), raycast=True),  # the play area: takes every press nothing above it takes
            {"type": "Joystick", "background": ref("joyring"), "handle": ref("joyknob"), "handleRange": 1,
             "deadZone": 0, "hideWhenReleased": True}], children=[
            # The knob in the ring: both show only while a finger holds the stick.
            ui("Ring", (0.5, 0.5), (0, 0), (300, 300), oid="joyring", comps=[image("ring", (1, 1, 1, 0.45))],
               children=[ui("Knob", (0.5, 0.5), (0, 0), (130, 130), oid="joyknob",
                            comps=[image("knob", (1, 1, 1, 0.8))])])]),
        # The owners' names over the houses, under every other element; placed by HouseSigns.
        # A sign that would sit under the scoreboard or another corner of the HUD is hidden.
        ui("Signs", (0.5, 0.5), (0, 0), (10, 10), oid="signs", comps=[{"type": "HouseSigns", "plates": [
            ref("sign%d" % r) for r in range(6)], "keepClear": row_anchors + [
            ref(h) for h in ("levelno", "hudclock", "hudcoins", "hudsettings")]}], children=[
            ui("Sign%d" % (r + 1), (0.5, 0.5), (0, 0), (280, 72), oid="sign%d" % r, active=False,
               comps=[image("rounded", (0.25, 0.3, 0.45, 1))],
               children=[hat_mark(ROW_HATS[r], (0, 0.5), (30, 0), 46),
                         ui("Label", (0.5, 0.5), (22, 0), (226, 72), comps=[text("", CAPTION)])])
            for r in range(6)]),
        # The end panels dim the world and lie under the HUD, so the board, caption, clock and
        # coins read on them undimmed; the match's end hides the signs, the HOME pin and the
        # gear, which would stand over them.
        # The headlines stand below the scoreboard's sixth row on the shortest screen.
        fullscreen("WinPanel", oid="winpanel", active=False, comps=[image("", DIM, raycast=True)], children=[
            ui("Headline", (0.5, 0.5), (0, -70), (1000, 160), comps=[text("YOU WIN!", 120, colour=(1, 0.9, 0.3, 1), key="end.win")]),
            ui("Next", (0.5, 0.5), (0, -455), (560, 170), comps=[
                image("button", GO_GREEN, raycast=True), button(["manager"], ["Gamemanager.Reload"])],
               children=[ui("Label", (0.5, 0.5), (0, 0), (520, 150), comps=[text("NEXT", 72, key="end.next")])])]),
        fullscreen("LosePanel", oid="loosepanel", active=False, comps=[
            image("", DIM, raycast=True),
            {"type": "EndPanelGate", "claim": ref("claim"), "continueControl": ref("continue"),
             "coinsInFlight": ref("gemparent")}], children=[
            ui("Headline", (0.5, 0.5), (0, -70), (1000, 160), comps=[text("SO CLOSE!", 110, key="end.lose")]),
            ui("Reward", (0.5, 0.5), (0, -250), (600, 160), oid="coinvalue", children=[
                ui("Icon", (0.5, 0.5), (-190, 0), (120, 120), comps=[image("coin", (1, 0.85, 0.25, 1))]),
                ui("Amount", (0.5, 0.5), (60, 0), (360, 150), comps=[text("+40", 96, "MiddleLeft",
                                                                           (1, 0.9, 0.3, 1))])]),
            ui("Claim", (0.5, 0.5), (0, -455), (560, 170), oid="claim", comps=[
                image("button", (1, 0.7, 0.2, 1), raycast=True),  # gold, with a dark label
                button(["manager", "loosepanel"], ["Gamemanager.spawnDiamond", "EndPanelGate.claimed"])],
               children=[ui("Label", (0.5, 0.5), (0, 0), (520, 150), comps=[text("CLAIM", 72, colour=DARK_TEXT, key="end.claim")])]),
            ui("Continue", (0.5, 0.5), (0, -640), (560, 150), oid="continue", active=False, comps=[
                image("button", GO_GREEN, raycast=True), button(["manager"], ["Gamemanager.Reload"])],
               children=[ui("Label", (0.5, 0.5), (0, 0), (520, 130), comps=[text("CONTINUE", 60, key="end.continue")])])]),
        fullscreen("Gameplay", oid="gameplay", comps=[{"type": "CanvasGroup", "alpha": 0}],
           children=[
               ui("LevelCaption", (0, 1), (40, -60), (360, 90), pivot=(0, 1), oid="levelno",
                  comps=[text("LEVEL 1", 58, "MiddleLeft", key="hud.level")]),
               ui("Clock", (0.5, 1), (0, -40), (190, 190), pivot=(0.5, 1), oid="hudclock", children=[
                   ui("Back", (0.5, 0.5), (0, 0), (190, 190), comps=[image("circle", (0.1, 0.12, 0.2, 0.55))]),
                   ui("Dial", (0.5, 0.5), (0, 0), (190, 190), oid="dial",
                      comps=[image("dial", (1, 0.85, 0.3, 1), fillMethod="radial", fillAmount=1)]),
                   ui("Time", (0.5, 0.5), (0, 0), (190, 90), oid="clocktext", comps=[text("01:30", CAPTION)])]),
               ui("Coins", (1, 1), (-40, -60), (300, 90), pivot=(1, 1), oid="hudcoins", children=[
                   # The icon at the right end, the number right beside it whatever its length.
                   ui("Icon", (1, 0.5), (-40, 0), (80, 80), oid="coinicon", comps=[image("coin", (1, 0.85, 0.25, 1))]),
                   ui("Balance", (0.5, 0.5), (-40, 0), (200, 90), oid="balance",
                      comps=[text("0", 56, "MiddleRight")])]),
               ui("Scoreboard", (0, 1), (0, 0), (10, 10), pivot=(0, 1), children=rows),
           ]),
        # Points to the player's house from the screen's edge while it carries logs.
        ui("HomeMarker", (0.5, 0.5), (0, 0), (10, 10), oid="homemarker", comps=[
            {"type": "HouseMarker", "player": ref("player"), "pin": ref("homepin"), "arrow": ref("homearrow"),
             "arrowDistance": 80}], children=[
            ui("Pin", (0.5, 0.5), (0, 0), (164, 164), oid="homepin", active=False, children=[
                ui("Arrow", (0.5, 0.5), (0, 0), (86, 86), oid="homearrow", comps=[image("", plate_of(COLOURS["blue"]))]),
                ui("Body", (0.5, 0.5), (0, 0), (164, 164), comps=[image("circle", plate_of(COLOURS["blue"]))],
                   children=[ui("Label", (0.5, 0.5), (0, 0), (160, 70), comps=[text("HOME", CAPTION, key="hud.home")])])])]),
        ui("Settings", (1, 1), (-30, -165), (TOUCH, TOUCH), pivot=(1, 1), oid="hudsettings", comps=[
            image("gear", (1, 1, 1, 0.95), raycast=True), button(["manager"], ["Setting.Showpanel"])]),
        # Over the gear, under the settings panel that its second control opens.
        fullscreen("PausePanel", oid="pausepanel", active=False, comps=[image("", DIM, raycast=True)], children=[
            ui("Headline", (0.5, 0.5), (0, 330), (1000, 200), comps=[text("PAUSED", 110, key="pause.title")]),
            ui("Resume", (0.5, 0.5), (0, 40), (560, 170), comps=[
                image("button", GO_GREEN, raycast=True), button(["manager"], ["PauseMenu.Resume"])],
               children=[ui("Label", (0.5, 0.5), (0, 0), (520, 150), comps=[text("RESUME", 72, key="pause.resume")])]),
            ui("Settings", (0.5, 0.5), (0, -190), (560, 150), comps=[
                image("button", BURNT_ORANGE, raycast=True), button(["manager"], ["PauseMenu.Opensettings"])],
               children=[ui("Label", (0.5, 0.5), (0, 0), (520, 130), comps=[text("SETTINGS", 60, key="pause.settings")])])]),
        ui("Cards", (0.5, 0), (0, 0), (1080, 700), pivot=(0.5, 0), oid="cards",
           comps=[{"type": "CanvasGroup"}, {"type": "ButtonManager", "income": ref("income"),
                                             "cutting": ref("cutting"), "incomelabel": ref("incomeprice"),
                                             "incomelevel": ref("incomelvl"), "cuttinglabel": ref("cuttingprice"),
                                             "cuttinglevel": ref("cuttinglvl"), "canvasGroup": ref("cards")}],
           children=[card("Income", "income", (1, 0.85, 0.25, 1), "incomeprice", "incomelvl", "Upgradeprice"),
                     card("Cutting", "cutting", (0.6, 0.4, 0.25, 1), "cuttingprice", "cuttinglvl", "UpgradeCutting"),
                     ui("Gems2", (0.5, 0.5), (0, 0), (10, 10), oid="gemparent2")]),
        # Just above the cards, below the scoreboard's sixth row: the hint under the hand's figure,
        # both clear of the rows, the cards and each other.
        ui("Tutorial", (0.5, 0), (0, 730), (900, 400), oid="tut", active=False, comps=[
            # The hint's words follow the device in use.
            {"type": "DeviceHint", "label": ref("hint")}], children=[
            ui("Hint", (0.5, 0.5), (0, -155), (900, 90), oid="hint",
               comps=[text("HOLD AND DRAG TO MOVE", CAPTION, key="tutorial.hint")]),
            ui("Hand", (0.5, 0.5), (0, 50), (130, 130), oid="hand", comps=[
                # The figure is in canvas units: 520 x 170 of the 1080 x 1920 screen.
                image("hand", (1, 1, 1, 1)), {"type": "infinityTut", "speed": 2.2, "xScale": 260, "yScale": 85,
                                              "tr": ref("handtrail")}],
               # Off in the layout; the hand switches it on once it is on its path.
               children=[obj("Trail", oid="handtrail", comps=[
                   {"type": "TrailRenderer", "enabled": False, "time": 0.9, "startWidth": 34, "endWidth": 4,
                    "startColor": [1, 1, 1, 0.8], "endColor": [1, 1, 1, 0]}])]),
        ]),
        # The player's switches; the display switches under them only with the developer keys.
        # Both stand below the gear, over a dimming of their own that covers the cards as well:
        # the open panel owns the screen, and a tap on a dimmed card buys nothing.
        fullscreen("SettingsDim", oid="settingsdim", active=False, bleed=BLEED, comps=[image("", DIM, raycast=True)]),
        ui("SettingsPanel", (0.5, 0.5), (0, 50), (820, 1060), oid="settingspanel", active=False, comps=[
            image("panel", (0.12, 0.14, 0.24, 0.95), raycast=True)], children=[
            ui("Title", (0.5, 1), (0, -70), (700, 90), comps=[text("SETTINGS", 60, key="settings.title")]),
            switch("Sound", "soundtoggle", "Sound", "Setting.Setsound", 330, "settings.sound"),
            switch("Music", "musictoggle", "Music", "Setting.Setmusic", 180, "settings.music"),
            switch("Vibration", "vibrationtoggle", "Vibration", "Setting.Setvibration", 30, "settings.vibration"),
            switch("CameraShake", "shaketoggle", "Camera shake", "Setting.Setshake", -120, "settings.shake"),
            language_row(-270),
            ui("Close", (0.5, 0), (0, 95), (420, TOUCH), comps=[
                image("button", BURNT_ORANGE, raycast=True),
                dict(button(["manager"], ["Setting.hidepanel"]), cancel=True)],  # Escape or B close
               children=[ui("Label", (0.5, 0.5), (0, 0), (400, TOUCH), comps=[text("CLOSE", 56, key="settings.close")])]),
            ui("Developer", (0.5, 0), (0, -15), (820, 560), pivot=(0.5, 1), oid="devsettings", active=False, comps=[
                image("panel", (0.2, 0.12, 0.12, 0.95), raycast=True)], children=[
                ui("Title", (0.5, 1), (0, -45), (700, 60), comps=[text("DEVELOPER", 42, key="settings.developer")]),
                switch("NewHouses", "newhousetoggle", "New houses", "Setting._newhouse", 110, "settings.newhouses"),
                switch("Textures", "texturetoggle", "Own tile looks", "Setting.istexture", -45, "settings.textures"),
                switch("Outline", "outlinetoggle", "Outlines", "Setting.Setoutline", -200, "settings.outlines")]),
        ]),
        ui("Gems", (0.5, 0.5), (0, 0), (10, 10), oid="gemparent"),
    ]
    canvas = obj("Canvas", oid="canvas", comps=[
        {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5, "keepAboveBanner": True},
        {"type": "UiRaycaster"}], children=canvas_children)

    grounds = []
    for i in range(12):
        grounds.append(obj("Ground%02d" % (i + 1), oid="ground%d" % i, active=False, pos=(0, -0.5, 6),
                           scale=(34, 1, 40), comps=[box((1, 1, 1)), mesh("box", "materials/Grass", shadows=False)]))
    levels = ["levels/Level%02d" % (i + 1) for i in range(12)]

    player_house = newhouse_object("playerhouse", "PlayerHouse", (PLAYER_HOUSE[0], 0, PLAYER_HOUSE[1]),
                                   PLAYER_TILES, 8, "ph", MATERIAL_OF["blue"])
    player = obj("Player", oid="player", pos=(PLAYER_START[0], 0, PLAYER_START[1]), layer=LAYER_CHARACTER,
                 comps=character_look("blue") + [
        {"type": "Rigidbody", "mass": 1, "constraints": 112},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0], "friction": 0},
        dict({"type": "PlayerMovement", "id": "self", "_player": ref("player"), "rotatespeed": 12,
              "forwardspeed": 5.5, "_Anim": ref("player"), "raypoint": ref("raypoint"),
              "camerapoint": ref("camerapoint"), "_effect": ref("steps")},
             **character_shared("blue", ref("playerhouse"), haptic=True)),
        {"type": "StepClimber"},
    ], children=character_parts() + [
        obj("RayPoint", oid="raypoint", pos=(0, 0.6, 0.7)),
        obj("CameraPoint", oid="camerapoint", pos=(0, 1, 0)),
        obj("Steps", oid="steps", comps=[{"type": "ParticleEffect", "kind": "splash", "playOnAwake": False,
                                          "count": 6}]),
        # The win's burst, over the player's head wherever it won.
        obj("Confetti", oid="confetti", active=False, pos=(0, 3.2, 0), comps=[
            {"type": "ParticleEffect", "kind": "confetti", "playOnAwake": True,
             "colors": [COLOURS[c] for c in COLOURS]}]),
    ])
    scene = {"name": "Game", "objects": [
        obj("Services", comps=[{"type": "advert"}, {"type": "analytics"}]),
        obj("Main Camera", oid="camera", pos=(0, 22, -26), rot=(48, 0, 0), comps=[
            {"type": "Camera", "fieldOfView": 60, "mainCamera": True, "backgroundColor": [0.55, 0.8, 0.97, 1],
             "farClipPlane": 200},
            {"type": "CameraMovement", "enabled": False, "Character": ref("player"), "followSpeed": 6,
             "fadeoffset": 1}]),
        obj("CameraPlayPose", oid="camerapos", pos=(0, 12.5, -15.5), rot=(52, 0, 0)),
        obj("Sun", rot=(50, -35, 0), comps=[{"type": "Light", "color": [1, 0.96, 0.88, 1], "intensity": 1.1,
                                              "ambientSky": [0.55, 0.65, 0.8, 1], "ambientGround": [0.35, 0.38, 0.3, 1],
                                              "shadows": True, "shadowStrength": 0.6, "shadowSoftness": 1.5,
                                              "shadowDistance": 50}]),
        # Trees are left out of the walkable surface: those planted before it is built would cut
        # holes that close the terrace, those planted after would not.
        obj("Navigation", oid="surface", comps=[{"type": "NavMeshSurface", "layerMask": ALL_LAYERS & ~(1 << LAYER_TREE),
                                                 "agentRadius": 0.35, "agentHeight": 1.8,
                                                 "agentClimb": 0.3, "agentSlope": 40, "cellSize": 0.3}]),
        # A hair below the level's ground, whose top it would share: the ground hides it and
        # is drawn first (nearer), so the pixels where both lie are shaded once, not twice.
        obj("Field", pos=(0, -0.51, 6), scale=(60, 1, 70), comps=[mesh("box", "materials/Grass", shadows=False)]),
        player_house,
        player,
        obj("Manager", oid="manager", comps=[
            {"type": "UiEventSystem"},
            {"type": "Gamemanager", "winpanel": ref("winpanel"), "loosepanel": ref("loosepanel"),
             "_allcharcter": [ref("player")], "_clocktext": ref("clocktext"), "_clockimage": ref("dial"),
             "_allnames": row_labels, "namespos": row_anchors, "CONFETTI": ref("confetti"),
             "_gemparent": ref("gemparent"), "Gemprefab": "templates/Coin", "Gemcollector": ref("coinicon"),
             "_gemscount": [ref("balance")], "_gameplay": ref("gameplay"), "coinvalue": ref("coinvalue"),
             "leveltime": [float(l["time"]) for l in LEVELS], "ground": [ref("ground%d" % i) for i in range(12)],
             "Levelno": ref("levelno"), "levelno": -1, "tut": ref("tut"), "_gemparent2": ref("gemparent2"),
             "camerapos": ref("camerapos"), "cards": ref("cards"), "_Levelname": levels,
             "m_Raycaster": ref("canvas"), "buttonmanager": ref("cards"), "_surface": ref("surface")},
            {"type": "Setting", "id": "settings", "panel": ref("settingspanel"),
             "newhousetoggle": ref("newhousetoggle"), "texturetoggle": ref("texturetoggle"),
             "outlinetoggle": ref("outlinetoggle"), "devgroup": ref("devsettings"),
             "soundtoggle": ref("soundtoggle"), "musictoggle": ref("musictoggle"),
             "vibrationtoggle": ref("vibrationtoggle"), "shaketoggle": ref("shaketoggle"),
             "dim": ref("settingsdim")},
            {"type": "MatchEndClear", "stick": ref("joystick"),
             "hide": [ref("tut"), ref("signs"), ref("homemarker"), ref("hudsettings")]},
            {"type": "PauseMenu", "panel": ref("pausepanel"), "settings": ref("settings")},
        ]),
        canvas,
    ] + grounds}
    return scene


NAMES = [
    "Ava Stone", "Ben Carter", "Chloe", "Diego Alvarez", "Emma Lee", "Felix", "Grace Kim", "Hugo",
    "Isla Brown", "Jack Wood", "Kai", "Luna Park", "Mason Reed", "Nora", "Oscar Hill", "Piper Lane",
    "Quinn", "Ruby Fox", "Sam Ortiz", "Tara", "Umar Khan", "Vera", "Will Hart", "Xena Moss", "Yuki Sato",
    "Zane", "Aria Cole", "Bodhi", "Cora Gray", "Dax", "Elsa Nord", "Finn Shaw", "Gia", "Hana Mori",
    "Ivan Petrov", "Jade", "Kira Bell", "Leo Marsh", "Maya Ray", "Nico", "Olive Dunn", "Paz", "Rafa Cruz",
    "Sara Lind", "Theo", "Uma Rao", "Vik", "Wren Ash", "Yara Haddad", "Zoe Quinn", "Arlo", "Bea Hunt",
    "Cyrus", "Dina Sol", "Eli Frost", "Faye", "Gus Baker", "Hope Rivers", "Iker", "Juno West",
    "Mo Salah Jr", "Lea van Dijk",
]


def main():
    colour_materials()
    write("templates/Log.json", log_template())
    write("templates/Cutlog.json", cutlog_template())
    write("templates/TreeA.json", tree_template(3, 1.0, 1.0))
    write("templates/TreeB.json", tree_template(4, 1.15, 1.0))
    write("templates/TreeC.json", tree_template(5, 1.3, 1.1))
    write("templates/Coin.json", coin_template())
    write("templates/Rival.json", rival_template())
    for i, spec in enumerate(LEVELS):
        write("levels/Level%02d.json" % (i + 1), level(i, spec))
    write("scenes/Game.json", game_scene())
    write("Texts/NamesList.json", {"names": NAMES})
    write("build.json", {"scenes": ["scenes/Game", "scenes/Empty"]})
    gen_lang.write_languages(ROOT, write)


if __name__ == "__main__":
    # --out DIR writes there instead of assets/ (the CI check compares the two byte for byte).
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        ROOT = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit("usage: gen_content.py [--out DIR]")
    main()
