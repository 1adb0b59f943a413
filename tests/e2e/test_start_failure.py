"""A player whose engines cannot start says so and ends with a non-zero code, never a crash:
the playback engine's library refusing to make a core, the engines' modules missing beside a
copied program, no display at all, and a display named that no X server answers. A portable copy
(the program and its modules in one folder, started from elsewhere) finds its modules."""

import glob
import os
import shutil
import subprocess
import sys

from lumivo_e2e import Fail, Sandbox, check, main

BINARY, NO_MPV_CORE = sys.argv[1], sys.argv[2]


def run(env, binary=BINARY):
    try:
        done = subprocess.run([binary], env=env, capture_output=True, timeout=60, cwd="/")
    except subprocess.TimeoutExpired:
        raise Fail("the player did not end")
    return done.returncode, done.stderr.decode("utf-8", "replace")


def test():
    sandbox = Sandbox()
    try:
        env = sandbox.env()
        env["QT_QPA_PLATFORM"] = "offscreen"  # no box can be shown: the message goes to stderr
        env["LD_PRELOAD"] = NO_MPV_CORE
        rc, err = run(env)
        check(rc == 1, f"engine failure: exit code {rc} (a negative code is a signal), stderr:\n{err[-2000:]}")
        check("Lumivo网络电视无法启动" in err and "cannot create a core" in err, f"engine failure message missing:\n{err[-2000:]}")

        # The program copied alone: it paints, then cannot find the engines and says where it looked.
        alone = os.path.join(sandbox.root, "alone")
        os.makedirs(alone)
        shutil.copy2(BINARY, alone)
        env = sandbox.env()
        env["QT_QPA_PLATFORM"] = "offscreen"
        rc, err = run(env, os.path.join(alone, os.path.basename(BINARY)))
        check(rc == 1, f"modules missing: exit code {rc}, stderr:\n{err[-2000:]}")
        check("Lumivo网络电视无法启动" in err and "cannot load lumivo-" in err and alone in err,
              f"missing-module message wrong:\n{err[-2000:]}")

        # A portable copy in a folder with a space and Chinese in its name, modules beside the
        # program: it loads them (and then meets the core that cannot start).
        portable = os.path.join(sandbox.root, "便携 copy")
        os.makedirs(portable)
        shutil.copy2(BINARY, portable)
        modules = glob.glob(os.path.join(os.path.dirname(BINARY), "..", "lib", "lumivo", "modules", "*.so"))
        check(len(modules) == 2, f"the build's modules: {modules}")
        for module in modules:
            shutil.copy2(module, portable)
        env = sandbox.env()
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["LD_PRELOAD"] = NO_MPV_CORE
        rc, err = run(env, os.path.join(portable, os.path.basename(BINARY)))
        check(rc == 1 and "cannot create a core" in err, f"portable copy: exit code {rc}, stderr:\n{err[-2000:]}")

        env = sandbox.env()
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        rc, err = run(env)
        check(rc == 1, f"no display: exit code {rc}, stderr:\n{err[-2000:]}")
        check("找不到可用的显示" in err, f"no-display message missing:\n{err[-2000:]}")
        env = sandbox.env()
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        env["DISPLAY"] = ":" + str(next(n for n in range(900, 999) if not os.path.exists(f"/tmp/.X11-unix/X{n}")))
        rc, err = run(env)
        check(rc == 1, f"a display nobody answers: exit code {rc} (a negative code is a signal), stderr:\n{err[-2000:]}")
        check(f"无法连接到显示 {env['DISPLAY']}" in err, f"unanswered-display message missing:\n{err[-2000:]}")

        written = sandbox.written()
        check(not written, f"the player wrote files: {written[:10]}")
    finally:
        sandbox.close()


main(test)
