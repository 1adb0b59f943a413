"""Another local user cannot lock the player out: an ordinary user binds this user's instance
name first (and then every name of its series), and the player still starts; a second start of
the victim's own is still turned away, also when it spells the same display differently.
Needs root, to make the other user and run a program as them."""

import os
import pwd
import subprocess
import sys

from lumivo_e2e import Sandbox, check, kill, main, start_player, wait_for, windows_named
from xping import hold_display

BINARY, OUT = sys.argv[1], sys.argv[2]
TITLE = "Lumivo网络电视5.5 免安装版"
BOX = "Lumivo网络电视"
ATTACKER = "lumivo-squatter"
SERIES = 8

SQUAT = r"""
import socket, sys, time
held = []
for name in sys.argv[1:]:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(b"\0" + name.encode())
    s.listen(1)  # and never accepts
    held.append(s)
print("held", flush=True)
time.sleep(3600)
"""


def ensure_attacker():
    try:
        pwd.getpwnam(ATTACKER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", ATTACKER],
                       check=True)


def squat(names):
    # The system's interpreter: the test's own may live where the other user cannot read.
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
    proc = subprocess.Popen(["runuser", "-u", ATTACKER, "--", python, "-c", SQUAT, *names],
                            stdout=subprocess.PIPE, text=True, start_new_session=True)
    check(proc.stdout.readline().strip() == "held", "the other user could not bind the names")
    return proc


def instance_name():
    # The display of this test's virtual server as the player spells it: ":N".
    display = os.environ["DISPLAY"]
    return f"lumivo-tv-{os.getuid()}-:{int(display.split(':')[-1].split('.')[0])}"


def main_window_of(proc):
    return wait_for(lambda: windows_named(f"^{TITLE}$", proc.pid), 60, "the victim's main window")


def turned_away(env, display):
    """A second start on the same display, spelled `display`: shows the warning and ends."""
    second_env = dict(env, DISPLAY=display)
    second = start_player(BINARY, second_env)
    try:
        wait_for(lambda: windows_named(f"^{BOX}$", second.pid), 60, f"the warning of a start on {display}")
        check(not windows_named(f"^{TITLE}$", second.pid), f"a start on {display} showed a main window")
    finally:
        # Ended from outside: the box's own button is test_instance_race's business.
        kill(second)


def test():
    if os.geteuid() != 0:
        print("SKIP: needs root to act as another local user")
        return
    ensure_attacker()
    held = hold_display()  # noqa: F841 -- held until the test ends
    sandbox = Sandbox()
    env = sandbox.env()
    name = instance_name()
    squatters, players = [], []
    try:
        # The first name taken by the other user: the player starts, and it still is one player.
        squatters.append(squat([name]))
        first = start_player(BINARY, env)
        players.append(first)
        main_window_of(first)
        check(not windows_named(f"^{BOX}$"), "a warning was shown to the first start")
        display = os.environ["DISPLAY"]
        for spelling in (display, f"{display}.0", f"unix{display}"):
            turned_away(env, spelling)
            check(first.poll() is None, f"the first player ended after a start on {spelling}")
        check(first.poll() is None, "the first player ended")
        kill(first)
        print(f"another user holding {name}: the player started; second starts on "
              f"{display}, {display}.0 and unix{display} were turned away")

        # Every name of the series taken: this start cannot tell, so it runs.
        squatters.append(squat([f"{name}~{i}" for i in range(1, SERIES)]))
        lone = start_player(BINARY, env)
        players.append(lone)
        main_window_of(lone)
        check(not windows_named(f"^{BOX}$"), "a warning was shown with every name squatted")
        print("every name of the series held by the other user: the player still started")
    finally:
        for p in players + squatters:
            kill(p)
        sandbox.close()


main(test, OUT)
