"""The README's run command end to end: `scripts/run` on a build whose content server is the local
default serves the demo tree and test stream, a channel chosen by keyboard plays it, the radio
window reached by its link plays a station from the demo's radio stream, and closing the player
stops the server and the streams. Interrupting the script stops the player and both as well.
The window carries the icon and the class the desktop entry names."""

import configparser
import os
import re
import signal
import socket
import subprocess
import sys
import time

from lumivo_e2e import (Fail, Sandbox, check, click, close_window, keys, kill, lit_share, local_port, main,
                        picture_band, screenshot, start_player, wait_for, window_geometry, windows_named)

ROOT, BUILD, CONTENT_SERVER, OUT = sys.argv[1:5]
TITLE = "Lumivo网络电视5.5 免安装版"
RADIO_TITLE = "Lumivo网络收音机1.0 迷你免安装版"
RADIO_LINK = (502, 38)  # the main window's "Lumivo收音机" link, in its menu strip
RADIO_CLIENT = (301, 333)  # the radio window's client area; its menu bar is above it
ICON_SIZES = {16, 24, 32, 48, 64, 128, 256}


def serving(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def demo_streams():
    """FFmpeg processes writing a demo stream (their output lies in the demo's temporary folder)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if args and os.path.basename(args[0]) == b"ffmpeg" and any(b"lumivo-demo-" in a for a in args):
            found.append(int(pid))
    return found


def leftovers(tmp):
    """What the demo left of its temporary folder (Qt's own runtime folder may stay beside it)."""
    return [os.path.join(tmp, name) for name in os.listdir(tmp) if name.startswith("lumivo-demo-")]


def startup_wm_class():
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(ROOT, "packaging", "lumivo.desktop"), encoding="utf-8")
    return entry["Desktop Entry"]["StartupWMClass"]


def check_identity(wid):
    wm_class = subprocess.run(["xprop", "-id", wid, "WM_CLASS"], capture_output=True, text=True).stdout
    names = re.findall(r'"([^"]*)"', wm_class)
    check(len(names) == 2 and names[1] == startup_wm_class(),
          f"WM_CLASS {names} does not match the desktop entry's StartupWMClass {startup_wm_class()!r}")
    # The icon is set right after the window's first paint.
    deadline = time.monotonic() + 20
    while True:
        icon = subprocess.run(["xprop", "-len", "100000000", "-id", wid, "_NET_WM_ICON"],
                              capture_output=True, text=True).stdout
        sizes = {int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", icon) if w == h}
        if sizes == ICON_SIZES or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    check(sizes == ICON_SIZES, f"window icon sizes {sorted(sizes)}, expected {sorted(ICON_SIZES)}")


def radio_table_value():
    """The build folder's radio table (scripts/run points a demo build at the demo's own)."""
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
        match = re.search(r"^LUMIVO_RADIO_STREAMS_TSV:\w+=(.*)$", f.read(), re.M)
    return match.group(1).strip() if match else None


def grab_gray(x, y, width, height):
    display = os.environ.get("DISPLAY", ":99")
    return subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-video_size", f"{width}x{height}",
                           "-i", f"{display}+{x},{y}", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                          capture_output=True).stdout


def bar_moves(bar):
    """Whether a player's control bar changes within two seconds while nothing else happens."""
    before = grab_gray(*bar)
    time.sleep(2)
    after = grab_gray(*bar)
    return before and after and before != after


def start_run(sandbox, tmp, session_runtime=True):
    env = sandbox.env()
    env["TMPDIR"] = tmp
    # The first start may build, and a build folder set up with a compiler cache would fill one
    # in the sandbox's home: that is the build's writing, not the player's.
    if os.environ.get("CCACHE_DIR"):
        env["CCACHE_DIR"] = os.environ["CCACHE_DIR"]
    else:
        env["CCACHE_DISABLE"] = "1"
    if not session_runtime:
        env.pop("XDG_RUNTIME_DIR")
    run = start_player(os.path.join(ROOT, "scripts", "run"), env, [BUILD])
    # The first start may still build; the window shows once the stream is up.
    def window_or_ended():
        check(run.poll() is None, f"the run command ended with status {run.returncode} before a window showed")
        return windows_named(f"^{TITLE}$")

    wid = wait_for(window_or_ended, 180, "the main window")[0]
    return run, wid


def check_all_stopped(run, port, tmp, how):
    try:
        run.wait(30)
    except subprocess.TimeoutExpired:
        raise Fail(f"scripts/run still runs 30 s after {how}")
    check(not windows_named(f"^{TITLE}$"), f"the main window is still there after {how}")
    check(not serving(port), f"port {port} still accepts connections after {how}")
    check(not demo_streams(), f"the demo's FFmpeg still runs after {how}: {demo_streams()}")
    check(not leftovers(tmp), f"temporary files left after {how}: {leftovers(tmp)[:5]}")
    return run.returncode


def test():
    port = local_port(CONTENT_SERVER)
    if not port:
        print("SKIP: the content server of this build is not on 127.0.0.1; scripts/run starts the player alone")
        return
    check(not serving(port), f"something already listens on 127.0.0.1:{port}")
    # This build folder also builds the unit tests, which expect the radio table they were written
    # for: it gets its own back afterwards (the next build compiles it in again).
    radio_table = radio_table_value()
    sandbox = Sandbox()
    tmp = os.path.join(sandbox.root, "tmp")
    os.mkdir(tmp)
    run = None
    try:
        # A terminal without a session runtime folder (su, a bare X server, a chroot): the sound
        # output then must still leave nothing in the home folder.
        run, wid = start_run(sandbox, tmp, session_runtime=False)
        check_identity(wid)
        check(serving(port), "the demo server does not listen beside the player")
        check(demo_streams(), "no demo stream runs beside the player")

        x, y, _, _ = window_geometry(wid)
        click(x + 40, y + 54)  # focus the tree on its first row, "中央电视台"
        time.sleep(0.5)
        keys(wid, "Right", "Down", "Return")
        band = picture_band(x, y)
        wait_for(lambda: lit_share(*band) > 0.3, 40, "a picture of the test stream in the player area")
        screenshot(os.path.join(OUT, "run-command-playing.png"))

        # The radio window: the first station of "国内电台" → "中央" plays the demo's radio stream.
        click(x + RADIO_LINK[0], y + RADIO_LINK[1])
        radio = wait_for(lambda: windows_named(f"^{RADIO_TITLE}$"), 20, "the radio window")[0]
        time.sleep(1)
        rx, ry, rw, rh = window_geometry(radio)
        click(rx + 24, ry + 10)
        time.sleep(0.5)
        for key in ("Down", "Right", "Return"):
            subprocess.run(["xdotool", "key", key], check=False)
            time.sleep(0.3)
        # Its control bar (the player's lowest 64 pixels: time, transport, status) shows the play
        # time: it moves on.
        bar = (rx, ry + rh - 64, RADIO_CLIENT[0], 62)
        wait_for(lambda: all(bar_moves(bar) for _ in range(3)), 60,
                 "the radio window's time moving on for six seconds (a station playing)")
        screenshot(os.path.join(OUT, "run-command-radio.png"))
        wid = radio

        close_window(wid)
        rc = check_all_stopped(run, port, tmp, "closing the player")
        check(rc == 0, f"scripts/run ended with status {rc} after the player was closed")

        # Ctrl-C reaches the script: it ends the player itself, then the server and the stream.
        run, wid = start_run(sandbox, tmp)
        wait_for(lambda: serving(port), 10, "the demo server of the second start")
        os.kill(run.pid, signal.SIGINT)
        check_all_stopped(run, port, tmp, "interrupting scripts/run")

        written = sandbox.written()
        check(not written, f"running wrote files: {written[:10]}")
    finally:
        if run:
            kill(run)
        sandbox.close()
        # The build folder is left as it was found, also when it had no radio table of its own:
        # otherwise the next build of the folder's tests would carry the demo's stations.
        if radio_table_value() != radio_table:
            setting = f"-DLUMIVO_RADIO_STREAMS_TSV={radio_table}" if radio_table else "-ULUMIVO_RADIO_STREAMS_TSV"
            subprocess.run(["cmake", setting, BUILD], check=False, stdout=subprocess.DEVNULL)


main(test, OUT)
