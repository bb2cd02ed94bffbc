#!/usr/bin/env python3
"""Writes the SVG sources of the pictures that are long runs of near-identical frames: the
workers' strips (art/images/shared/pers_*.svg) and the map's caustic frames
(art/images/map/caustic_NN.svg). Run it by hand after changing it and commit its output with it;
imagegen renders the sources like every other picture.

    python3 tools/imagegen/make_frames.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "art", "images")


def f(v):
    """A coordinate with at most two decimals, without trailing zeros."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


# ----- the workers -----

CW, CH = 32, 40
# Sideways facing per direction row (0 down, 2 right, 4 up, 6 left, the odd rows between) and
# whether the back is turned.
SIDE = [0, 0.6, 1, 0.6, 0, -0.6, -1, -0.6]
BACK = [False, False, False, True, True, True, False, False]


def shade(hex_colour, factor):
    """The colour lightened (factor > 1) or darkened (factor < 1)."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    if factor >= 1:
        r, g, b = (int(c + (255 - c) * (factor - 1)) for c in (r, g, b))
    else:
        r, g, b = (int(c * factor) for c in (r, g, b))
    return "#%02X%02X%02X" % (min(255, r), min(255, g), min(255, b))


# The states: file, columns, tunic colour, what they hold or do.
WORKERS = [
    ("pers_porter_run", 8, "#3C78D8", "walk", "walking, in a blue tunic"),
    ("pers_porter_run_bag", 8, "#2F9E44", "bag", "walking home with a sack, in a green tunic"),
    ("pers_porter_repair", 6, "#E8590C", "hammer", "repairing with a hammer, in an orange tunic"),
    ("pers_porter_chop", 16, "#A61E4D", "axe", "chopping with an axe, in a crimson tunic"),
    ("pers_porter_hack", 18, "#5F3DC4", "pick", "hacking stone with a pick, in a violet tunic"),
    ("pers_porter_gather", 10, "#D6336C", "gather", "gathering into a basket, in a pink tunic"),
    ("pers_porter_dig", 8, "#8D6E63", "spade", "digging with a spade, in a brown tunic"),
    ("pers_porter_happy", 8, "#FAB005", "happy", "celebrating with both arms up, in a yellow tunic"),
    ("pers_worker_build", 20, "#1098AD", "hammer", "building with a hammer, in a teal tunic"),
    ("pers_on_boat", 8, "#4DABF7", "boat", "rowing a boat, in a sky-blue tunic"),
    ("pers_on_boat_bag", 8, "#69DB7C", "boatbag", "rowing a boat with a sack, in a light green tunic"),
]

SKIN, SKIN_D = "#F3CFA4", "#9A6A48"
HAIR = "#6A4424"
TROUSERS, TROUSERS_D = "#5A4634", "#2E2218"
SACK, SACK_D = "#C9A46A", "#6E5430"
WOOD, WOOD_D = "#B07A44", "#5A3A1E"
STEEL, STEEL_D = "#D8DCE4", "#5E6470"


def defs_for(colour):
    light, dark = shade(colour, 1.45), shade(colour, 0.45)
    return (
        '  <defs>\n'
        '    <linearGradient id="tunic" x1="0" y1="0" x2="1" y2="1">\n'
        '      <stop offset="0" stop-color="%s"/><stop offset="0.55" stop-color="%s"/>'
        '<stop offset="1" stop-color="%s"/>\n'
        '    </linearGradient>\n'
        '    <radialGradient id="skin" cx="0.35" cy="0.3" r="0.8">\n'
        '      <stop offset="0" stop-color="#FFE6C8"/><stop offset="1" stop-color="#E0AE80"/>\n'
        '    </radialGradient>\n'
        '    <linearGradient id="hull" x1="0" y1="0" x2="0" y2="1">\n'
        '      <stop offset="0" stop-color="#C88A4E"/><stop offset="1" stop-color="#6E4420"/>\n'
        '    </linearGradient>\n'
        '    <radialGradient id="sack" cx="0.35" cy="0.3" r="0.8">\n'
        '      <stop offset="0" stop-color="#E8CC94"/><stop offset="1" stop-color="#A8844C"/>\n'
        '    </radialGradient>\n'
        '    <filter id="soft" x="-50%%" y="-100%%" width="200%%" height="300%%">'
        '<feGaussianBlur stdDeviation="1"/></filter>\n'
        '  </defs>\n' % (light, colour, shade(colour, 0.7))), dark


def tool_shape(kind, hx, hy, angle):
    """A tool held at (hx, hy), its handle turned by angle degrees from upright."""
    g = '<g transform="translate(%s %s) rotate(%s)">' % (f(hx), f(hy), f(angle))
    handle = '<line x1="0" y1="2" x2="0" y2="-9" stroke="%s" stroke-width="2.4" stroke-linecap="round"/>' \
             '<line x1="0" y1="2" x2="0" y2="-9" stroke="%s" stroke-width="1.2" stroke-linecap="round"/>' % (WOOD_D, WOOD)
    if kind == "hammer":
        head = '<rect x="-3.5" y="-11.5" width="7" height="3.5" rx="0.8" fill="%s" stroke="%s" stroke-width="0.9"/>' % (STEEL, STEEL_D)
    elif kind == "axe":
        head = '<path d="M0,-10 L5,-12.5 Q6.5,-9 5,-5.5 L0,-7.5 Z" fill="%s" stroke="%s" stroke-width="0.9" stroke-linejoin="round"/>' % (STEEL, STEEL_D)
    elif kind == "pick":
        head = '<path d="M-6,-8 Q0,-12.5 6,-8 Q0,-10.5 -6,-8 Z" fill="%s" stroke="%s" stroke-width="1" stroke-linejoin="round"/>' % (STEEL, STEEL_D)
    else:  # spade: the grip at the hand, the blade at the far end
        handle = '<line x1="0" y1="-3" x2="0" y2="8" stroke="%s" stroke-width="2.4" stroke-linecap="round"/>' \
                 '<line x1="0" y1="-3" x2="0" y2="8" stroke="%s" stroke-width="1.2" stroke-linecap="round"/>' \
                 '<line x1="-2" y1="-3" x2="2" y2="-3" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % (WOOD_D, WOOD, WOOD_D)
        head = '<path d="M-2.8,7 H2.8 V11 Q0,13.5 -2.8,11 Z" fill="%s" stroke="%s" stroke-width="0.9" stroke-linejoin="round"/>' % (STEEL, STEEL_D)
    return g + handle + head + '</g>'


def worker_cel(kind, colour, dark, row, col, columns):
    side = SIDE[row]
    back = BACK[row]
    t = col / columns                      # 0 .. 1 through the cycle
    phase = 2 * math.pi * t
    swing = math.sin(phase)                # -1 .. 1
    cx = 16.0
    parts = []
    boat = kind in ("boat", "boatbag")
    working = kind in ("hammer", "axe", "pick", "spade")
    bob = 0.0
    if kind in ("walk", "bag"):
        bob = -abs(math.sin(phase)) * 1.0
    if kind == "happy":
        bob = -abs(math.sin(phase)) * 3.0
    if kind == "gather":
        bob = (1 - math.cos(phase)) * 1.5   # bends down and up
    top = 9.0 + bob                        # head centre y
    # Ground shadow.
    if not boat:
        parts.append('<ellipse cx="16" cy="37.2" rx="%s" ry="2.2" fill="#000" opacity="0.3" filter="url(#soft)"/>'
                     % f(7 - 0.8 * abs(bob)))
    # A sack on the back is drawn first when the figure faces us or to the side.
    sack_at = None
    if kind in ("bag", "boatbag"):
        sack_at = (cx - side * 5.5, top + 9.5)
        if not back:
            parts.append('<ellipse cx="%s" cy="%s" rx="5" ry="5.5" fill="url(#sack)" stroke="%s" stroke-width="1.2"/>'
                         % (f(sack_at[0]), f(sack_at[1]), SACK_D))
    # Legs.
    if not boat:
        stride = swing * (3.2 if kind in ("walk", "bag", "happy") else 0.8)
        if abs(side) < 0.3:
            # Seen from the front or back the legs lift in turn.
            lift_l = max(0.0, swing) * 2.2 if kind in ("walk", "bag", "happy") else 0
            lift_r = max(0.0, -swing) * 2.2 if kind in ("walk", "bag", "happy") else 0
            legs = [(cx - 2.6, 36 - lift_l), (cx + 2.6, 36 - lift_r)]
            hips = [(cx - 2.2, top + 16), (cx + 2.2, top + 16)]
        else:
            legs = [(cx - stride * side, 36 - max(0, swing) * 1.2), (cx + stride * side, 36 - max(0, -swing) * 1.2)]
            hips = [(cx - 0.8, top + 16), (cx + 0.8, top + 16)]
        for (hx, hy), (fx, fy) in zip(hips, legs):
            parts.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="3.6" stroke-linecap="round"/>'
                         % (f(hx), f(hy), f(fx), f(fy - 1), TROUSERS_D))
            parts.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="2.2" stroke-linecap="round"/>'
                         % (f(hx), f(hy), f(fx), f(fy - 1), TROUSERS))
            parts.append('<ellipse cx="%s" cy="%s" rx="2.2" ry="1.3" fill="#3A2618"/>' % (f(fx + side * 0.8), f(fy - 0.2)))
    else:
        # The boat: a wooden hull with a light rim, water lapping at it.
        rock = swing * 0.8
        hull = ('<g transform="translate(0 %s)">'
                '<ellipse cx="16" cy="35.5" rx="15" ry="2.6" fill="#1E4E80" opacity="0.35" filter="url(#soft)"/>'
                '<path d="M2,27 H30 Q28,36 22,36.5 H10 Q4,36 2,27 Z" fill="url(#hull)" stroke="#4A2A10" stroke-width="1.4" stroke-linejoin="round"/>'
                '<path d="M3.5,28.2 H28.5" stroke="#E8B880" stroke-width="1" stroke-linecap="round"/>'
                '<path d="M8,32 H24" stroke="#5A3416" stroke-width="0.8" opacity="0.7"/>'
                '</g>' % f(rock))
    # Body: a tunic with a belt.
    body_w = 9.0 if abs(side) < 0.3 else 7.5
    bt, bb = top + 5.0, top + 17.0
    if boat:
        bt, bb = top + 6.5, top + 17.0
    parts.append('<path d="M%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s Z" fill="url(#tunic)" stroke="%s" stroke-width="1.4" stroke-linejoin="round"/>'
                 % (f(cx - body_w / 2 + 0.5), f(bt + 1), f(cx), f(bt - 1.2), f(cx + body_w / 2 - 0.5), f(bt + 1),
                    f(cx + body_w / 2 + 0.8), f(bb), f(cx), f(bb + 1.4), f(cx - body_w / 2 - 0.8), f(bb),
                    f(cx - body_w / 2 + 0.5), f(bt + 1), f(cx - body_w / 2), f(bt + 0.6), f(cx - body_w / 2 + 0.5), f(bt + 1), dark))
    parts.append('<path d="M%s,%s H%s" stroke="#4A3020" stroke-width="1.3"/>' % (f(cx - body_w / 2 - 0.2), f(bt + 8.5), f(cx + body_w / 2 + 0.2)))
    parts.append('<path d="M%s,%s Q%s,%s %s,%s" stroke="#FFFFFF" stroke-width="0.9" fill="none" opacity="0.45" stroke-linecap="round"/>'
                 % (f(cx - body_w / 2 + 1.4), f(bt + 6), f(cx - body_w / 2 + 1.2), f(bt + 2.5), f(cx - 0.5), f(bt + 0.9)))
    if boat:
        parts.append(hull)
    # Arms and what the hands hold.
    shoulder_y = bt + 2.0
    arms = []
    held = None
    if kind in ("walk", "bag", "boat", "boatbag"):
        a = swing * (3.0 if not boat else 0.0)
        if boat:
            # Rowing: both hands forward and back on the oar.
            r = math.cos(phase) * 3.0
            arms = [(cx - body_w / 2, shoulder_y, cx - body_w / 2 - 2 + r * 0.3, shoulder_y + 6 + r * 0.4),
                    (cx + body_w / 2, shoulder_y, cx + body_w / 2 + 2 + r * 0.3, shoulder_y + 6 - r * 0.4)]
            oar_x = cx + (body_w / 2 + 2.5) * (1 if side >= 0 else -1) + r * 0.6
            held = ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>'
                    '<ellipse cx="%s" cy="%s" rx="1.4" ry="2.6" fill="%s" stroke="%s" stroke-width="0.6"/>'
                    % (f(oar_x - r * 0.8), f(shoulder_y + 4), f(oar_x + r * 1.6), f(34), WOOD_D,
                       f(oar_x + r * 1.6), f(34.5), WOOD, WOOD_D))
        else:
            arms = [(cx - body_w / 2, shoulder_y, cx - body_w / 2 - 1.2 - a * side * 0.5, shoulder_y + 7 - abs(a) * 0.2),
                    (cx + body_w / 2, shoulder_y, cx + body_w / 2 + 1.2 + a * side * 0.5, shoulder_y + 7 - abs(a) * 0.2)]
            if abs(side) < 0.3:
                arms[0] = (arms[0][0], arms[0][1], arms[0][2], shoulder_y + 7 - a * 0.8)
                arms[1] = (arms[1][0], arms[1][1], arms[1][2], shoulder_y + 7 + a * 0.8)
    elif kind == "happy":
        lift = 0.5 + 0.5 * abs(math.sin(phase))
        arms = [(cx - body_w / 2, shoulder_y, cx - body_w / 2 - 3.5, shoulder_y - 5 - 3 * lift),
                (cx + body_w / 2, shoulder_y, cx + body_w / 2 + 3.5, shoulder_y - 5 - 3 * lift)]
    elif kind == "gather":
        reach = (1 - math.cos(phase)) * 2.5
        arms = [(cx - body_w / 2, shoulder_y, cx - 2 - side * 2, shoulder_y + 8 + reach),
                (cx + body_w / 2, shoulder_y, cx + 2 + side * 2, shoulder_y + 8 + reach)]
        bx = cx + side * 7 if abs(side) > 0.3 else cx + 8
        held = ('<path d="M%s,31 h8 l-1.2,5.5 h-5.6 Z" fill="url(#sack)" stroke="%s" stroke-width="1.1" stroke-linejoin="round"/>'
                '<path d="M%s,31 q4,-4 8,0" fill="none" stroke="%s" stroke-width="1"/>'
                '<circle cx="%s" cy="31.2" r="1.4" fill="#D8324A"/><circle cx="%s" cy="30.8" r="1.3" fill="#E84A5A"/>'
                % (f(bx - 4), SACK_D, f(bx - 4), SACK_D, f(bx - 1.5), f(bx + 1.5)))
    else:
        # Working: the tool rises and falls through the cycle.
        hand_side = 1 if side >= 0 else -1
        if abs(side) < 0.3:
            hand_side = 1
        lift = 0.5 + 0.5 * math.cos(phase)          # 1 raised, 0 struck
        if kind == "spade":
            lift = 0.5 + 0.5 * math.cos(phase)
            hx = cx + hand_side * (body_w / 2 + 1.5)
            hy = shoulder_y + 5 + (1 - lift) * 3
            angle = hand_side * (15 + 20 * (1 - lift))
        else:
            hx = cx + hand_side * (body_w / 2 + 1.0 + 2.0 * (1 - lift))
            hy = shoulder_y + 1 - 4 * lift + 6 * (1 - lift)
            angle = hand_side * (-20 + 110 * (1 - lift))
        arms = [(cx - hand_side * body_w / 2, shoulder_y, cx - hand_side * (body_w / 2 + 1.2), shoulder_y + 6.5),
                (cx + hand_side * body_w / 2, shoulder_y, hx, hy)]
        held = tool_shape(kind, hx, hy, angle)
        if kind == "hammer" and row in (0, 1, 7):
            # The board being hammered at, in front of the feet.
            parts.append('<rect x="5" y="33.5" width="22" height="3" rx="0.6" fill="#C89A5E" stroke="#6E4A24" stroke-width="0.8"/>')
    behind_tool = back and held is not None and kind not in ("gather",)
    if behind_tool:
        parts.insert(1, held)
    for x1, y1, x2, y2 in arms:
        parts.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="3.4" stroke-linecap="round"/>'
                     % (f(x1), f(y1), f(x2), f(y2), dark))
        parts.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="url(#tunic)" stroke-width="2" stroke-linecap="round"/>'
                     % (f(x1), f(y1), f(x2), f(y2)))
        parts.append('<circle cx="%s" cy="%s" r="1.5" fill="url(#skin)" stroke="%s" stroke-width="0.7"/>' % (f(x2), f(y2), SKIN_D))
    # Head: skin, hair, and the face where the figure looks our way.
    hx = cx + side * 0.8
    parts.append('<circle cx="%s" cy="%s" r="4.6" fill="url(#skin)" stroke="%s" stroke-width="1.2"/>' % (f(hx), f(top), SKIN_D))
    if back:
        parts.append('<path d="M%s,%s A4.6,4.6 0 0 1 %s,%s Q%s,%s %s,%s Z" fill="%s" stroke="#3A2412" stroke-width="0.8"/>'
                     % (f(hx - 4.6), f(top + 0.5), f(hx + 4.6), f(top + 0.5), f(hx), f(top + 3.5), f(hx - 4.6), f(top + 0.5), HAIR))
    else:
        parts.append('<path d="M%s,%s A4.6,4.6 0 0 1 %s,%s Q%s,%s %s,%s Z" fill="%s" stroke="#3A2412" stroke-width="0.8"/>'
                     % (f(hx - 4.6), f(top - 0.6), f(hx + 4.6), f(top - 0.6), f(hx - side * 2), f(top - 2.6), f(hx - 4.6), f(top - 0.6), HAIR))
        if abs(side) < 0.3:
            parts.append('<circle cx="%s" cy="%s" r="0.75" fill="#2A1A10"/><circle cx="%s" cy="%s" r="0.75" fill="#2A1A10"/>'
                         % (f(hx - 1.6), f(top + 0.8), f(hx + 1.6), f(top + 0.8)))
            if kind == "happy":
                parts.append('<path d="M%s,%s q1.6,1.6 3.2,0" stroke="#7A2A1A" stroke-width="0.8" fill="none"/>' % (f(hx - 1.6), f(top + 2.2)))
        else:
            ex = hx + side * 2.4
            parts.append('<circle cx="%s" cy="%s" r="0.75" fill="#2A1A10"/>' % (f(ex), f(top + 0.8)))
            parts.append('<circle cx="%s" cy="%s" r="0.9" fill="#E8A880"/>' % (f(hx + side * 4.4), f(top + 1.8)))
    parts.append('<circle cx="%s" cy="%s" r="1.3" fill="#FFFFFF" opacity="0.5"/>' % (f(hx - 1.8), f(top - 1.9)))
    if held is not None and not behind_tool:
        parts.append(held)
    if sack_at is not None and back:
        parts.append('<ellipse cx="%s" cy="%s" rx="5.2" ry="5.6" fill="url(#sack)" stroke="%s" stroke-width="1.2"/>'
                     '<path d="M%s,%s q2,-1.5 4,0" stroke="%s" stroke-width="0.9" fill="none"/>'
                     % (f(cx), f(top + 10), SACK_D, f(cx - 2), f(top + 6), SACK_D))
    return parts


def write_worker(name, columns, colour, kind, about):
    defs, dark = defs_for(colour)
    w, h = CW * columns, CH * 8
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (w, h, w, h),
             '  <!-- A worker %s: %d frames across, eight directions down (down, down-right,' % (about, columns),
             '       right, up-right, up, up-left, left, down-left), 32 x 40 cels. Written by',
             '       tools/imagegen/make_frames.py. -->',
             defs.rstrip("\n")]
    for row in range(8):
        for col in range(columns):
            cel = row * columns + col
            lines.append('  <g id="cel%d" transform="translate(%d %d)">' % (cel, col * CW, row * CH))
            lines.append('    <svg width="32" height="40" overflow="hidden">')
            for p in worker_cel(kind, colour, dark, row, col, columns):
                lines.append('      ' + p)
            lines.append('    </svg>')
            lines.append('  </g>')
    lines.append('</svg>')
    write(os.path.join(ART, "shared", name + ".svg"), "\n".join(lines) + "\n")


def write_balloon(name, colour, with_bag):
    defs, dark = defs_for(colour)
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="96" height="40" viewBox="0 0 96 40">',
             '  <!-- A worker in a balloon, three cels across (the balloon sways left, upright, right)%s.' %
             (", a sack in the basket" if with_bag else ""),
             '       Written by tools/imagegen/make_frames.py. -->',
             defs.rstrip("\n"),
             '  <defs>',
             '    <radialGradient id="envelope" cx="0.35" cy="0.3" r="0.8">',
             '      <stop offset="0" stop-color="%s"/><stop offset="0.6" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
             % (shade(colour, 1.5), colour, shade(colour, 0.55)),
             '    </radialGradient>',
             '  </defs>']
    for col, tilt in enumerate((-6, 0, 6)):
        lines.append('  <g id="cel%d" transform="translate(%d 0)">' % (col, col * 32))
        lines.append('    <svg width="32" height="40" overflow="hidden"><g transform="rotate(%d 16 34)">' % tilt)
        lines.append('      <path d="M16,1.5 C26,1.5 29,9 27,15 C25.5,19.5 20,22 18.5,24 H13.5 C12,22 6.5,19.5 5,15 C3,9 6,1.5 16,1.5 Z" '
                     'fill="url(#envelope)" stroke="%s" stroke-width="1.4" stroke-linejoin="round"/>' % dark)
        lines.append('      <path d="M16,2 C12,6 12,18 14.5,24 M16,2 C20,6 20,18 17.5,24" fill="none" stroke="%s" stroke-width="0.8" opacity="0.6"/>' % dark)
        lines.append('      <ellipse cx="11" cy="7.5" rx="3" ry="2" fill="#FFFFFF" opacity="0.55"/>')
        lines.append('      <path d="M13.5,24 L11.5,30 M18.5,24 L20.5,30" stroke="#5A3A1E" stroke-width="0.8"/>')
        lines.append('      <circle cx="16" cy="27.2" r="2.4" fill="url(#skin)" stroke="%s" stroke-width="0.8"/>' % SKIN_D)
        lines.append('      <path d="M13.6,26.8 A2.4,2.4 0 0 1 18.4,26.8 Z" fill="%s"/>' % HAIR)
        if with_bag:
            lines.append('      <ellipse cx="20" cy="29.5" rx="2.6" ry="2.4" fill="url(#sack)" stroke="%s" stroke-width="0.8"/>' % SACK_D)
        lines.append('      <path d="M10.5,30 H21.5 L20.5,36 H11.5 Z" fill="#B88450" stroke="#5A3A1E" stroke-width="1.2" stroke-linejoin="round"/>')
        lines.append('      <path d="M11,32.5 H21 M11.3,34.5 H20.7" stroke="#7A5028" stroke-width="0.6"/>')
        lines.append('    </g></svg>')
        lines.append('  </g>')
    lines.append('</svg>')
    write(os.path.join(ART, "shared", name + ".svg"), "\n".join(lines) + "\n")


# ----- the caustics -----

# Ribbons of light: each a closed wavy loop that drifts on a circle of its own and breathes;
# every loop is drawn in the nine tile positions, so that the frame repeats seamlessly.
LOOPS = [
    # cx, cy, radius, drift radius, drift turns, start angle, lobes
    (30, 30, 15, 6, 1, 0.0, 5),
    (92, 40, 18, 5, -1, 1.3, 6),
    (60, 88, 16, 7, 1, 2.6, 5),
    (110, 104, 12, 4, -1, 4.0, 4),
    (18, 100, 11, 5, 1, 5.1, 4),
    (70, 14, 10, 4, -1, 0.7, 4),
]


def loop_path(cx, cy, radius, lobes, wobble):
    points = []
    for i in range(48):
        a = 2 * math.pi * i / 48
        r = radius * (1 + 0.22 * math.sin(lobes * a + wobble))
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = "M%s,%s " % (f(points[0][0]), f(points[0][1]))
    d += " ".join("L%s,%s" % (f(x), f(y)) for x, y in points[1:])
    return d + " Z"


def write_caustic(k):
    t = (k - 1) / 32.0
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">',
             '  <!-- Caustic frame %d of 32: soft wavy ribbons of light drifting over the water, laid over' % k,
             '       the map where its mask is white. Tileable; frame 32 leads back to frame 1. Written by',
             '       tools/imagegen/make_frames.py. -->',
             '  <defs><filter id="glow" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="1.1"/></filter></defs>',
             '  <g filter="url(#glow)" fill="none" stroke-linejoin="round">']
    for cx, cy, radius, drift, turns, start, lobes in LOOPS:
        a = start + 2 * math.pi * turns * t
        x, y = cx + drift * math.cos(a), cy + drift * math.sin(a)
        r = radius * (1 + 0.12 * math.sin(2 * math.pi * t + start))
        wobble = 2 * math.pi * t * (1 if turns > 0 else -1) * 2 + start
        d = loop_path(0, 0, r, lobes, wobble)
        for ox in (-128, 0, 128):
            for oy in (-128, 0, 128):
                px, py = x + ox, y + oy
                if px + r * 1.4 < 0 or px - r * 1.4 > 128 or py + r * 1.4 < 0 or py - r * 1.4 > 128:
                    continue
                lines.append('    <path transform="translate(%s %s)" d="%s" stroke="#FFFFFF" stroke-opacity="0.7" stroke-width="2.6"/>'
                             % (f(px), f(py), d))
                lines.append('    <path transform="translate(%s %s)" d="%s" stroke="#E8FCFF" stroke-opacity="0.9" stroke-width="1"/>'
                             % (f(px), f(py), d))
    lines.append('  </g>')
    lines.append('</svg>')
    write(os.path.join(ART, "map", "caustic_%02d.svg" % k), "\n".join(lines) + "\n")


def main():
    for name, columns, colour, kind, about in WORKERS:
        write_worker(name, columns, colour, kind, about)
    write_balloon("pers_on_balloon", "#F783AC", False)
    write_balloon("pers_on_balloon_bag", "#94D82D", True)
    for k in range(1, 33):
        write_caustic(k)


if __name__ == "__main__":
    main()
