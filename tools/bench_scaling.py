#!/usr/bin/env python3
"""pixops's scaling over 1, 2, 4, 8 and all cores, one process per count.

Runs `threads_bench scaling N ROUNDS` for every count in turn, pass after
pass, so that load and clock changes hit the counts alike; takes the median
of each task's figures over the passes, prints the table (ms at one thread,
then speed-up and efficiency) and draws the speed-up curves into an SVG file
from the same numbers.

Usage: bench_scaling.py THREADS_BENCH OUT.svg [passes] [rounds]
"""
import os
import statistics
import subprocess
import sys

WIDTH, HEIGHT = 720, 480
LEFT, RIGHT, TOP, BOTTOM = 60, 200, 30, 50
COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2",
           "#7f7f7f", "#bcbd22", "#17becf"]


def counts():
    cores = os.cpu_count() or 1
    return sorted({1, 2, 4, 8, cores})


def run(binary, threads, rounds):
    out = subprocess.run([binary, "scaling", str(threads), str(rounds)], check=True,
                         capture_output=True, text=True).stdout
    return [(name, float(ms)) for name, ms in (line.split("\t") for line in out.splitlines())]


def measure(binary, passes, rounds):
    figures = {}  # (task, threads) -> [ms]
    tasks = []
    for _ in range(passes):
        for n in counts():
            for name, ms in run(binary, n, rounds):
                if name not in tasks:
                    tasks.append(name)
                figures.setdefault((name, n), []).append(ms)
    return tasks, {key: statistics.median(values) for key, values in figures.items()}


def table(tasks, ms):
    lines = ["| threads | " + " | ".join(tasks) + " |", "|---" * (len(tasks) + 1) + "|"]
    for n in counts():
        cells = []
        for task in tasks:
            if n == 1:
                cells.append(f"{ms[(task, 1)]:.2f} ms")
            else:
                speedup = ms[(task, 1)] / ms[(task, n)]
                cells.append(f"{speedup:.1f}x ({100 * speedup / n:.0f} %)")
        lines.append(f"| {n} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def plot(tasks, ms, path, note):
    top = max(counts())
    x = lambda n: LEFT + (n - 1) / max(top - 1, 1) * (WIDTH - LEFT - RIGHT)
    y = lambda s: HEIGHT - BOTTOM - s / top * (HEIGHT - TOP - BOTTOM)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
             f'font-family="DejaVu Sans, sans-serif" font-size="12">',
             f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
             f'<text x="{LEFT}" y="18" font-size="14">pixops speed-up over one thread, '
             f'one process per thread count</text>']
    for n in counts():
        parts.append(f'<line x1="{x(n):.1f}" y1="{y(0):.1f}" x2="{x(n):.1f}" y2="{y(top):.1f}" '
                     f'stroke="#ddd"/><text x="{x(n):.1f}" y="{y(0) + 16:.1f}" '
                     f'text-anchor="middle">{n}</text>')
    for s in range(0, top + 1, 2 if top > 8 else 1):
        parts.append(f'<text x="{LEFT - 8}" y="{y(s) + 4:.1f}" text-anchor="end">{s}x</text>')
    parts.append(f'<line x1="{x(1):.1f}" y1="{y(1):.1f}" x2="{x(top):.1f}" y2="{y(top):.1f}" '
                 f'stroke="black" stroke-dasharray="4 4"/>')
    parts.append(f'<text x="{(LEFT + WIDTH - RIGHT) / 2:.0f}" y="{HEIGHT - 12}" '
                 f'text-anchor="middle">threads ({note})</text>')
    for i, task in enumerate(tasks):
        colour = COLOURS[i % len(COLOURS)]
        points = " ".join(f"{x(n):.1f},{y(ms[(task, 1)] / ms[(task, n)]):.1f}" for n in counts())
        parts.append(f'<polyline points="{points}" fill="none" stroke="{colour}" '
                     f'stroke-width="2"/>')
        ly = TOP + 20 + 18 * i
        parts.append(f'<line x1="{WIDTH - RIGHT + 15}" y1="{ly - 4}" x2="{WIDTH - RIGHT + 35}" '
                     f'y2="{ly - 4}" stroke="{colour}" stroke-width="2"/>'
                     f'<text x="{WIDTH - RIGHT + 40}" y="{ly}">{task}</text>')
    parts.append(f'<text x="{WIDTH - RIGHT + 15}" y="{TOP + 20 + 18 * len(tasks)}">'
                 f'- - ideal</text></svg>')
    with open(path, "w") as out:
        out.write("\n".join(parts) + "\n")


def main():
    binary, svg = sys.argv[1], sys.argv[2]
    passes = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    load_before = open("/proc/loadavg").read().split()[:3]
    tasks, ms = measure(binary, passes, rounds)
    load_after = open("/proc/loadavg").read().split()[:3]
    note = f"load {' '.join(load_before)} before, {' '.join(load_after)} after"
    print(f"\nScaling, one process per count: medians of {passes} passes of {rounds} rounds; "
          f"speed-up over one thread (efficiency); {note}")
    print(table(tasks, ms))
    plot(tasks, ms, svg, note)
    print(f"plot: {svg}")


if __name__ == "__main__":
    main()
