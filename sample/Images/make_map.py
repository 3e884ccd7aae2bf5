#!/usr/bin/python3
"""Draws the pictures of the district map page of the sample installation.

The page (index.html, written by the program beside the installation's tables) stacks one
picture per district, each the size of the whole map and transparent except for its
district, over the layer of the district names:

    <scheme>/<range>/<district>.gif   the district in the colour of the range (schemes 1-4,
                                      ranges 1-5, the districts of REGION1.tbl below 100)
    <scheme>/<range>/legend.gif       the colour swatch of the range
    name_r.gif                        the borders and the names of the districts

The districts are a fictional partition of a fictional region: the cells of fixed centres
inside a wavy outline, with wavy borders.  The output is the same on every run.

    /usr/bin/python3 sample/Images/make_map.py      (needs Debian's python3-pil)
"""

import math
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 640, 448
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

SCHEMES = {
    1: ["#edf8e9", "#bae4b3", "#74c476", "#31a354", "#006d2c"],
    2: ["#fee5d9", "#fcae91", "#fb6a4a", "#de2d26", "#a50f15"],
    3: ["#eff3ff", "#bdd7e7", "#6baed6", "#3182bd", "#08519c"],
    4: ["#1a9641", "#a6d96a", "#ffffbf", "#fdae61", "#d7191c"],
}

# Centres of the districts by code, in map pixels; the name is written there.
CENTRES = {
    1: (120, 110), 2: (265, 80), 3: (420, 95), 4: (545, 150), 5: (95, 250),
    6: (235, 215), 7: (385, 225), 8: (520, 300), 9: (200, 345), 10: (355, 350),
}


def district_names():
    names = {}
    with open(os.path.join(os.path.dirname(HERE), "REGION1.tbl"), encoding="utf-8") as f:
        rows = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    for line in rows[2:]:  # after "table region1" and the column names
        code, name = (part.strip() for part in line.split("|", 1))
        if int(code) < 100:
            names[int(code)] = name
    return names


def inside(x, y):
    """The region's outline: an ellipse with a wavy edge."""
    dx, dy = (x - WIDTH / 2) / (WIDTH * 0.47), (y - HEIGHT / 2) / (HEIGHT * 0.45)
    angle = math.atan2(dy, dx)
    edge = 1 + 0.06 * math.sin(5 * angle) + 0.04 * math.cos(9 * angle + 1)
    return dx * dx + dy * dy <= edge * edge


def owner_grid():
    """The district of every pixel (0 outside the region)."""
    grid = [[0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if not inside(x, y):
                continue
            # Warped distances give borders that wind like rivers and roads.
            wx = x + 9 * math.sin(y / 23.0) + 5 * math.sin(y / 7.0)
            wy = y + 9 * math.cos(x / 29.0) + 5 * math.cos(x / 9.0)
            grid[y][x] = min(CENTRES, key=lambda d: (wx - CENTRES[d][0]) ** 2 + (wy - CENTRES[d][1]) ** 2)
    return grid


def save_gif(image, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, transparency=0, optimize=False)


def layer(grid, district, colour):
    img = Image.new("P", (WIDTH, HEIGHT), 0)
    img.putpalette([255, 255, 255] + list(Image.new("RGB", (1, 1), colour).getpixel((0, 0))) + [0, 0, 0] * 254)
    px = img.load()
    for y in range(HEIGHT):
        row = grid[y]
        for x in range(WIDTH):
            if row[x] == district:
                px[x, y] = 1
    return img


def names_layer(grid, names):
    img = Image.new("P", (WIDTH, HEIGHT), 0)
    img.putpalette([255, 255, 255, 40, 40, 40, 0, 0, 0, 255, 255, 255] + [0, 0, 0] * 252)
    px = img.load()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            here = grid[y][x]
            right = grid[y][x + 1] if x + 1 < WIDTH else 0
            below = grid[y + 1][x] if y + 1 < HEIGHT else 0
            if here != right or here != below:
                px[x, y] = 1  # a border, the region's outline too
    draw = ImageDraw.Draw(img)
    draw.fontmode = "1"  # no blending: a GIF has one transparent colour and no half tones
    font = ImageFont.truetype(FONT, 12)
    for code, (cx, cy) in CENTRES.items():
        draw.text((cx, cy), names[code], font=font, fill=2, anchor="mm", stroke_width=1, stroke_fill=3)
    return img


def main():
    names = district_names()
    missing = sorted(set(names) - set(CENTRES))
    if missing:
        raise SystemExit(f"no centre for districts {missing}")
    grid = owner_grid()
    for scheme, colours in SCHEMES.items():
        for k, colour in enumerate(colours, start=1):
            folder = os.path.join(HERE, str(scheme), str(k))
            for district in CENTRES:
                save_gif(layer(grid, district, colour), os.path.join(folder, f"{district}.gif"))
            swatch = Image.new("P", (20, 14), 1)
            swatch.putpalette([255, 255, 255] + list(Image.new("RGB", (1, 1), colour).getpixel((0, 0))) +
                              [0, 0, 0] * 254)
            ImageDraw.Draw(swatch).rectangle([0, 0, 19, 13], outline=2)
            swatch.save(os.path.join(folder, "legend.gif"))
    save_gif(names_layer(grid, names), os.path.join(HERE, "name_r.gif"))
    print(f"{len(SCHEMES) * 5 * (len(CENTRES) + 1) + 1} pictures in {HERE}")


if __name__ == "__main__":
    main()
