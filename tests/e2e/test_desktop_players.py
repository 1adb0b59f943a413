"""The desktop's media controls end to end, on a session bus of the test's own: the radio window
plays a local icecast2 station whose now-playing title the station changes through icecast's admin
interface; the main window's TV player plays beside it. A real MPRIS client (playerctl) lists both
players, reads the radio's title, station and status as they change, drives the TV player's
transport and volume, and the desktop's Raise brings the radio back from the notification area.

    test_desktop_players.py HOST_BINARY OUT_DIR
"""

import os
import subprocess
import sys
import tempfile
import time

from host_program import Program
from icecast import Icecast
from lumivo_e2e import (Fail, Sandbox, StaticServer, check, click, kill, main, make_test_stream, screenshot,
                        start_player, wait_for, windows_named)

BINARY, OUT = sys.argv[1:3]
RADIO_TITLE = "Lumivo网络收音机1.0 迷你免安装版"
STATION = "北京音乐广播"
CHANNEL = "CCTV-1综合"
PLAYING, PAUSED, STOPPED = 3, 4, 5  # PlaybackStage


def playerctl(*args, player=None):
    command = ["playerctl", *(["-p", player] if player else []), *args]
    result = subprocess.run(command, capture_output=True, text=True, timeout=20)
    return result.stdout.strip()


def log(title, text):
    print(f"$ {title}\n{text}\n", flush=True)


def test():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise Fail("no session bus: run under dbus-run-session")
    site = tempfile.mkdtemp(prefix="lumivo-tv-")
    make_test_stream(os.path.join(site, "tv.ts"), seconds=300)
    web = StaticServer(site, 0)
    station = Icecast()
    sandbox = Sandbox()
    env = sandbox.env()
    env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    proc = None
    try:
        station.set_title("Artist One - 第一首")
        proc = start_player(BINARY, env, interactive=True)
        program = Program(proc)
        _, _, x, y = program.expect("ready ", 60).split()
        radio = f"lumivo.radio.instance{proc.pid}"
        tv = f"lumivo.tv.instance{proc.pid}"

        program.send(f"caption {STATION}")
        program.send(f"play {station.url}")
        wait_for(lambda: playerctl("status", player=radio) == "Playing", 30, "the radio playing, seen over MPRIS")
        wait_for(lambda: playerctl("metadata", "title", player=radio) == "Artist One - 第一首", 30,
                 "the station's now-playing title over MPRIS")
        check(playerctl("metadata", "artist", player=radio) == STATION,
              f"the station is not the artist: {playerctl('metadata', player=radio)}")
        wait_for(lambda: program.state()["status"] == "正在播放：Artist One - 第一首", 10,
                 "the title in the radio's status line")

        # The station moves on; its next title carries a direction override and a bell.
        station.set_title("Artist Two - \u202eevil\x07 第二首")
        wait_for(lambda: playerctl("metadata", "title", player=radio) == "Artist Two - evil 第二首", 30,
                 "the new title, cleaned, over MPRIS")
        check(program.state()["status"] == "正在播放：Artist Two - evil 第二首",
              f"the status line did not follow: {program.state()}")
        screenshot(os.path.join(OUT, "radio-now-playing.png"))

        # The main window's player beside it.
        program.send("tv")
        program.expect("tv ready", 60)
        program.send(f"tvplay http://127.0.0.1:{web.httpd.server_address[1]}/tv.ts|{CHANNEL}")
        wait_for(lambda: playerctl("status", player=tv) == "Playing", 30, "the TV playing, seen over MPRIS")
        players = playerctl("-l")
        log("playerctl -l", players)
        log("playerctl -a metadata", playerctl("-a", "metadata"))
        check(sorted(players.split()) == sorted([radio, tv]), f"playerctl lists {players.split()}")
        check(playerctl("metadata", "title", player=tv) == CHANNEL, "the channel is not the TV player's title")
        screenshot(os.path.join(OUT, "radio-and-tv.png"))

        # The TV's transport and volume from the desktop; the radio plays on untouched.
        playerctl("pause", player=tv)
        wait_for(lambda: program.tv_state()["paused"] == 1, 10, "the TV paused")
        check(playerctl("status", player=tv) == "Paused", "the TV does not report Paused")
        playerctl("play-pause", player=tv)
        wait_for(lambda: program.tv_state() == {"stage": PLAYING, "paused": 0, "volume": 12}, 10, "the TV playing again")
        playerctl("volume", "0.3", player=tv)
        wait_for(lambda: program.tv_state()["volume"] == 30, 10, "the TV's volume control at 30")
        check(playerctl("volume", player=tv).startswith("0.3"), f"volume {playerctl('volume', player=tv)}")
        playerctl("stop", player=tv)
        wait_for(lambda: program.tv_state()["stage"] == STOPPED, 10, "the TV stopped")
        check(program.state()["stage"] == PLAYING, f"the radio stopped with the TV: {program.state()}")

        # 最小化 into the notification area, then the desktop's Raise brings the window back.
        click(int(x), int(y))
        wait_for(lambda: not windows_named(f"^{RADIO_TITLE}$", proc.pid), 10, "the radio in the tray")
        check(program.state()["icons"] == 1, f"no tray icon: {program.state()}")
        subprocess.run(["dbus-send", "--session", "--print-reply", f"--dest=org.mpris.MediaPlayer2.{radio}",
                        "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Raise"], check=True,
                       capture_output=True, timeout=20)
        wait_for(lambda: windows_named(f"^{RADIO_TITLE}$", proc.pid), 10, "the radio back on screen")
        state = program.state()
        check(state["visible"] == 1 and state["icons"] == 0 and state["stage"] == PLAYING, f"not restored: {state}")

        program.send("quit")
        proc.wait(20)
        check(proc.returncode == 0, f"the program ended with {proc.returncode}")
        wait_for(lambda: playerctl("-l") in ("", "No players found"), 10, "both players off the bus")
    finally:
        if proc:
            kill(proc)
        station.close()
        web.close()
        sandbox.close()


main(test, OUT)
