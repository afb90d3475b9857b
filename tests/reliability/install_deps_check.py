#!/usr/bin/env python3
"""tools/install-deps while another program holds the package manager's lock.

    install_deps_check.py INSTALL_DEPS WORKDIR

With stand-ins for dpkg-query (every package missing) and apt-get (which fails, as apt does,
while the lock is held, and notes its arguments), and a lock file held for 3 s by this script
(TINYSTAGE_APT_LOCKS), install-deps says once that it waits, passes apt its lock timeout, and
succeeds once the lock is let go; with the lock held past the timeout it fails.
"""
import fcntl
import os
import shutil
import stat
import subprocess
import sys
import threading
import time


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


FAKE_APT = """#!/usr/bin/env python3
import fcntl, sys
with open(sys.argv[0] + ".calls", "a") as f:
    f.write(" ".join(sys.argv[1:]) + "\\n")
try:
    with open(%r, "r+") as lock:
        fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
except OSError:
    print("E: Could not get lock", file=sys.stderr)
    sys.exit(100)
"""


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    install_deps, workdir = sys.argv[1:]
    shutil.rmtree(workdir, ignore_errors=True)
    bin_dir = os.path.join(workdir, "bin")
    os.makedirs(bin_dir)
    lock_path = os.path.join(workdir, "lock-frontend")
    open(lock_path, "w").close()
    for name, text in (("apt-get", FAKE_APT % lock_path), ("dpkg-query", "#!/bin/sh\nexit 1\n")):
        path = os.path.join(bin_dir, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)
    calls = os.path.join(bin_dir, "apt-get.calls")
    env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"], TINYSTAGE_APT_LOCKS=lock_path,
               TINYSTAGE_APT_LOCK_TIMEOUT="20")
    if os.getuid() != 0:
        print("skipped: install-deps runs apt through sudo when not root")
        return
    # (case, seconds the lock is held or None for all along, timeout, expected status)
    cases = [("the lock let go after 3 s", 3, "20", 0), ("the lock held past the timeout", None, "2", 1)]
    for name, held, timeout, status in cases:
        if os.path.exists(calls):
            os.remove(calls)
        lock = open(lock_path, "r+")
        fcntl.lockf(lock, fcntl.LOCK_EX)
        if held is not None:
            threading.Timer(held, lock.close).start()
        env["TINYSTAGE_APT_LOCK_TIMEOUT"] = timeout
        start = time.monotonic()
        r = subprocess.run([install_deps, "some-package"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=60)
        seconds = time.monotonic() - start
        if held is None:
            lock.close()
        err = r.stderr.decode()
        waits = [line for line in err.splitlines() if "waiting up to" in line]
        if r.returncode != status or len(waits) != 1 or "lock-frontend" not in waits[0]:
            fail(f"{name}: status {r.returncode} after {seconds:.1f} s, said {err!r}")
        args = open(calls).read().splitlines()
        if not args or any(f"DPkg::Lock::Timeout={timeout}" not in a for a in args):
            fail(f"{name}: apt-get was called as {args}")
        if status == 0 and not (held <= seconds < held + 15):
            fail(f"{name}: done after {seconds:.1f} s")
        print(f"{name}: status {r.returncode} after {seconds:.1f} s; said: {waits[0]}")
    print("ok")


if __name__ == "__main__":
    main()
