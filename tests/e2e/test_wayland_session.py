"""The player in a Wayland session: a headless weston compositor with Xwayland, WAYLAND_DISPLAY
and XDG_SESSION_TYPE=wayland set and no platform chosen by the user. The program must run as an X
client of the session's X server (its windows place themselves, which a native Wayland client may
not) and show the main window there, with its ad page. A headless compositor has no input devices
to click a channel with, so the windows' test host, started the same way, then plays a channel in
the main window: the TV player, seen over MPRIS, plays the local test stream. Runs on a session bus
of its own.

    test_wayland_session.py BINARY HOST_BINARY CONTENT_TREE CONTENT_SERVER OUT_DIR
"""

import os
import re
import shutil
import subprocess
import sys

from host_program import Program
from content_site import content_site
from lumivo_e2e import Fail, check, kill, main, start_player, wait_for

BINARY, HOST, CONTENT_TREE, CONTENT_SERVER, OUT = sys.argv[1:6]
PLAYING = 3  # PlaybackStage::Playing
TITLE = "Lumivo网络电视5.5 免安装版"


class Weston:
    """A headless weston with Xwayland in a runtime folder of its own."""

    def __init__(self, runtime):
        self.runtime = runtime
        self.socket = f"wayland-lumivo-{os.getpid()}"
        self.log = os.path.join(runtime, "weston.log")
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        self.proc = start_player(shutil.which("weston") or "weston", env, [
            "--backend=headless-backend.so", "--xwayland", f"--socket={self.socket}", "--width=1280",
            "--height=800", "--idle-time=0", f"--log={self.log}"])
        self.display = wait_for(self._x_display, 30, "weston's X server")
        print(f"weston: WAYLAND_DISPLAY={self.socket}, Xwayland on {self.display}", flush=True)

    def _x_display(self):
        if self.proc.poll() is not None:
            raise Fail(f"weston ended with {self.proc.returncode}: {self.log_text()[-2000:]}")
        found = re.search(r"xserver listening on display (:\d+)", self.log_text())
        return found.group(1) if found else None

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def x(self, *args):
        return subprocess.run(list(args), capture_output=True, text=True, timeout=20,
                              env=dict(os.environ, DISPLAY=self.display)).stdout

    def close(self):
        kill(self.proc)


def playerctl(player, *args):
    return subprocess.run(["playerctl", "-p", player, *args], capture_output=True, text=True, timeout=20).stdout.strip()


def test():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise Fail("no session bus: run under dbus-run-session")
    site = content_site(CONTENT_TREE, CONTENT_SERVER, "test.ts", streams={"test.ts": dict(seconds=120)})
    if not site:
        return
    server, sandbox = site.server, site.sandbox
    weston = Weston(sandbox.runtime)
    player = host = None
    try:
        env = sandbox.env()
        env.update(WAYLAND_DISPLAY=weston.socket, XDG_SESSION_TYPE="wayland", DISPLAY=weston.display,
                   DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"])
        env.pop("QT_QPA_PLATFORM", None)
        player = start_player(BINARY, env)

        # On the session's X server, mapped: the program is an X client there.
        wid = wait_for(lambda: weston.x("xdotool", "search", "--onlyvisible", "--pid", str(player.pid),
                                        "--name", f"^{TITLE}$").split(), 60, "the main window on Xwayland")[0]
        geometry = weston.x("xdotool", "getwindowgeometry", wid)
        print(f"main window {wid} on {weston.display}:\n{geometry}", flush=True)
        check("1x1" not in geometry, f"the main window has no size: {geometry}")
        wait_for(lambda: "/ad/ad.html" in server.requests, 30, "the ad page request")
        check(player.poll() is None, "the player ended")
        # Its TV player is on the desktop's media controls.
        listed = lambda: subprocess.run(["playerctl", "-l"], capture_output=True, text=True, timeout=20).stdout.split()
        wait_for(lambda: f"lumivo.tv.instance{player.pid}" in listed(), 20, "the program's TV player over MPRIS")

        kill(player)
        check(player.returncode in (0, -15), f"the player ended with {player.returncode}")

        # The same session, the windows' host: the main window plays a channel.
        host = start_player(HOST, env, interactive=True)
        program = Program(host)
        program.expect("ready ", 60)
        program.send("tv")
        program.expect("tv ready", 60)
        check(weston.x("xdotool", "search", "--onlyvisible", "--pid", str(host.pid), "--name", f"^{TITLE}$").split(),
              "the host's main window is not on Xwayland")
        program.send(f"tvplay {site.url('test.ts')}|CCTV-1综合")
        wait_for(lambda: "/stream/test.ts" in server.requests, 30, "the stream request")
        tv = f"lumivo.tv.instance{host.pid}"
        wait_for(lambda: playerctl(tv, "status") == "Playing", 30, "the TV player playing, over MPRIS")
        wait_for(lambda: program.tv_state()["stage"] == PLAYING, 10, "the TV player's stage Playing")
        print(f"MPRIS {tv}: {playerctl(tv, 'status')}, {playerctl(tv, 'metadata', 'title')}", flush=True)
        program.send("quit")
        host.wait(20)
        check(host.returncode == 0, f"the host ended with {host.returncode}")
    finally:
        for proc in (player, host):
            if proc:
                kill(proc)
        weston.close()
        site.close()


main(test, OUT)
