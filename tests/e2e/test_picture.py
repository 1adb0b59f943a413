"""The picture keeps its shape and leaves nothing behind, measured on screen grabs of the real
player: a 16:9 stream of one known colour shows on both sides of the ad panel that covers its
middle, and is drawn 16:9 with black bars in the normal view and in full screen, an anamorphic 720x576 stream flagged 16:9 is drawn 16:9 too, and the picture area
turns black on an audio-only channel, after a failed channel and after Stop."""

import os
import subprocess
import sys
import time

from content_site import content_site
from lumivo_e2e import check, click, keys, kill, main, screenshot, start_player, wait_for, window_geometry, windows_named

BINARY, CONTENT_TREE, CONTENT_SERVER, OUT = sys.argv[1:5]
TITLE = "Lumivo网络电视5.5 免安装版"
COLOUR = (120, 120, 120)  # grey reads the same whichever colour matrix the decoder assumes
SCREEN = (1280, 800)


def make_stream(path, video=None, seconds=60):
    """H.264/AAC in MPEG-TS; `video` is a lavfi source with extra filters, None for sound only."""
    args = ["ffmpeg", "-loglevel", "error", "-y"]
    if video:
        args += ["-f", "lavfi", "-i", f"{video[0]}:rate=25:duration={seconds}"]
    args += ["-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}"]
    if video:
        if video[1]:
            args += ["-vf", video[1]]
        args += ["-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p"]
    args += ["-c:a", "aac", "-f", "mpegts", str(path)]
    subprocess.run(args, check=True)


def serve_site():
    hexcolour = "0x%02x%02x%02x" % COLOUR
    videos = {
        "wide.ts": (f"color=c={hexcolour}:size=640x360", None),
        # PAL-sized and flagged 16:9 by its sample aspect ratio, as broadcast SD is.
        "anamorphic.ts": (f"color=c={hexcolour}:size=720x576", "setsar=64/45"),
        "sound.ts": None,
    }
    streams = {name: (lambda path, video=video: make_stream(path, video)) for name, video in videos.items()}
    return content_site(CONTENT_TREE, CONTENT_SERVER, "wide.ts", streams=streams,
                        channels={"ertao": "sound.ts", "santao1": "anamorphic.ts", "sitao1": "missing.ts"})


def grab(x, y, w, h):
    """The screen's pixels in a rectangle, as rows of (r, g, b)."""
    display = os.environ.get("DISPLAY", ":99")
    raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-video_size", f"{w}x{h}",
                          "-i", f"{display}+{x},{y}", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True).stdout
    check(len(raw) == w * h * 3, f"screen grab of {w}x{h} at ({x}, {y}) failed")
    return [[tuple(raw[(r * w + c) * 3:(r * w + c) * 3 + 3]) for c in range(w)] for r in range(h)]


def is_colour(p):
    return all(abs(a - b) <= 24 for a, b in zip(p, COLOUR))


def is_black(p):
    return max(p) <= 16


