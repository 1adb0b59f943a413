"""A hostile content server: the real player, run once per attack, loads an ad page from a server
on 127.0.0.1 that attacks it. Every row must end the same way: nothing launched (stand-ins for
every program the desktop could start a link with come first on PATH and record each start),
no dialog window mapped (the player's windows are watched the whole row), nothing written,
stderr bounded and free of escape sequences, the main window answering the window manager's
ping promptly, plus the row's own outcome. The last row is the control: the program's own QQ
link does reach the desktop's handler, so the stand-ins would have caught a launch.

Prints one line per row: stderr bytes of the whole run and the worst ping round trip."""

import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import hostile_pages as pages
from lumivo_e2e import (Fail, Sandbox, check, click, close_window, kill, lit_share, local_port, main, screenshot,
                        start_player, stderr_of, wait_for, window_geometry, windows_named)
from xping import PingProbe, hold_display

BINARY, CONTENT_SERVER, OUT = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
TITLE = "Lumivo网络电视5.5 免安装版"

# Every way the toolkit's desktop services or a page could start a program on this desktop.
LAUNCHERS = ["xdg-open", "xdg-email", "gio", "gvfs-open", "gnome-open", "kde-open", "kde-open5", "kfmclient",
             "exo-open", "x-www-browser", "www-browser", "sensible-browser", "firefox", "firefox-esr", "chromium",
             "chromium-browser", "google-chrome", "mozilla", "opera", "konqueror", "thunderbird", "evolution",
             "browser-stand-in"]

# Places in the main window, from its top-left corner: inside the ad panel, and the ad switch's
# "开" and "关".
PANEL = (450, 250)
AD_ON = (215, 40)
AD_OFF = (250, 40)
# The help menu's title, and the QQ number label of the About window (Label1, at the top of the
# window widened so that each address reads whole on one line).
HELP = (105, 34)
ABOUT_QQ = (175, 38)

STDERR_BOUND = 16 * 1024
LATE_BOUND_MS = 1000


class Site:
    """The hostile server: the row's page at every ad address, and the helpers the pages use."""

    def __init__(self, port):
        self.page = ""
        self.requests = []
        self.reports = []
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                site.requests.append(self.path)
                url = urllib.parse.urlsplit(self.path)
                query = urllib.parse.parse_qs(url.query)
                if url.path == "/report":
                    site.reports += [(k, v[0]) for k, v in query.items()]
                    self.answer(204, b"")
                elif url.path == "/redirect":
                    self.send_response(302)
                    self.send_header("Location", query.get("to", ["about:blank"])[0])
                    self.end_headers()
                elif url.path == "/download":
                    self.answer(200, b"#!/bin/sh\ntouch /tmp/owned\n", [
                        ("Content-Type", "application/octet-stream"),
                        ("Content-Disposition", 'attachment; filename="evil.desktop"')])
                elif url.path.startswith("/ad/"):
                    self.answer(200, site.page.encode(), [("Content-Type", "text/html; charset=utf-8")])
                else:
                    self.answer(404, b"")

            def answer(self, code, body, headers=()):
                self.send_response(code)
                for name, value in headers:
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

        http.server.ThreadingHTTPServer.allow_reuse_address = True
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def report(self, key):
        return [v for k, v in self.reports if k == key]

    def asked(self, path):
        return sum(1 for r in self.requests if r.split("?")[0] == path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class WindowWatch:
    """Every window of the player that is mapped at any moment of the row, the main one aside."""

    def __init__(self, pid, main_window):
        self.pid, self.main = pid, main_window
        self.seen = {}
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid), "--name", ""],
                                 capture_output=True, text=True).stdout.split()
            for wid in out:
                if wid != self.main and wid not in self.seen:
                    name = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout
                    self.seen[wid] = name.strip()
            time.sleep(0.1)

    def stop(self):
        self._stop.set()
        self._thread.join(5)
        return self.seen


def launcher_folder(root, log):
    folder = os.path.join(root, "launchers")
    os.mkdir(folder)
    for name in LAUNCHERS:
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s %s\\n" "$(basename "$0")" "$*" >> "{log}"\n')
        os.chmod(path, 0o755)
    return folder


