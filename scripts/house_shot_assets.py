#!/usr/bin/env python3
"""Copies assets/ to DIR with the player's house built to PERCENT and the camera on it, for the
README's house pictures (scripts/screenshots)."""
import json
import shutil
import sys

src, out, percent = sys.argv[1], sys.argv[2], float(sys.argv[3])
shutil.copytree(src, out)
path = out + "/scenes/Game.json"
scene = json.load(open(path))

# Close on the player's house from the front left; both the intro pose and the play pose.
POSE = {"position": [5.6, 6.4, -18.6], "rotation": [23, -31, 0]}


def walk(o):
    if o.get("id") in ("camera", "camerapos"):
        o.update(POSE)
    if o.get("id") == "player":
        o["position"] = [-3.6, 0, -13.2]  # beside the house, not behind it: nothing to fade
    if o.get("id") == "playerhouse":
        house = next(c for c in o["components"] if c["type"] == "Newhouse")
        shown = {t["ref"] for t in house["floor"][:round(len(house["floor"]) * percent / 100)]}
        house["index"] = len(shown)
        for tiles in o["children"]:
            for t in tiles.get("children", []):
                if t.get("id") in shown:
                    t["active"] = True
    for c in o.get("children", []):
        walk(c)


for o in scene["objects"]:
    walk(o)
json.dump(scene, open(path, "w"))