def picture_box(rows):
    """The rows and columns where the test colour covers more than half the line: (left, top,
    width, height) within the grab, or None."""
    counts = [sum(map(is_colour, row)) for row in rows]
    widest = max(counts)
    if widest < 16:
        return None
    lit_rows = [r for r, n in enumerate(counts) if n * 2 > widest]
    top, bottom = lit_rows[0], lit_rows[-1]
    middle = rows[(top + bottom) // 2]
    cols = [c for c, p in enumerate(middle) if is_colour(p)]
    return cols[0], top, cols[-1] - cols[0] + 1, bottom - top + 1


def player_rect(window):
    """The player on the screen in the normal view, from the layout's fixed strips around it (tree
    145 + edges 7 + 7 + 6 wide; caption 26, menu 21, bottom 13 high, top at 52). Its control bar
    at the foot is never the test colour."""
    x, y, w, h = window
    return x + 159, y + 52, w - 7 - 7 - 6 - 145, h - 26 - 21 - 13


def measure(rect, label):
    rows = grab(*rect)
    box = picture_box(rows)
    check(box is not None, f"{label}: no picture of the test colour in the player area {rect}")
    left, top, width, height = box
    aspect = width / height
    print(f"{label}: player area {rect[2]}x{rect[3]}, picture {width}x{height} at ({left}, {top}), "
          f"aspect {aspect:.3f}")
    # Black bars on both sides of the picture, the picture touching the area on the other axis.
    if top > 2:
        check(all(is_black(p) for p in rows[top // 2]), f"{label}: the bar above the picture is not black")
        check(all(is_black(p) for p in rows[top + height + 1]), f"{label}: the bar below the picture is not black")
    if left > 2:
        check(all(is_black(row[left // 2]) for row in rows[top:top + height]),
              f"{label}: the bar left of the picture is not black")
    return aspect


def black_share(rect):
    """Share of black pixels in the player's upper four fifths (clear of its control bar)."""
    x, y, w, h = rect
    rows = grab(x, y, w, h * 4 // 5)
    return sum(is_black(p) for row in rows[::4] for p in row[::4]) / sum(len(row[::4]) for row in rows[::4])


def test():
    site = serve_site()
    if not site:
        return
    server, sandbox = site.server, site.sandbox
    player = None
    try:
        player = start_player(BINARY, sandbox.env())
        wid = wait_for(lambda: windows_named(f"^{TITLE}$", player.pid), 30, "the main window")[0]
        time.sleep(1)
        window = window_geometry(wid)
        x, y = window[0], window[1]
        click(x + 40, y + 54)
        time.sleep(0.5)
        keys(wid, "Right", "Down", "Return")
        wait_for(lambda: "/stream/wide.ts" in server.requests, 15, "the 16:9 stream")
        rect = player_rect(window)

        # The ad panel on, as at start: it covers the middle of the picture, which shows on both
        # sides of it (drawn part by part around the panel).
        def beside_panel():
            middle = grab(*rect)[rect[3] // 2]
            return is_colour(middle[5]) and is_colour(middle[-5]) and not is_colour(middle[rect[2] // 2])

        wait_for(beside_panel, 20, "the test picture left and right of the ad panel")
        screenshot(os.path.join(OUT, "picture-beside-panel.png"))

        # The ad panel off ("关"), so the whole picture shows; the channel clicked again gives the
        # tree the keys back.
        click(x + 240, y + 41)
        click(x + 80, y + 68)
        wait_for(lambda: picture_box(grab(*rect)), 20, "the test picture in the player area")
        time.sleep(1)
        screenshot(os.path.join(OUT, "picture-normal.png"))
        aspect = measure(rect, "16:9 stream, normal view")
        check(abs(aspect - 16 / 9) < 0.03, f"normal view draws 16:9 as {aspect:.3f}:1")

        keys(wid, "F11")
        wait_for(lambda: window_geometry(wid)[2] == SCREEN[0], 10, "full screen")
        full = window_geometry(wid)
        rect = player_rect(full)
        time.sleep(1.5)
        screenshot(os.path.join(OUT, "picture-fullscreen.png"))
        aspect = measure(rect, "16:9 stream, full screen")
        check(abs(aspect - 16 / 9) < 0.03, f"full screen draws 16:9 as {aspect:.3f}:1")
        keys(wid, "Escape")
        wait_for(lambda: window_geometry(wid) == window, 10, f"the window back at {window}")
        rect = player_rect(window)

        # An audio-only channel: the last picture goes.
        keys(wid, "Down", "Return")
        wait_for(lambda: "/stream/sound.ts" in server.requests, 15, "the audio-only stream")
        wait_for(lambda: black_share(rect) > 0.99, 10, "a black picture area on the audio-only channel")
        screenshot(os.path.join(OUT, "picture-audio-only.png"))

        keys(wid, "Down", "Return")
        wait_for(lambda: "/stream/anamorphic.ts" in server.requests, 15, "the anamorphic stream")
        wait_for(lambda: picture_box(grab(*rect)), 20, "the anamorphic picture")
        time.sleep(1)
        aspect = measure(rect, "720x576 stream flagged 16:9, normal view")
        check(abs(aspect - 16 / 9) < 0.03, f"the anamorphic stream is drawn {aspect:.3f}:1")

        # A channel whose stream is missing: the previous picture goes with the failure.
        keys(wid, "Down", "Return")
        wait_for(lambda: "/stream/missing.ts" in server.requests, 15, "the missing stream")
        wait_for(lambda: black_share(rect) > 0.99, 20, "a black picture area after the failure")
        screenshot(os.path.join(OUT, "picture-failed.png"))

        # Stop clears it as well.
        keys(wid, "Up", "Return")
        wait_for(lambda: picture_box(grab(*rect)), 20, "the anamorphic picture again")
        keys(wid, "XF86AudioStop")
        wait_for(lambda: black_share(rect) > 0.99, 10, "a black picture area after Stop")
        check(player.poll() is None, "the player ended")
    finally:
        if player:
            kill(player)
        site.close()


main(test, OUT)
