"""With a real sound server, the player writes nothing either: a PulseAudio server runs with its
own folders, the real binary plays a channel with sound into it (the server lists the player's
stream), and HOME, the XDG folders, the runtime folder and the working folder stay empty. The
sound server's client library would otherwise leave a cookie in HOME on the first play."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from content_site import content_site
from lumivo_e2e import (Fail, check, click, close_window, keys, kill, main, start_player, wait_for, window_geometry,
                        windows_named)

BINARY, CONTENT_TREE, CONTENT_SERVER = sys.argv[1:4]
TITLE = "Lumivo网络电视5.5 免安装版"


class SoundServer:
    """A PulseAudio server with a null sink, in folders of its own outside the player's."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="lumivo-sound-")
        home, runtime = os.path.join(self.root, "home"), os.path.join(self.root, "runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self.address = "unix:" + os.path.join(runtime, "pulse", "native")
        self.proc = subprocess.Popen(["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                                      "--load=module-native-protocol-unix", "--load=module-null-sink"],
                                     env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        wait_for(lambda: os.path.exists(self.address[5:]), 20, "the sound server's socket")

    def streams(self):
        out = subprocess.run(["pactl", "-s", self.address, "list", "sink-inputs"], capture_output=True, text=True)
        return out.stdout

    def close(self):
        kill(self.proc)
        shutil.rmtree(self.root, ignore_errors=True)


def test():
    if not shutil.which("pulseaudio") or not shutil.which("pactl"):
        print("SKIP: no PulseAudio server here (scripts/setup-deps installs one)")
        return
    site = content_site(CONTENT_TREE, CONTENT_SERVER, "a.ts",
                        streams={"a.ts": dict(source="color=c=green", size="320x180", seconds=60)},
                        sandbox_parent="/var/tmp" if os.path.isdir("/var/tmp") else None)
    if not site:
        return
    server, sandbox = site.server, site.sandbox
    sound = SoundServer()
    work = os.path.join(sandbox.root, "work")
    os.mkdir(work)
    env = sandbox.env()
    env["PULSE_SERVER"] = sound.address
    env.pop("PULSE_COOKIE", None)
    player = None
    cwd = os.getcwd()
    try:
        os.chdir(work)
        player = start_player(BINARY, env)
        os.chdir(cwd)
        main_window = wait_for(lambda: windows_named(f"^{TITLE}$", player.pid), 30, "the main window")[0]
        x, y, _, _ = window_geometry(main_window)
        click(x + 40, y + 54)
        time.sleep(0.5)
        keys(main_window, "Right", "Down", "Return")
        wait_for(lambda: "/stream/a.ts" in server.requests, 20, "the channel's stream")
        # The sound reaches the server: the player's stream is one of its inputs.
        wait_for(lambda: "Lumivo" in sound.streams(), 30, "the player's sound at the server")
        time.sleep(2)
        close_window(main_window)
        try:
            code = player.wait(10)
        except subprocess.TimeoutExpired:
            raise Fail("closing the main window did not end the player")
        check(code == 0, f"exit code {code}")
        written = sandbox.written(work)
        check(not written, f"the player wrote: {written[:20]}")
        print("nothing written with a sound server (HOME, XDG, runtime, working folder)")
    finally:
        os.chdir(cwd)
        if player:
            kill(player)
        sound.close()
        site.close()


main(test)
