#!/usr/bin/env python3
"""Draws the application's vector icons (host/assets/icons/*.svg).

Each icon is a few strokes on a 24-unit grid, scaled to the icon's size (the number at the
end of its name). The strokes are the project's own; run this script again after changing
one. The two sign-in marks (icon_apple.png, icon_google.png) are drawn from SVG the same way
and converted to PNG by the build's picture step.
"""
import os
import re

INK = "#1B1B1F"

# name -> (grid strokes and shapes in SVG path syntax on a 24 x 24 grid, fill shapes)
STROKES = {
    "arrow_right": "M4 12 H20 M14 6 L20 12 L14 18",
    "audio_player_left": "M15 5 L8 12 L15 19",
    "audio_player_right": "M9 5 L16 12 L9 19",
    "audio_player_pause": "M9 6 V18 M15 6 V18",
    "audio_player_replay": "M5 12 A7 7 0 1 0 8 6.3 M4 4 V8 H8",
    "audio_player_replay_stop": "M5 12 A7 7 0 1 0 8 6.3 M4 4 V8 H8 M10 10 H14 V14 H10 Z",
    "audio_player_up": "M6 15 L12 9 L18 15",
    "back": "M15 5 L8 12 L15 19",
    "check": "M5 12.5 L10 17 L19 7",
    "chevron_right": "M9 5 L16 12 L9 19",
    "cross": "M6 6 L18 18 M18 6 L6 18",
    "cup": "M7 4 H17 V9 A5 5 0 0 1 7 9 Z M12 14 V18 M8 20 H16 M17 6 H20 V8 A3 3 0 0 1 17 11 M7 6 H4 V8 A3 3 0 0 0 7 11",
    "down": "M6 9 L12 15 L18 9",
    "download": "M12 4 V15 M7 10 L12 15 L17 10 M5 20 H19",
    "drag_handler": "M9 6 H9.1 M15 6 H15.1 M9 12 H9.1 M15 12 H15.1 M9 18 H9.1 M15 18 H15.1",
    "edit": "M4 20 L5 15 L15 5 L19 9 L9 19 Z M13 7 L17 11",
    "expand": "M4 10 V4 H10 M14 4 H20 V10 M20 14 V20 H14 M10 20 H4 V14",
    "flag": "M5 21 V3.5 M5 4 H18 L15 8.5 L18 13 H5",
    "globe": "M12 3 A9 9 0 1 0 12.01 3 M3 12 H21 M12 3 C8 7 8 17 12 21 M12 3 C16 7 16 17 12 21",
    "info": "M12 3 A9 9 0 1 0 12.01 3 M12 11 V17 M12 7.5 V7.6",
    "link": "M10 14 L14 10 M8.5 11.5 L6 14 A3.5 3.5 0 0 0 11 19 L13.5 16.5 M10.5 7.5 L13 5 A3.5 3.5 0 0 1 18 10 L15.5 12.5",
    "manage": "M4 7 H14 M18 7 H20 M4 17 H6 M10 17 H20 M16 5 V9 M8 15 V19",
    "menu": "M4 6 H20 M4 12 H20 M4 18 H20",
    "next": "M9 5 L16 12 L9 19",
    "opened_book_blue": "M12 6 C9 4 6 4 3 5 V19 C6 18 9 18 12 20 C15 18 18 18 21 19 V5 C18 4 15 4 12 6 Z M12 6 V20",
    "pause_round": "M12 3 A9 9 0 1 0 12.01 3 M10 9 V15 M14 9 V15",
    "pen": "M4 20 L5 15 L15 5 L19 9 L9 19 Z",
    "people": "M9 4 A3.5 3.5 0 1 0 9.01 4 M3 20 C3 15 15 15 15 20 M16 5 A3 3 0 0 1 16 11 M17 14 C19.5 14.5 21 16.5 21 20",
    "play_round": "M12 3 A9 9 0 1 0 12.01 3 M10 8.5 L15.5 12 L10 15.5 Z",
    "plus": "M12 5 V19 M5 12 H19",
    "refresh": "M19 12 A7 7 0 1 1 16.9 7 M17 3 V7.2 H12.8",
    "return": "M9 7 L4 12 L9 17 M4 12 H15 A5 5 0 0 0 15 2",
    "settings": "M12 9 A3 3 0 1 0 12.01 9 M12 2 V5 M12 19 V22 M2 12 H5 M19 12 H22 M4.9 4.9 L7 7 M17 17 L19.1 19.1 M4.9 19.1 L7 17 M17 7 L19.1 4.9",
    "share": "M12 15 V3 M7 8 L12 3 L17 8 M5 12 V20 H19 V12",
    "sort": "M7 4 V20 M3 16 L7 20 L11 16 M17 20 V4 M13 8 L17 4 L21 8",
    "translate": "M3 5 H12 M7.5 3 V5 M10 5 C10 9.5 7 12.5 3.5 13.5 M5.5 8.5 C6.5 10.5 8.5 12.5 11.5 13.5 M13 21 L17 11 L21 21 M14.4 17.5 H19.6",
    "trash": "M4 7 H20 M9 7 V4 H15 V7 M6 7 L7 20 H17 L18 7 M10 11 V16 M14 11 V16",
    "treat_star": "M12 3 L14.6 8.6 L20.6 9.2 L16 13.3 L17.3 19.3 L12 16.2 L6.7 19.3 L8 13.3 L3.4 9.2 L9.4 8.6 Z",
    "verified": "M12 2 L14.5 4.5 L18 4 L18.5 7.5 L21 10 L19 13 L20 16.5 L16.5 17.5 L14.5 20.5 L12 19 L9.5 20.5 L7.5 17.5 L4 16.5 L5 13 L3 10 L5.5 7.5 L6 4 L9.5 4.5 Z M8.5 12 L11 14.5 L15.5 9.5",
    "visibility_on": "M2 12 C5 6 19 6 22 12 C19 18 5 18 2 12 Z M12 9 A3 3 0 1 0 12.01 9",
    "visibility_off": "M2 12 C5 6 19 6 22 12 C19 18 5 18 2 12 Z M12 9 A3 3 0 1 0 12.01 9 M4 4 L20 20",
    "warning": "M12 3 L22 20 H2 Z M12 10 V14 M12 17 V17.1",
    "add_photo": "M3 8 H7 L9 5 H14 M3 8 V19 H19 V12 M11 10 A3.5 3.5 0 1 0 11.01 10 M19 3 V9 M16 6 H22",
    "camera": "M3 8 H7 L9 5 H15 L17 8 H21 V19 H3 Z M12 10 A3.5 3.5 0 1 0 12.01 10",
    "photo_library": "M7 3 H21 V17 H7 Z M7 14 L11 10 L14 13 L16 11 L21 16 M3 7 V21 H17 M16.5 6.5 V6.6",
    "undo": "M9 5 L4 10 L9 15 M4 10 H14 A6 6 0 0 1 14 22 H10",
    "success_star": "M12 3 L14.6 8.6 L20.6 9.2 L16 13.3 L17.3 19.3 L12 16.2 L6.7 19.3 L8 13.3 L3.4 9.2 L9.4 8.6 Z",
}

