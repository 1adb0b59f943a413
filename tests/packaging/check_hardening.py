"""Builds a small program with the project's hardening settings, once as the release build does
and once as a debug build, and reads the executables' ELF headers: the release one must be a
position-independent executable with full RELRO and immediate binding, calling the stack
protector and fortified libc functions; the debug one shows that the check tells them apart.

    check_hardening.py SOURCE_DIR WORK_DIR CXX_COMPILER
"""

import os
import re
import shutil
import subprocess
import sys


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def build(source, work, compiler, build_type):
    folder = os.path.join(work, build_type)
    shutil.rmtree(folder, ignore_errors=True)
    probe = os.path.join(source, "tests", "packaging", "hardening_probe")
    subprocess.run(["cmake", "-S", probe, "-B", folder, f"-DCMAKE_BUILD_TYPE={build_type}",
                    f"-DCMAKE_CXX_COMPILER={compiler}", f"-DLUMIVO_SOURCE_DIR={source}"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, "probe")


def features(binary):
    def readelf(*args):
        return subprocess.run(["readelf", "--wide", *args, binary], capture_output=True, text=True,
                              check=True).stdout
    dynamic = readelf("--dynamic")
    symbols = readelf("--dyn-syms")
    return {
        "PIE": "DYN" in readelf("--file-header") and bool(re.search(r"FLAGS_1\).*\bPIE\b", dynamic)),
        "RELRO": "GNU_RELRO" in readelf("--program-headers"),
        "BINDNOW": bool(re.search(r"\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*\bNOW\b", dynamic)),
        "stack protector": "__stack_chk_fail" in symbols,
        "fortified functions": bool(re.search(r"__\w+_chk\b", symbols.replace("__stack_chk_fail", ""))),
    }


def main(source, work, compiler):
    release = features(build(source, work, compiler, "Release"))
    missing = [name for name, present in release.items() if not present]
    if missing:
        fail(f"the release build lacks {', '.join(missing)}: {release}")
    debug = features(build(source, work, compiler, "Debug"))
    if debug["BINDNOW"] or debug["fortified functions"]:
        fail(f"the check does not tell a debug build from a hardened one: {debug}")
    print(f"PASS: release build: {', '.join(release)}; debug build: "
          f"{', '.join(name for name, present in debug.items() if present) or 'none'}")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
