#!/usr/bin/env python3
"""What a splash-headless trace shows happening, as a set of named facts.

    facts.py TRACE                  prints the shots and the facts of a run
    facts.py TRACE --expect A,B,... exit 1 unless the run shows every fact named

check.sh --update uses --expect so that each golden run still covers what its
line in traces.txt says it covers when the table is made again.

Facts (ball = particle 0, droplets = 1..20):
  early-angle    a shot fired at an angle below 2 degrees
  negative-angle a shot fired slightly downwards
  top-angle      a shot fired within 0.2 degrees of the top of a swing (81.2+)
  power=N        a shot fired at power N
  falling-power  a shot fired while the power runs down
  second-rise    a shot fired while the power runs up after a turn at 2
  off-top        the ball above row 0
  right-edge     the ball stopped at x >= 320
  solid          the ball stopped on something other than water
  splash         a splash
  overlap        a splash while droplets of the last one still move
  relaunch       a droplet sent up again out of the water
  creep          a droplet relaunched 20 times or more without resting
  left-edge      a droplet left of column 0
  below          a particle below row 199
  shots>=N, splashes>=N, frames>=N
"""
import json
import sys


def facts_of(path):
    facts = set()
    shots = []
    splashes = 0
    relaunches = 0
    frames = 0
    prev = None
    streak = [0] * 21
    with open(path) as trace:
        for line in trace:
            s = json.loads(line)
            frames = s["frame"]
            p = s["p"]
            ball = p[0]
            if ball[1] < 0:
                facts.add("off-top")
            for i, q in enumerate(p):
                if q[1] >= 200:
                    facts.add("below")
                if i > 0 and q[0] < 0 and q[5] == 165:
                    facts.add("left-edge")
            if prev is not None:
                pb = prev["p"][0]
                if pb[6] == 1 and ball[6] == 0:
                    step = s["powerStep"]
                    shots.append((frames, s["angle"], s["power"], step))
                landed = pb[6] == 0 and ball[6] == 1
                splash = landed and all(
                    q[5] == 165 and abs(q[0] - ball[0]) < 1 for q in p[1:]
                ) and any(
                    abs(q[2] - o[2]) > 0 for q, o in zip(p[1:], prev["p"][1:])
                )
                if splash:
                    splashes += 1
                    if splashes > 1 and any(
                        o[6] == 0 or (o[7] == 1 and o[3] > 0.1) for o in prev["p"][1:]
                    ):
                        facts.add("overlap")
                elif landed:
                    facts.add("right-edge" if ball[0] >= 320 else "solid")
                for i in range(1, 21):
                    o, q = prev["p"][i], p[i]
                    if not splash and o[6] == 1 and o[7] == 1 and q[6] == 0:
                        relaunches += 1
                        streak[i] += 1
                        if streak[i] >= 20:
                            facts.add("creep")
                    elif q[6] == 1 and q[7] == 0:
                        streak[i] = 0
                    if splash:
                        streak[i] = 0
            prev = s
    for frame, angle, power, step in shots:
        if angle < 0:
            facts.add("negative-angle")
        if angle < 2:
            facts.add("early-angle")
        if angle >= 81.2:
            facts.add("top-angle")
        facts.add("power=%d" % power)
    # The power's direction at a launch and whether it has turned at 2: read
    # from the power phase before each launch.
    facts |= phase_facts(path, [f for f, _, _, _ in shots])
    if splashes:
        facts.add("splash")
    if relaunches:
        facts.add("relaunch")
    return facts, shots, splashes, relaunches, frames


def phase_facts(path, launch_frames):
    facts = set()
    launches = set(launch_frames)
    seen_bottom = False
    with open(path) as trace:
        for line in trace:
            s = json.loads(line)
            if s["angleLocked"] and s["power"] == 2:
                seen_bottom = True
            if s["frame"] in launches:
                if s["powerStep"] < 0 and s["power"] != 30:
                    facts.add("falling-power")
                if seen_bottom and s["powerStep"] > 0 and s["power"] != 2:
                    facts.add("second-rise")
            if not s["angleLocked"] and s["frame"] not in launches:
                seen_bottom = False
    return facts


def main():
    if len(sys.argv) not in (2, 4) or (len(sys.argv) == 4 and sys.argv[2] != "--expect"):
        sys.exit("usage: facts.py TRACE [--expect FACT,FACT,...]")
    facts, shots, splashes, relaunches, frames = facts_of(sys.argv[1])
    if len(sys.argv) == 2:
        for frame, angle, power, step in shots:
            print("shot at frame %d: angle %.4f power %g" % (frame, angle, power))
        print("frames %d, shots %d, splashes %d, droplet relaunches %d" % (frames, len(shots), splashes, relaunches))
        print("facts: " + ",".join(sorted(facts)))
        return
    missing = []
    for want in sys.argv[3].split(","):
        for name, have in (("shots>=", len(shots)), ("splashes>=", splashes), ("frames>=", frames)):
            if want.startswith(name):
                if have < int(want[len(name):]):
                    missing.append(want)
                break
        else:
            if want not in facts:
                missing.append(want)
    if missing:
        print("does not show: " + ",".join(missing), file=sys.stderr)
        sys.exit(1)


main()
