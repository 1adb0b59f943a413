"""A channel plays end to end: the player against a local content server whose playlists name
an FFmpeg test stream. Keyboard only after one click: expand the category, Enter on the channel.
A region node and a channel without a stream change nothing. At rest after start the playback
engine's libraries are not in the process (the web engine's are); opening a group of channels
brings them."""

import os
import sys
import time

from content_site import content_site
from lumivo_e2e import (check, keys, kill, lit_share, main, picture_band, screenshot, click, start_player,
                        wait_for, window_geometry, windows_named)

BINARY, CONTENT_TREE, CONTENT_SERVER, OUT = sys.argv[1:5]
TITLE = "Lumivo网络电视5.5 免安装版"


def mapped(pid, library):
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as f:
        return library in f.read()


def playlist_requests(server):
    return [p for p in server.requests if p.startswith("/asx/")]


def test():
    site = content_site(CONTENT_TREE, CONTENT_SERVER, "test.ts", streams={"test.ts": {}})
    if not site:
        return
    server, sandbox = site.server, site.sandbox
    player = None
    try:
        player = start_player(BINARY, sandbox.env())
        wid = wait_for(lambda: windows_named(f"^{TITLE}$", player.pid), 30, "the main window")[0]
        x, y, _, _ = window_geometry(wid)
        wait_for(lambda: mapped(player.pid, "libQt6WebEngineCore"), 30, "the web engine loaded after the first paint")
        time.sleep(1)
        check(not mapped(player.pid, "libmpv"), "the playback engine's library is loaded before anything is played")
        # Focus the tree on its first row ("中央电视台"), then the keyboard does the rest.
        click(x + 40, y + 54)
        time.sleep(0.5)
        # Opening a group of channels says a channel is about to be chosen: the engine comes in.
        keys(wid, "Right")
        wait_for(lambda: mapped(player.pid, "libmpv"), 30, "the playback engine loaded once a group was opened")
        keys(wid, "Down", "Return")
        wait_for(lambda: "/asx/cctv/cctv1.asx" in server.requests, 15, "the CCTV-1 playlist request")
        wait_for(lambda: "/stream/test.ts" in server.requests, 15, "the stream request")
        # The player's picture beside the ad panel.
        band = picture_band(x, y)
        wait_for(lambda: lit_share(*band) > 0.3, 20, "a picture in the player area")
        screenshot(os.path.join(OUT, "channel-playing.png"))
        check(mapped(player.pid, "libmpv"), "playing without the playback engine's library in the process")

        asked = len(playlist_requests(server))
        # A region: Left to the category, collapse, down to "地方电视台", expand, down to "北京市".
        keys(wid, "Left", "Left", "Down", "Right", "Down", "Return")
        # A channel without a stream: collapse, down to "港台电视台", expand, type to "IMTV网络电视".
        keys(wid, "Left", "Left", "Down", "Right", "I", "M", "T", "V", "Return")
        time.sleep(2)
        check(len(playlist_requests(server)) == asked, f"a node without a stream opened something: {server.requests[-5:]}")
        check(lit_share(*band) > 0.3, "the picture stopped after clicks that should change nothing")
        screenshot(os.path.join(OUT, "after-region-and-unlisted.png"))
        check(player.poll() is None, "the player ended")
        kill(player)
        written = sandbox.written()
        check(not written, f"playing wrote files: {written[:10]}")
    finally:
        if player:
            kill(player)
        site.close()


main(test, OUT)
