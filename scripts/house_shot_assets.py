#!/usr/bin/env python3
"""Copies assets/ to DIR with the player's house built to PERCENT and the camera on it, for the
README's house pictures (scripts/screenshots). With a fourth argument "game" the camera stays the
game's own and the player stands in front of its house, as a player sees it in a match."""
import json
import shutil
import sys

src, out, percent = sys.argv[1], sys.argv[2], float(sys.argv[3])
game_camera = len(sys.argv) > 4 and sys.argv[4] == "game"
shutil.copytree(src, out)
path = out + "/scenes/Game.json"
scene = json.load(open(path))

# Close on the player's house from the front left; both the intro pose and the play pose.
POSE = {"position": [5.6, 6.4, -18.6], "rotation": [23, -31, 0]}


def walk(o):
    if o.get("id") in ("camera", "camerapos") and not game_camera:
        o.update(POSE)
    if o.get("id") == "player":
        # Beside the house, not behind it: nothing to fade; or a few steps in front of it.
        o["position"] = [1.5, 0, -3.5] if game_camera else [-3.6, 0, -13.2]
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
