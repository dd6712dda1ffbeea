#!/usr/bin/env python3
"""Writes the universe map's coordinates (host/assets/data/list_coordinates.csv).

One record per key of the local English dictionary
(host/assets/storage/dictionaries_v2/word_dictionaries/en.csv), in its order, placed on a
golden-angle spiral around the map's centre so that the first (most common) words sit
nearest; the product word "tavirol_noun" comes first, at the centre. Map units run from
-5000 to 5000 on both axes. The output is the same on every run: run this script again
after the dictionary's keys change.
"""
import csv
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..")
DICTIONARY = os.path.join(ROOT, "host", "assets", "storage", "dictionaries_v2", "word_dictionaries", "en.csv")
OUT = os.path.join(ROOT, "host", "assets", "data", "list_coordinates.csv")
GOLDEN_ANGLE = math.pi * (3 - math.sqrt(5))
SPACING = 70.0
LIMIT = 5000.0


def main() -> None:
    with open(DICTIONARY, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    keys = []
    for row in rows[1:]:
        if row and row[0] and row[0] not in keys and row[0] != "tavirol_noun":
            keys.append(row[0])
    records = [("tavirol_noun", 0.0, 0.0)]
    for i, key in enumerate(keys):
        r = SPACING * math.sqrt(i + 2)
        a = i * GOLDEN_ANGLE
        x = max(-LIMIT, min(LIMIT, r * math.cos(a)))
        y = max(-LIMIT, min(LIMIT, r * math.sin(a)))
        records.append((key, round(x, 1), round(y, 1)))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", newline="", encoding="utf-8") as f:
        f.write("key,x,y\r\n")
        for key, x, y in records:
            f.write(f"{key},{x:.1f},{y:.1f}\r\n")


if __name__ == "__main__":
    main()
