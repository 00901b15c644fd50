#!/usr/bin/env python3
"""Turns a tmux capture with escape sequences (capture-pane -e) into an HTML page that shows
the terminal's cells in their colours."""
import html
import re
import sys

# The terminal's 16 colours, as a classic text-mode screen shows them.
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]
DEFAULT_FG, DEFAULT_BG = 7, 0


def cells(line, state):
    """The line's characters with their (foreground, background) palette indices. The colours
    carry over from one line to the next, as tmux writes them."""
    fg, bg = state
    out = []
    pos = 0
    for match in re.finditer(r"\x1b\[([0-9;]*)([A-Za-z])", line):
        for ch in line[pos:match.start()]:
            out.append((ch, fg, bg))
        pos = match.end()
        if match.group(2) != "m":
            continue
        params = [int(p) if p else 0 for p in match.group(1).split(";")] or [0]
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0:
                fg, bg = DEFAULT_FG, DEFAULT_BG
            elif 30 <= p <= 37:
                fg = p - 30
            elif 90 <= p <= 97:
                fg = p - 90 + 8
            elif 40 <= p <= 47:
                bg = p - 40
            elif 100 <= p <= 107:
                bg = p - 100 + 8
            elif p == 39:
                fg = DEFAULT_FG
            elif p == 49:
                bg = DEFAULT_BG
            elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                if p == 38:
                    fg = params[i + 2] & 15
                else:
                    bg = params[i + 2] & 15
                i += 2
            i += 1
    for ch in line[pos:]:
        out.append((ch, fg, bg))
    state[:] = [fg, bg]
    return out


def main():
    cols, rows = int(sys.argv[1]), int(sys.argv[2])
    lines = sys.stdin.read().split("\n")[:rows]
    body = []
    state = [DEFAULT_FG, DEFAULT_BG]
    for line in lines:
        row = cells(line, state)
        row += [(" ", DEFAULT_FG, DEFAULT_BG)] * (cols - len(row))
        spans = []
        for ch, fg, bg in row[:cols]:
            spans.append('<span style="color:%s;background:%s">%s</span>'
                         % (PALETTE[fg], PALETTE[bg], html.escape(ch)))
        body.append("".join(spans))
    print("""<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
body { margin: 0; background: #000; }
pre { margin: 0; padding: 8px; font: 16px/1.2 "DejaVu Sans Mono", monospace; }
</style></head><body><pre>%s</pre></body></html>""" % "\n".join(body))


if __name__ == "__main__":
    main()
