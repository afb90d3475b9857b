#!/usr/bin/env python3
"""Where the game finds its asset folder when none is named, as a user of each kind of tree meets it.

    asset_folder_check.py TINYSTAGE ASSETS FROM_BINDIR WORKDIR

TINYSTAGE is a binary in its build folder, ASSETS the source tree's asset folder and FROM_BINDIR
the installed asset folder relative to an installed binary's folder.
"""
import os
import shutil
import subprocess
import sys

PLAY = "6.6 tap 525 195\n14.0 quit\n"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(binary, cwd, *args, env=None):
    base = {k: v for k, v in os.environ.items() if k != "TINYSTAGE_ASSETS"}
    base.update(env or {})
    return subprocess.run([binary, "--headless", "--script", "play.script", "--trace", "-", *args],
                          cwd=cwd, env=base, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=120)


def main():
    tinystage, assets, work = (os.path.abspath(a) for a in (sys.argv[1], sys.argv[2], sys.argv[4]))
    from_bindir = sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "play.script"), "w") as f:
        f.write(PLAY)

    # The reference: the assets named outright.
    named = run(tinystage, work, "--assets", assets)
    if named.returncode != 0 or b'"MainScreen"' not in named.stdout:
        fail("the build-tree binary with --assets did not play: %r" % named.stderr[-300:])
    if b"asset_missing" in named.stdout:
        fail("the tree's assets miss files the game asks for")

    # A copy alone, then in an installed layout (the asset folder linked in where an installed
    # one would be), then the build-tree binary itself.
    alone = os.path.join(work, "alone", "tinystage")
    os.makedirs(os.path.dirname(alone))
    shutil.copy2(tinystage, alone)
    installed = os.path.join(work, "prefix", "bin", "tinystage")
    os.makedirs(os.path.dirname(installed))
    shutil.copy2(tinystage, installed)
    place = os.path.normpath(os.path.join(os.path.dirname(installed), from_bindir))
    os.makedirs(os.path.dirname(place))
    os.symlink(os.path.abspath(assets), place)

    for label, binary in (("run from its build folder", tinystage),
                          ("installed and moved", installed)):
        got = run(binary, work)
        if got.returncode != 0 or got.stdout != named.stdout:
            fail("%s: exit %d, trace differs from the named folder's; stderr %r"
                 % (label, got.returncode, got.stderr[-300:]))

    # Nothing to find: status 2 and one line that says where it looked and what to do.
    got = run(alone, work)
    lines = got.stderr.decode(errors="replace").splitlines()
    expected_place = os.path.normpath(os.path.join(os.path.dirname(alone), from_bindir))
    if got.returncode != 2 or len(lines) != 1 or got.stdout:
        fail("a binary with no asset folder: exit %d, stderr %r, stdout %r"
             % (got.returncode, lines, got.stdout[:200]))
    if "no asset folder" not in lines[0] or "--assets" not in lines[0] or expected_place not in lines[0]:
        fail("the line does not name the place tried and --assets: %r" % lines[0])

    # Named folders win over what the binary would find, and still rescue a lone copy.
    for label, extra, env in (("--assets", ["--assets", assets], None),
                              ("TINYSTAGE_ASSETS", [], {"TINYSTAGE_ASSETS": assets})):
        got = run(alone, work, *extra, env=env)
        if got.returncode != 0 or got.stdout != named.stdout:
            fail("a lone copy with %s: exit %d, stderr %r" % (label, got.returncode, got.stderr[-300:]))
    print("found from the build folder and an installed layout; a lone copy exits 2 with: " + lines[0])


if __name__ == "__main__":
    main()