# speed labels of the player: "<speed>x" drawn in strokes of its own (no font, so every
# label has the same width wherever it is drawn) inside a rounded tag. Each glyph is written
# with absolute M, L and C points in a box 4.8 high (0 at the top, 4.8 the baseline), beside
# its width.
SPEEDS = {"x075": "0.75", "x125": "1.25", "x15": "1.5", "x175": "1.75", "x1": "1", "x2": "2"}
SPEED_GLYPHS = {
    "0": (2.2, "M 1.1 0 C 0.21 0 0 1.29 0 2.4 C 0 3.51 0.21 4.8 1.1 4.8 "
               "C 1.99 4.8 2.2 3.51 2.2 2.4 C 2.2 1.29 1.99 0 1.1 0 Z"),
    "1": (1.4, "M 0 1 L 1.4 0 L 1.4 4.8"),
    "2": (2.2, "M 0.08 1.02 C 0.26 0.37 0.68 0 1.1 0 C 1.7 0 2.2 0.46 2.2 1.2 "
               "C 2.2 1.85 1.78 2.4 1.18 2.95 L 0 4.8 L 2.2 4.8"),
    "5": (2.2, "M 2.12 0 L 0.29 0 L 0.17 2.12 C 0.42 1.89 0.76 1.8 1.1 1.8 "
               "C 1.78 1.8 2.2 2.4 2.2 3.23 C 2.2 4.2 1.7 4.8 1.02 4.8 C 0.6 4.8 0.21 4.57 0 4.15"),
    "7": (2.2, "M 0 0 L 2.2 0 L 0.81 4.8"),
    ".": (0, "M 0 4.8 L 0.01 4.8"),
    "x": (2, "M 0 1.4 L 2 4.8 M 2 1.4 L 0 4.8"),
}
SPEED_GLYPH_HEIGHT = 4.8
# From one glyph's box to the next, stroke centre to stroke centre; a little more beside the dot.
SPEED_GAP = 1.4
SPEED_DOT_GAP = 1.7
SPEED_STROKE = 1.0


