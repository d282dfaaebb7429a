#!/usr/bin/env python3
"""Each splash-bench figure as a multiple of the floor of the same run.

    splash-bench --benchmark_repetitions=5 --benchmark_out=b.json
    python3 bench/ratios.py b.json [--check]

The floor of a frame is Floor/ClearAndCopy (a memset and a memcpy of the
64,000-byte frame); the floor of the conversion for display is Floor/Lookup
(one table lookup per pixel, palette index to 32-bit pixel). With repetitions
the medians are used. --check exits with 1 when an aim is missed.
"""
import json
import sys

FRAME_FLOOR = "Floor/ClearAndCopy"
LOOKUP_FLOOR = "Floor/Lookup"
# name: (floor, the most it may cost as a multiple of that floor)
AIMS = {
    "Frame/Flight": (FRAME_FLOOR, 3.0),
    "Display/ConvertFrame": (LOOKUP_FLOOR, 2.0),
}


def load(path):
    with open(path) as f:
        report = json.load(f)
    times, medians, order = {}, {}, {}
    for b in report["benchmarks"]:
        ns = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        order.setdefault(b["run_name"], b.get("family_index", len(order)))
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[b["run_name"]] = ns
        else:
            times.setdefault(b["run_name"], ns)
    times.update(medians)
    # In the order the benchmarks are declared, whatever order they ran in.
    return report.get("context", {}), dict(sorted(times.items(), key=lambda item: order[item[0]]))


def main(argv):
    paths = [a for a in argv[1:] if not a.startswith("--")]
    if len(paths) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    context, times = load(paths[0])
    for floor in (FRAME_FLOOR, LOOKUP_FLOOR):
        if floor not in times:
            print(f"ratios.py: no {floor} in {paths[0]}", file=sys.stderr)
            return 2
    print(f"{context.get('date', '')}, {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz")
    print(f"{'benchmark':40} {'ns':>10}  {'x floor':>8}  aim")
    missed = []
    for name, ns in times.items():
        floor = LOOKUP_FLOOR if name.startswith("Display/") else FRAME_FLOOR
        ratio = ns / times[floor]
        aim = ""
        if name in AIMS:
            aim_floor, most = AIMS[name]
            ratio = ns / times[aim_floor]
            met = ratio < most
            aim = f"under {most:g}x {aim_floor}: {'met' if met else 'MISSED'}"
            if not met:
                missed.append(name)
        print(f"{name:40} {ns:10.1f}  {ratio:8.3f}  {aim}")
    if "--check" in argv and missed:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