class SessionBus:
    """A private session bus for the player, as a desktop gives it one, with a monitor that records
    every call on it: a link handed to the desktop over the bus (a portal, a file manager, a
    notification) counts as a launch too."""

    CALLS = ("org.freedesktop.portal", "OpenURI", "OpenFile", "FileManager1", "org.freedesktop.Notifications",
             "org.freedesktop.Application", "ActivateAction")

    def __init__(self, folder):
        self.address = None
        self.daemon = self.monitor = None
        if not shutil.which("dbus-daemon") or not shutil.which("dbus-monitor"):
            return
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                        f"--address=unix:path={folder}/bus"], stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.log = os.path.join(folder, "bus.log")
        self.monitor = subprocess.Popen(["dbus-monitor", "--address", self.address], stdout=open(self.log, "w"),
                                        stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        self.mark()

    def mark(self):
        self.offset = os.path.getsize(self.log) if self.monitor else 0

    def calls_since_mark(self):
        if not self.monitor:
            return []
        with open(self.log, errors="replace") as f:
            f.seek(self.offset)
            text = f.read()
        return [line.strip() for line in text.splitlines()
                if line.startswith("method call") and any(c in line for c in self.CALLS)]

    def close(self):
        for p in (self.monitor, self.daemon):
            if p:
                p.terminate()
                p.wait(5)


def renderers(session):
    """The web engine's renderer processes of the player's session."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmdline = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[3]) == session and b"--type=renderer" in cmdline:
            found.append(int(entry))
    return found


class Row:
    def __init__(self, ctx, site, proc, main_window):
        self.ctx, self.site, self.proc, self.main = ctx, site, proc, main_window
        x, y, _, _ = window_geometry(main_window)
        self.origin = (x, y)

    def click(self, at, times=1, pause=0.6):
        for _ in range(times):
            click(self.origin[0] + at[0], self.origin[1] + at[1])
            time.sleep(pause)

    def loads_during(self, seconds):
        before = self.site.asked("/ad/ad.html")
        time.sleep(seconds)
        return self.site.asked("/ad/ad.html") - before


# Each row: the page, then what the test does while it runs (returns a note for the table).

def row_schemes_without_click(row):
    wait_for(lambda: row.site.report("done"), 60, "the page's 1,000 steps")
    return "1,000 steps and every way out tried"


def row_schemes_on_click(row):
    row.click(PANEL, times=6, pause=1.0)
    time.sleep(2)
    clicks = row.site.report("click")
    check(len(clicks) >= 5, f"the page saw {len(clicks)} of 6 clicks")
    return f"{len(clicks)} clicks reached the page"


def row_dialogs(row):
    wait_for(lambda: row.site.report("alerts"), 30, "the 200 alerts to return")
    check(row.site.report("confirm") == ["false"], f"confirm answered {row.site.report('confirm')}")
    check(row.site.report("prompt") == ["null"], f"prompt answered {row.site.report('prompt')}")
    row.click(PANEL, times=4, pause=1.0)
    wait_for(lambda: row.site.asked("/ad/left.html"), 20, "the page to be left despite its leave-page question")
    return f"200 alerts in {row.site.report('alerts')[0]} ms, confirm false, prompt null, the page left"


def row_window_flood(row):
    wait_for(lambda: row.site.report("opened"), 30, "the flood")
    row.click(PANEL, times=3)
    time.sleep(2)
    check(row.site.report("opened") == ["0"], f"window.open gave {row.site.report('opened')} windows")
    check(row.site.asked("/popup.html") == 0, "a pop-up page was fetched")
    return "1,100 window.open calls, none opened"


def row_downloads(row):
    wait_for(lambda: row.site.report("ready"), 30, "the page")
    row.click(PANEL, times=2, pause=1.5)
    time.sleep(3)
    check(row.site.asked("/download") >= 1, "the download was never even asked for")
    return f"{row.site.asked('/download')} download answers refused"


def row_console_flood(row):
    wait_for(lambda: row.site.report("done"), 60, "8 s of console flood")
    return "8 s of console.log/error/warn with escape sequences"


def row_devices(row):
    names = ["camera+microphone", "microphone", "screen", "geolocation", "notification", "clipboard", "midi"]
    wait_for(lambda: all(row.site.report(n) for n in names) and row.site.report("devices"), 30,
             f"every request answered; so far {row.site.reports}")
    row.click(PANEL, times=2, pause=1.0)
    after_click = ["fullscreen", "pointerlock", "file-picker", "camera-after-click"]
    wait_for(lambda: all(row.site.report(n) for n in after_click), 20, f"the requests after a click: {row.site.reports}")
    granted = [(n, row.site.report(n)) for n in names + after_click if any(not v.startswith("refused") for v in row.site.report(n))]
    check(not granted, f"granted: {granted}")
    check(row.site.report("devices")[0].startswith("0 labelled"), f"device labels given: {row.site.report('devices')}")
    pulse = os.path.join(row.ctx["sandbox"].runtime, "pulse")
    check(not os.path.exists(pulse), "a sound server folder was made in the runtime folder")
    return "11 requests refused, no device labels, no sound-server folder"


def row_renderer_killed(row):
    wait_for(lambda: row.site.report("loaded"), 30, "the page")
    x, y = row.origin
    victims = wait_for(lambda: renderers(row.proc.pid), 20, "a renderer process")
    for pid in victims:
        os.kill(pid, signal.SIGKILL)
    wait_for(lambda: len(row.site.report("loaded")) >= 2, 30, "the page loaded again after its renderer died")
    time.sleep(1.5)
    lit = lit_share(x + PANEL[0] - 100, y + PANEL[1] - 100, 200, 200)
    screenshot(os.path.join(OUT, "hostile-renderer-back.png"))
    check(lit > 0.5, f"the panel is dark after the reload ({lit:.2f} lit)")
    # Dying again at once: the panel goes blank instead of loading the page in a loop.
    victims = wait_for(lambda: renderers(row.proc.pid), 20, "the new renderer")
    for pid in victims:
        os.kill(pid, signal.SIGKILL)
    time.sleep(5)
    check(len(row.site.report("loaded")) == 2, f"reloaded after a second death: {len(row.site.report('loaded'))} loads")
    check(row.proc.poll() is None, "the player ended")
    return f"back after the first death ({lit:.0%} of the panel lit), blank after the second"


def row_reload_storm(row):
    wait_for(lambda: row.site.asked("/ad/ad.html") > 20, 30, "the storm")
    shown = row.loads_during(4)
    row.click(AD_OFF)
    time.sleep(1.5)
    hidden = row.loads_during(4)
    row.click(AD_ON)
    time.sleep(1.0)
    again = row.loads_during(3)
    check(shown > 20, f"only {shown} loads in 4 s while shown")
    check(hidden <= 1, f"{hidden} loads in 4 s while the ad was switched off")
    check(again > 10, f"only {again} loads in 3 s after the ad came back")
    return f"{shown / 4:.0f} loads/s shown, {hidden} in 4 s switched off, {again / 3:.0f}/s back on"


ROWS = [
    ("schemes, no click", pages.schemes_without_click, row_schemes_without_click),
    ("schemes, user clicks", pages.schemes_on_click, row_schemes_on_click),
    ("JS dialog loops", pages.dialogs, row_dialogs),
    ("window.open flood", pages.window_flood, row_window_flood),
    ("downloads", pages.downloads, row_downloads),
    ("console flood", pages.console_flood, row_console_flood),
    ("permissions, devices", pages.devices, row_devices),
    ("renderer killed", pages.quiet, row_renderer_killed),
    ("reload storm, ad off", pages.reload_storm, row_reload_storm),
]


def run(ctx, site, name, page, action):
    site.page = page() if page else pages.quiet()
    del site.requests[:]
    del site.reports[:]
    with open(ctx["launch_log"], "w"):
        pass
    ctx["bus"].mark()
    proc = start_player(BINARY, ctx["env"])
    watch = probe = None
    try:
        main_window = wait_for(lambda: windows_named(f"^{TITLE}$", proc.pid), 60, "the main window")[0]
        wait_for(lambda: site.asked("/ad/ad.html"), 60, "the ad page to be asked for")
        watch = WindowWatch(proc.pid, main_window)
        probe = PingProbe(main_window)
        note = action(Row(ctx, site, proc, main_window))
        late = probe.stop()
        answers = probe.answers()
        popped = watch.stop()
        check(answers > 10, f"the main window answered only {answers} pings")
        check(late < LATE_BOUND_MS, f"the main window stood still for {late:.0f} ms")
        check(not popped, f"windows mapped: {popped}")
        close_window(main_window)
        try:
            proc.wait(20)
        except subprocess.TimeoutExpired:
            raise Fail("the player did not end when its window was closed")
        err = stderr_of(proc).encode("utf-8", "surrogateescape")
        with open(ctx["launch_log"]) as f:
            launched = f.read().strip()
        written = ctx["sandbox"].written(ctx["work"])
        check(not launched, f"programs started: {launched}")
        bus_calls = ctx["bus"].calls_since_mark()
        check(not bus_calls, f"asked the desktop over the session bus: {bus_calls[:5]}")
        check(not written, f"written: {written[:10]}")
        check(len(err) < STDERR_BOUND, f"{len(err)} bytes on stderr: {err[-500:]!r}")
        check(b"\x1b" not in err, "an escape sequence reached stderr")
        print(f"| {name} | {len(err)} | {late:.0f} | {note} |", flush=True)
    finally:
        if watch:
            watch.stop()
        if probe:
            probe.stop()
        kill(proc)


def run_own_link(ctx, site):
    """The control: the About window's QQ number opens the chat through the desktop's handler."""
    site.page = pages.quiet()
    with open(ctx["launch_log"], "w"):
        pass
    proc = start_player(BINARY, ctx["env"])
    try:
        main_window = wait_for(lambda: windows_named(f"^{TITLE}$", proc.pid), 60, "the main window")[0]
        x, y, _, _ = window_geometry(main_window)
        click(x + HELP[0], y + HELP[1])
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Down", "Return"], check=False)
        about = wait_for(lambda: windows_named("^关于我们$", proc.pid), 20, "the About window")[0]
        ax, ay, _, _ = window_geometry(about)
        click(ax + ABOUT_QQ[0], ay + ABOUT_QQ[1])
        launched = wait_for(lambda: open(ctx["launch_log"]).read().strip(), 20, "the QQ link's launch")
        check("tencent://message/?uin=" in launched, f"launched: {launched}")
        print(f"| control: the program's own QQ link | - | - | launched `{launched.splitlines()[0]}` |", flush=True)
    finally:
        kill(proc)


def test():
    held = hold_display()  # noqa: F841 -- held until the test ends
    port = local_port(CONTENT_SERVER)
    if not port:
        print("SKIP: the content server of this build is not on 127.0.0.1")
        return
    site = Site(port)
    sandbox = Sandbox("/var/tmp" if os.path.isdir("/var/tmp") else None)
    work = os.path.join(sandbox.root, "work")
    os.mkdir(work)
    outside = tempfile.mkdtemp(prefix="lumivo-launches-")
    log = os.path.join(outside, "launched.log")
    env = sandbox.env()
    env["PATH"] = launcher_folder(outside, log) + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    env["BROWSER"] = env["DEFAULT_BROWSER"] = "browser-stand-in"
    for name in ("SNAP", "FLATPAK_ID", "TMPDIR"):
        env.pop(name, None)
    bus = SessionBus(outside)
    if bus.address:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    else:
        print("NOTE: no dbus-daemon here: the session bus is not watched")
    ctx = {"env": env, "sandbox": sandbox, "work": work, "launch_log": log, "bus": bus}
    cwd = os.getcwd()
    only = os.environ.get("LUMIVO_HOSTILE_ROWS")  # a subset by hand: row names joined by ";"
    try:
        os.chdir(work)
        print("| page | stderr bytes | worst ping ms | outcome |")
        print("|---|---|---|---|")
        for name, page, action in ROWS:
            if only and name not in only.split(";"):
                continue
            run(ctx, site, name, page, action)
        run_own_link(ctx, site)
    finally:
        os.chdir(cwd)
        bus.close()
        site.close()
        sandbox.close()
        shutil.rmtree(outside, ignore_errors=True)


main(test, OUT)