def speed_label_path(label: str) -> str:
    """The label's glyphs side by side, centred on the 24-unit grid, as one path."""
    gaps = [SPEED_DOT_GAP if "." in pair else SPEED_GAP for pair in zip(label, label[1:])]
    width = sum(SPEED_GLYPHS[c][0] for c in label) + sum(gaps)
    x = 12 - width / 2
    top = 12 - SPEED_GLYPH_HEIGHT / 2
    parts = []
    for i, c in enumerate(label):
        glyph_width, d = SPEED_GLYPHS[c]
        tokens = re.findall(r"[MLCZ]|-?\d+(?:\.\d+)?", d)
        out, numbers = [], []
        for t in tokens:
            if t in "MLCZ":
                out.append(t)
                continue
            numbers.append(float(t))
            if len(numbers) == 2:
                out.append(f"{round(numbers[0] + x, 2):g} {round(numbers[1] + top, 2):g}")
                numbers = []
        parts.append(" ".join(out))
        x += glyph_width + (gaps[i] if i < len(gaps) else 0)
    return " ".join(parts)


ICONS = [
    "add_photo_24", "arrow_right_16", "audio_player_left_32", "audio_player_left_40", "audio_player_pause_40", "audio_player_replay_32",
    "audio_player_replay_stop_32", "audio_player_right_32", "audio_player_right_40", "audio_player_up_16",
    "audio_player_x075_x24", "audio_player_x125_x24", "audio_player_x15_x24", "audio_player_x175_x24",
    "audio_player_x1_x24", "audio_player_x2_x24", "back_32", "camera_24", "check_16", "chevron_right_16", "cross_24", "cross_32",
    "cup_24", "down_32", "download_12", "drag_handler_16", "edit_16", "expand_24", "flag_24", "globe_16", "info_24", "info_32",
    "link_16", "manage_24", "menu_24", "next_32", "opened_book_blue_32", "pause_round_40", "pen_24", "people_24",
    "photo_library_24", "play_round_40", "plus_16", "plus_24", "refresh_24", "return_32", "settings_24", "settings_32", "share_16",
    "share_24", "sort_16", "success_star_90", "translate_24", "trash_24", "treat_star_24", "treat_star_plain", "undo_24", "verified_24",
    "visibility_off_24", "visibility_on_16", "visibility_on_24", "warning_12",
]

FILLED = {"treat_star": "#FFB020", "success_star": "#FFB020", "verified": None, "opened_book_blue": None}
COLOURED = {"opened_book_blue": "#3D7BF7", "verified": "#3D7BF7"}


def svg(name: str) -> str:
    speed = re.match(r"audio_player_(x\d+)_x(\d+)$", name)
    m = re.match(r"(.*?)_(\d+)$", name)
    base, size = (m.group(1), int(m.group(2))) if m else (name, 24)
    if speed:
        size = int(speed.group(2))
        label = SPEEDS[speed.group(1)]
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 24 24">'
                f'<rect id="pill" x="1.5" y="5" width="21" height="14" rx="7" fill="none" stroke="{INK}" stroke-width="1.6"/>'
                f'<path id="label" d="{speed_label_path(label + "x")}" fill="none" stroke="{INK}" '
                f'stroke-width="{SPEED_STROKE}" stroke-linecap="round" stroke-linejoin="round"/></svg>\n')
    key = base if base in STROKES else base.replace("_plain", "")
    d = STROKES[key]
    stroke = COLOURED.get(key, INK)
    fill = FILLED.get(key) or "none"
    width = 2 if size >= 24 else 2.4
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 24 24">'
            f'<path d="{d}" fill="{fill}" stroke="{stroke if fill == "none" else "#E08A00"}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/></svg>\n')


def main() -> None:
    out = os.path.join(os.path.dirname(__file__), "..", "host", "assets", "icons")
    os.makedirs(out, exist_ok=True)
    for name in ICONS:
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(svg(name))


if __name__ == "__main__":
    main()
