#!/usr/bin/env python3
"""Compares two builds' grabs from tools/grab-states.py, state by state, away from and near borders.

Near borders is derived from the BEFORE grab, in device pixels, s the device pixel ratio (the grab's
width over 1920):
  1. an edge pixel differs from its right or lower neighbour by more than 8 in a channel (the
     hovered border, 0x751010 on 0x7E0707, differs by 9), both pixels counting;
  2. a fill pixel has, with its 8 neighbours, a municipality's fill colour: within 2 of 0x7E0707
     or 0x9B6969 (both opaque) in every channel, or red 94-120 with green and blue 10-37 (0x680C0C
     at opacity 0.9 over any tile); the neighbours keep out lone blends where tiles meet;
  3. a seed is an edge pixel with a fill pixel within ceil(4 s) (a square: the widest border, 3,
     and a pixel of antialiasing), so both sides of a border count, the state's outline too, but not
     the tiles' edges under the mask nor text inside the card;
  4. near borders is within ceil(2 s) + 1 of a seed: the hairline test's reach of 2 logical pixels
     beyond a stroke's edge.
Everything else is away from borders and must be identical. The card, drawer and top bar are
compared like the map; only the card's edge over a fill falls near borders.

Near borders the difference of a pixel is its largest channel difference, and the hairline test's
tolerances apply: mean difference over the near-border pixels under 16 (of 255) and under 1 % of them
differing by more than 64. Its third bound, on the amount of ink, needs coverage, which a grab does
not hold.

  python3 tools/compare-grabs.py BEFORE_DIR AFTER_DIR [--diff DIR]

--diff writes STATE.png per state: the before grab dimmed, the near-border area blue, differences
away from borders red, near borders yellow. Needs python3-numpy and python3-pil.
"""

import argparse
import math
import os
import sys

try:
    import numpy as np
    from PIL import Image
except ImportError:
    raise SystemExit("compare-grabs: needs python3-numpy and python3-pil")

STATES = ["fitted", "selection", "hover", "rotation", "zoom"]
LOGICAL_WIDTH = 1920
EDGE = 8


def load(path):
    return np.asarray(Image.open(path).convert("RGB"), dtype=np.int16)


def dilate(mask, r):
    """Pixels within r (a square) of a set pixel."""
    for axis in (0, 1):
        n = mask.shape[axis]
        padded = np.pad(mask, [(r, r) if a == axis else (0, 0) for a in (0, 1)])
        grown = np.zeros_like(mask)
        for d in range(2 * r + 1):
            grown |= padded.take(np.arange(d, d + n), axis=axis)
        mask = grown
    return mask


def near_borders(image, scale):
    edge = np.zeros(image.shape[:2], bool)
    right = (np.abs(image[:, 1:] - image[:, :-1]) > EDGE).any(axis=2)
    down = (np.abs(image[1:] - image[:-1]) > EDGE).any(axis=2)
    edge[:, 1:] |= right
    edge[:, :-1] |= right
    edge[1:] |= down
    edge[:-1] |= down
    r, g, b = image[..., 0], image[..., 1], image[..., 2]
    fill = np.zeros_like(edge)
    for colour in ((0x7E, 0x07, 0x07), (0x9B, 0x69, 0x69)):
        fill |= (np.abs(image - colour) <= 2).all(axis=2)
    fill |= (r >= 94) & (r <= 120) & (g >= 10) & (g <= 37) & (b >= 10) & (b <= 37)
    fill &= ~dilate(~fill, 1)
    seeds = edge & dilate(fill, math.ceil(4 * scale))
    return dilate(seeds, math.ceil(2 * scale) + 1)


def box(mask):
    ys, xs = np.nonzero(mask)
    return f"x {xs.min()}-{xs.max()}, y {ys.min()}-{ys.max()}" if len(xs) else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--diff", help="directory for images of the differences")
    args = parser.parse_args()
    print(f"{'state':<10} {'pixels':>9} {'away':>7} {'near':>8} {'differ':>7} {'max':>4} "
          f"{'mean':>6} {'>64':>7}  verdict")
    failed = False
    for state in STATES:
        paths = [os.path.join(d, f"{state}.png") for d in (args.before, args.after)]
        if not all(os.path.exists(p) for p in paths):
            print(f"{state:<10} missing")
            failed = True
            continue
        before, after = map(load, paths)
        if before.shape != after.shape:
            print(f"{state:<10} sizes differ: {before.shape[1::-1]} and {after.shape[1::-1]}")
            failed = True
            continue
        scale = max(1, round(before.shape[1] / LOGICAL_WIDTH))
        near = near_borders(before, scale)
        difference = np.abs(before - after).max(axis=2)
        away = (difference > 0) & ~near
        near_count = int(near.sum())
        near_diff = difference[near]
        differing = int((near_diff > 0).sum())
        mean = float(near_diff.mean()) if near_count else 0.0
        over = int((near_diff > 64).sum())
        within = mean < 16 and over < 0.01 * max(near_count, 1)
        identical = not away.any()
        failed |= not (identical and within)
        verdict = ("identical away" if identical else
                   f"AWAY DIFFERS (by up to {int(difference[away].max())}, {box(away)})") + \
            ("; borders within tolerance" if within else "; BORDERS OUT OF TOLERANCE")
        print(f"{state:<10} {difference.size:>9} {int(away.sum()):>7} {near_count:>8} {differing:>7} "
              f"{int(near_diff.max()) if near_count else 0:>4} {mean:>6.2f} {over:>7}  {verdict}")
        if args.diff:
            os.makedirs(args.diff, exist_ok=True)
            picture = (before * 0.35).astype(np.uint8)
            picture[near] = picture[near] // 2 + (0, 0, 110)
            picture[(difference > 0) & near] = (255, 220, 0)
            picture[away] = (255, 0, 0)
            Image.fromarray(picture).save(os.path.join(args.diff, f"{state}.png"))
    print("columns: pixels compared; differing away from borders; near-border pixels, of them "
          "differing, largest and mean difference, differing by more than 64")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
