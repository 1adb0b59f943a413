"""A termination request ends the player cleanly (exit code 0, within 2 s), also while a stream
is still opening right after a channel switch; the single-instance name is free again at once."""

import os
import signal
import socket
import subprocess
import sys
import time

from content_site import content_site
from lumivo_e2e import Fail, check, click, keys, kill, main, start_player, wait_for, window_geometry, windows_named

BINARY, CONTENT_TREE, CONTENT_SERVER = sys.argv[1:4]
TITLE = "Lumivo网络电视5.5 免安装版"
BOX = "Lumivo网络电视"


def test():
    # The stream's server accepts and never answers: the engine is still opening when the signal comes.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(16)
    site = content_site(CONTENT_TREE, CONTENT_SERVER, f"http://127.0.0.1:{silent.getsockname()[1]}/live.ts")
    if not site:
        silent.close()
        return
    server, sandbox = site.server, site.sandbox
    player = None
    try:
        for delay in (0.08, 0.12, 0.15):
            player = start_player(BINARY, sandbox.env())
            wid = wait_for(lambda: windows_named(f"^{TITLE}$", player.pid), 30, "the main window")[0]
            x, y, _, _ = window_geometry(wid)
            asked = server.requests.count("/asx/cctv/cctv1.asx")
            click(x + 40, y + 54)
            time.sleep(0.5)
            keys(wid, "Right", "Down", "Return")
            wait_for(lambda: server.requests.count("/asx/cctv/cctv1.asx") > asked, 15, "the CCTV-1 playlist request")
            time.sleep(delay)
            sent = time.monotonic()
            os.kill(player.pid, signal.SIGTERM)
            try:
                rc = player.wait(5)
            except subprocess.TimeoutExpired:
                raise Fail(f"SIGTERM {delay * 1000:.0f} ms after the switch did not end the player")
            took = time.monotonic() - sent
            print(f"SIGTERM {delay * 1000:.0f} ms after the switch: ended in {took * 1000:.0f} ms, code {rc}")
            check(rc == 0, f"exit code {rc} after SIGTERM")
            check(took < 2.0, f"ending took {took:.2f} s")

        # The name is free again: a new start shows its window, not the "already running" box.
        player = start_player(BINARY, sandbox.env())
        wait_for(lambda: windows_named(f"^{TITLE}$", player.pid), 30, "the main window of the next start")
        check(not windows_named(f"^{BOX}$", player.pid), "the next start was told an instance runs")
        os.kill(player.pid, signal.SIGINT)
        check(player.wait(5) == 0, "exit code after SIGINT")
    finally:
        if player:
            kill(player, signal.SIGKILL)
        site.close()
        silent.close()


main(test)
