#!/usr/bin/env python3
"""Writes the code points the game can draw, one "U+XXXX" a line, for the font subsetter.

The set: printable ASCII (digits, punctuation, the Latin letters of English texts and key help), every other
character that appears in the given sources (the HUD's translations and composed Arabic texts), and every
Arabic presentation form, since the HUD's own shaper draws letters through those forms rather than through the
font's substitution tables.

usage: GlyphSet.py OUTPUT SOURCE...
"""
import sys

ALWAYS = (
    list(range(0x20, 0x7F))  # printable ASCII
    + [0xA0, 0xB7, 0xD7, 0x2013, 0x2014, 0x2026, 0x2022]  # no-break space, middle dot, times, dashes, ellipsis, bullet
    + [0x060C, 0x061B, 0x061F, 0x0640]  # Arabic comma, semicolon, question mark, tatweel
    + list(range(0x064B, 0x0653))  # harakat, drawn as marks
    + list(range(0x0660, 0x066D))  # Arabic-Indic digits, percent and separators
    + list(range(0xFE70, 0xFEFD))  # presentation forms B: the contextual forms and lam-alef ligatures
)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    points = set(ALWAYS)
    for path in argv[2:]:
        with open(path, encoding="utf-8") as f:
            for ch in f.read():
                c = ord(ch)
                # Controls, the bidirectional marks and the private use area never reach the glyph renderer.
                if c > 0x7F and not (0x200B <= c <= 0x200F or 0x202A <= c <= 0x202E or 0xE000 <= c <= 0xF8FF):
                    points.add(c)
    text = "".join("U+%04X\n" % c for c in sorted(points))
    with open(argv[1], "w", encoding="ascii") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
