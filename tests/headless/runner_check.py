#!/usr/bin/env python3
"""The headless runner as a received bug report meets it.

    runner_check.py paths|signals|environment|text TINYSTAGE ASSETS WORKDIR

paths        a script's dumps and screenshots land inside the output folder (the working folder, or
             --output DIR, which must not be a link) and nowhere else, and replace only what the
             run itself wrote: a dotfile, a read-only file, a link, a FIFO or a folder in the way
             refuses the script with its line before anything is written, a linked folder leading
             out is not followed, and nothing is left half-written.
signals      HUP, PIPE, ALRM, USR1, USR2, QUIT, TERM and INT end a run after the frame under way: the
             trace written so far is whole lines of JSON, the status is 128 + the signal, a trace
             reader that goes away ends the run the same way, and an interrupted monkey prints its
             report and leaves the replay script, which plays.
full-disk    the trace on a 64 KiB tmpfs (mounted in a mount namespace of its own; skipped, saying
             so, where that is not allowed): exit 1, the file holds whole JSON lines only, and the
             message names the file and the reason.
inputs       --script and --trace naming a FIFO with no one at the other end, /dev/zero, a socket or
             a script past 64 MiB are refused at once with one line and status 2, each within 1 s
             and under 20 MB, having read nothing; --trace - stays standard output.
environment  TINYSTAGE_ASSETS naming a file or a missing folder is refused as --assets is.
text         escape sequences in a script word reach the terminal escaped, and a store address with
             bytes outside UTF-8 leaves the trace valid UTF-8 JSON.
"""
import atexit
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def fresh(workdir):
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    return workdir


def run(args, cwd, env=None, timeout=120):
    return subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def snapshot(path):
    st = os.lstat(path)
    if os.path.islink(path):
        return ("link", os.readlink(path))
    return (st.st_mode, open(path, "rb").read() if os.path.isfile(path) else None)


def check_paths(tinystage, assets, workdir):
    """A table of scripts run in a folder laid out as a home folder is: each either writes where it
    may or is refused before anything is written, and every file that was there stays as it was,
    byte for byte and with its mode."""
    fresh(workdir)
    home = os.path.join(workdir, "home")
    outside = os.path.join(workdir, "outside")
    os.makedirs(os.path.join(home, "shots"))
    os.makedirs(os.path.join(home, ".ssh"))
    os.makedirs(outside)
    write(os.path.join(workdir, "precious.txt"), "keep me")
    for name, text, mode in ((".bashrc", "alias ls='ls -F'\n", 0o444), (".ssh/authorized_keys", "ssh-ed25519 AAAA\n", 0o444),
                             ("readonly.json", "{}\n", 0o444), ("old.json", "old", 0o644)):
        write(os.path.join(home, name), text)
        os.chmod(os.path.join(home, name), mode)
    os.symlink("../precious.txt", os.path.join(home, "link.json"))
    os.symlink("../outside", os.path.join(home, "away"))
    os.mkfifo(os.path.join(home, "fifo.png"))
    os.makedirs(os.path.join(home, "folder.json"))
    kept = {n: snapshot(os.path.join(home, n)) for n in (".bashrc", ".ssh/authorized_keys", "readonly.json",
                                                          "old.json", "link.json", "away")}
    refused = "it exists already, and only files this run wrote are replaced"
    dot = "a name starting with a dot"
    # (case, script lines after a first capture of fresh.json, status, what standard error says)
    cases = [
        ("new names, one written twice", ["6.6 dump main.json", "6.6 screenshot shots/main.png", "6.7 dump main.json"],
         0, ""),
        ("a dotfile", ["6.6 dump .bashrc"], 2, f"script:3: cannot write '.bashrc' in the output folder: {dot}"),
        ("a dot-folder", ["6.6 screenshot .ssh/authorized_keys"], 2, f"script:3: cannot write '.ssh/authorized_keys'"),
        ("a new file in a dot-folder", ["6.6 dump .ssh/new.json"], 2, dot),
        ("a read-only file", ["6.6 dump readonly.json"], 2, f"script:3: cannot write 'readonly.json' in the output "
                                                            f"folder: {refused}"),
        ("a file of an earlier run", ["6.6 dump old.json"], 2, refused),
        ("a link", ["6.6 dump link.json"], 2, refused),
        ("a FIFO", ["6.6 screenshot fifo.png"], 2, refused),
        ("a folder", ["6.6 dump folder.json"], 2, refused),
        ("outside", ["6.6 dump ../precious.txt"], 2, "leaves the output folder"),
        # Found only as it is written: a linked folder on the way is not followed.
        ("through a linked folder", ["6.6 dump away/planted.json"], 1, "no folder 'away' inside the output folder"),
    ]
    for name, body, status, said in cases:
        for f in ("fresh.json", "main.json", "shots/main.png"):
            if os.path.exists(os.path.join(home, f)):
                os.remove(os.path.join(home, f))
        write(os.path.join(workdir, "case.script"), "\n".join(["# " + name, "6.6 dump fresh.json"] + body + ["7 quit"])
              + "\n")
        r = run([tinystage, "--headless", "--script", os.path.join(workdir, "case.script"), "--assets", assets], home)
        err = r.stderr.decode()
        if r.returncode != status or said not in err:
            fail(f"{name}: status {r.returncode} (expected {status}), said {err!r}")
        if status == 2 and os.path.exists(os.path.join(home, "fresh.json")):
            fail(f"{name}: a refused script still wrote a file")
        if status != 2 and os.path.getsize(os.path.join(home, "fresh.json")) < 10:
            fail(f"{name}: fresh.json was not written")
        for f, was in kept.items():
            if snapshot(os.path.join(home, f)) != was:
                fail(f"{name}: {f} changed: {snapshot(os.path.join(home, f))} from {was}")
        if not stat_is_fifo(os.path.join(home, "fifo.png")) or not os.path.isdir(os.path.join(home, "folder.json")):
            fail(f"{name}: the FIFO or the folder in the way was replaced")
        if open(os.path.join(workdir, "precious.txt")).read() != "keep me" or os.listdir(outside):
            fail(f"{name}: a file outside the working folder was touched")
        left = [n for _, _, files in os.walk(workdir) for n in files if ".tmp-" in n]
        if left:
            fail(f"{name}: temporary files left behind: " + ", ".join(left))
    # --output names the folder; the working folder then gets nothing. It must be a folder of its
    # own name, not a link to one.
    dest = os.path.join(workdir, "dest")
    os.makedirs(dest)
    os.symlink("outside", os.path.join(workdir, "linked"))
    write(os.path.join(workdir, "one.script"), "6.6 dump here.json\n7 quit\n")
    r = run([tinystage, "--headless", "--script", "one.script", "--output", dest, "--assets", assets], workdir)
    if r.returncode != 0 or not os.path.exists(os.path.join(dest, "here.json")) or \
            os.path.exists(os.path.join(workdir, "here.json")):
        fail(f"--output: status {r.returncode}: {r.stderr.decode()}")
    for folder, said in ((os.path.join(workdir, "none"), "No such file"), (os.path.join(workdir, "linked"), "a link"),
                         (os.path.join(workdir, "linked") + "/", "a link"), (os.path.join(workdir, "precious.txt"),
                                                                              "not a folder")):
        r = run([tinystage, "--headless", "--script", "one.script", "--output", folder, "--assets", assets], workdir)
        if r.returncode != 2 or "--output" not in r.stderr.decode() or said not in r.stderr.decode():
            fail(f"--output {folder}: status {r.returncode}: {r.stderr.decode()}")
    if os.listdir(outside):
        fail("--output through a link wrote in the folder it leads to")
    print(f"{len(cases)} scripts: the files in the way kept byte for byte with their modes")


def stat_is_fifo(path):
    import stat
    return stat.S_ISFIFO(os.lstat(path).st_mode)


def check_signals(tinystage, assets, workdir):
    fresh(workdir)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    # Every terminating signal the runner can catch, sent from outside during a long run: the run
    # ends after the frame under way, the trace holds whole JSON lines only, and the status says
    # which signal as a shell would.
    for sig in (signal.SIGHUP, signal.SIGPIPE, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGQUIT,
                signal.SIGTERM, signal.SIGINT):
        trace = os.path.join(workdir, f"long-{sig.name}.trace")
        game = subprocess.Popen([tinystage, "--headless", "--until", "604800", "--trace", trace, "--assets",
                                 assets], cwd=workdir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(1)
        game.send_signal(sig)
        _, err = game.communicate(timeout=30)
        if game.returncode != 128 + sig:
            fail(f"{sig.name}: status {game.returncode}: {err.decode()}")
        text = open(trace).read()
        lines = text.splitlines()
        if len(lines) < 10 or not text.endswith("\n"):
            fail(f"{sig.name}: the trace holds {len(lines)} lines, or ends mid-line")
        for line in lines:
            json.loads(line)
        if f"stopped by {sig.name}" not in err.decode():
            fail(f"{sig.name}: no word of the signal: {err.decode()}")
        print(f"{sig.name}: {len(lines)} whole trace lines")
    # The reader of a trace on standard output goes away, as `| head` does.
    game = subprocess.Popen([tinystage, "--headless", "--monkey", "100000000", "--trace", "-", "--assets", assets],
                            cwd=workdir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    got = game.stdout.read(1 << 20)
    game.stdout.close()
    err = game.stderr.read().decode()
    game.wait(30)
    if game.returncode != 128 + signal.SIGPIPE or "stopped by SIGPIPE" not in err or \
            "cannot write 'standard output'" not in err:
        fail(f"a trace reader gone: status {game.returncode}: {err[-2000:]}")
    for line in got.decode().splitlines()[:-1]:
        json.loads(line)
    for sig in (signal.SIGTERM, signal.SIGINT):
        # The monkey: its report and its replay script, which plays to the same end.
        script = os.path.join(workdir, "monkey-9.script")
        if os.path.exists(script):
            os.remove(script)
        game = subprocess.Popen([tinystage, "--headless", "--monkey", "100000000", "--seed", "9", "--assets",
                                 assets], cwd=workdir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(2)
        game.send_signal(sig)
        out, err = game.communicate(timeout=60)
        out, err = out.decode(), err.decode()
        if game.returncode != 128 + sig or "monkey: events" not in out or "monkey: no fault" not in out:
            fail(f"monkey, {sig.name}: status {game.returncode}: {out} {err}")
        text = open(script).read()
        if f"interrupted by {sig.name}" not in text.splitlines()[0] or not text.rstrip().endswith("quit"):
            fail(f"monkey, {sig.name}: the replay script: {text[:300]} ... {text[-100:]}")
        r = run([tinystage, "--headless", "--script", "monkey-9.script", "--seed", "9", "--assets", assets],
                workdir, env)
        if r.returncode != 0:
            fail(f"monkey, {sig.name}: the replay does not play: {r.stderr.decode()[-2000:]}")
        print(f"{sig.name}: {len(lines)} trace lines kept; the monkey's replay of "
              f"{len(text.splitlines())} lines plays")


class MeasuredPopen(subprocess.Popen):
    """Popen that keeps its child's own resource use when it reaps it."""
    peak_kib = 0

    def _try_wait(self, wait_flags):
        try:
            pid, status, usage = os.wait4(self.pid, wait_flags)
        except ChildProcessError:
            return (self.pid, 0)
        if pid == self.pid:
            self.peak_kib = usage.ru_maxrss
        return (pid, status)


def check_inputs(tinystage, assets, workdir):
    import socket
    fresh(workdir)
    fifo = os.path.join(workdir, "fifo")
    os.mkfifo(fifo)
    # A socket's path has room for about 100 bytes, less than a package build's folders take.
    sock_dir = tempfile.mkdtemp(prefix="tinystage-sock-")
    atexit.register(shutil.rmtree, sock_dir, True)
    sock_path = os.path.join(sock_dir, "socket")
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.bind(sock_path)
    huge = os.path.join(workdir, "huge.script")
    with open(huge, "wb") as f:
        f.truncate(65 << 20)
    write(os.path.join(workdir, "ok.script"), "1 quit\n")
    base = [tinystage, "--headless", "--assets", assets]
    cases = [
        ("--script FIFO", ["--script", fifo], "--script: cannot read", "a FIFO"),
        ("--script /dev/zero", ["--script", "/dev/zero"], "--script: cannot read", "a device"),
        ("--script socket", ["--script", sock_path], "--script: cannot read", "a socket"),
        ("--script past 64 MiB", ["--script", huge], "--script: cannot read", "larger than 64 MiB"),
        ("--trace FIFO", ["--script", "ok.script", "--trace", fifo], "--trace: cannot write", "a FIFO"),
        ("--trace /dev/zero", ["--script", "ok.script", "--trace", "/dev/zero"], "--trace: cannot write",
         "a device"),
        ("--trace socket", ["--script", "ok.script", "--trace", sock_path], "--trace: cannot write", "a socket"),
    ]
    for name, args, said, why in cases:
        start = time.monotonic()
        proc = MeasuredPopen(base + args, cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            _, err = proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            fail(f"{name}: still waiting after 30 s")
        seconds = time.monotonic() - start
        err = err.decode(errors="replace")
        lines = err.strip().splitlines()
        if proc.returncode != 2 or len(lines) != 1 or said not in lines[0] or why not in lines[0]:
            fail(f"{name}: status {proc.returncode}, said {err!r} (expected '{said}' and '{why}')")
        # The sanitizers' shadow memory alone is more than the bound.
        limit_kib = 20 * 1000 * 1000 / 1024 if "ASAN_OPTIONS" not in os.environ else float("inf")
        if seconds > 1 or proc.peak_kib > limit_kib:
            fail(f"{name}: refused after {seconds:.2f} s, peak {proc.peak_kib} KiB")
        print(f"{name}: refused in {seconds * 1000:.0f} ms, peak {proc.peak_kib / 1024:.1f} MiB")
    r = run(base + ["--script", "ok.script", "--trace", "-"], workdir)
    if r.returncode != 0 or b'"ev":"launch"' not in r.stdout:
        fail(f"--trace -: status {r.returncode}: {r.stdout[:200]!r} {r.stderr!r}")
    sock.close()


def check_full_disk(tinystage, assets, workdir):
    fresh(workdir)
    small = os.path.join(workdir, "small")
    os.makedirs(small)
    copy = os.path.join(workdir, "copy.trace")
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    probe = run(["unshare", "-m", "sh", "-c", f"mount -t tmpfs -o size=64k tmpfs '{small}'"], workdir)
    if probe.returncode != 0:
        print(f"skipped: cannot mount a small tmpfs here ({probe.stderr.decode().strip()})")
        return
    # The mount lives only as long as the namespace: nothing is left mounted, even if the test is
    # killed. The trace is copied out before it goes.
    shell = (f"mount -t tmpfs -o size=64k tmpfs '{small}' && \"$0\" --headless --monkey 20000 --seed 4 "
             f"--trace '{small}/t.trace' --assets '{assets}'; s=$?; cp '{small}/t.trace' '{copy}'; exit $s")
    r = run(["unshare", "-m", "sh", "-c", shell, tinystage], workdir, env)
    err = r.stderr.decode()
    if r.returncode != 1 or f"'{small}/t.trace'" not in err or "No space left on device" not in err:
        fail(f"a full disk: status {r.returncode}: {err[-2000:]}")
    text = open(copy).read()
    if not text.endswith("\n") or len(text) < 32 * 1024:
        fail(f"a full disk: the trace ({len(text)} bytes) ends mid-line or is short")
    for line in text.splitlines():
        json.loads(line)
    print(f"a full disk: {len(text.splitlines())} whole lines ({len(text)} bytes) kept; said: "
          f"{[l for l in err.splitlines() if 't.trace' in l][0]}")


def check_environment(tinystage, assets, workdir):
    fresh(workdir)
    afile = os.path.join(workdir, "a-file")
    write(afile, "x")
    cases = [(afile, "TINYSTAGE_ASSETS: no such folder"), (os.path.join(workdir, "missing"),
                                                            "TINYSTAGE_ASSETS: no such folder")]
    for value, said in cases:
        for args in (["--headless", "--until", "1"], ["--frame", "800x600"]):
            env = dict(os.environ, TINYSTAGE_ASSETS=value, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
            r = run([tinystage] + args, workdir, env)
            err = r.stderr.decode().strip().splitlines()
            if r.returncode != 2 or len(err) != 1 or said not in err[0]:
                fail(f"TINYSTAGE_ASSETS={value} {args}: status {r.returncode}, said {err}")
    env = dict(os.environ, TINYSTAGE_ASSETS=assets)
    r = run([tinystage, "--headless", "--until", "1"], workdir, env)
    if r.returncode != 0:
        fail(f"TINYSTAGE_ASSETS naming the asset folder: status {r.returncode}: {r.stderr.decode()}")
    print("TINYSTAGE_ASSETS checked as --assets is")


def check_text(tinystage, assets, workdir):
    fresh(workdir)
    with open(os.path.join(workdir, "escape.script"), "wb") as f:
        f.write(b"1 \x1b]2;owned\x07 1 2\n")
    r = run([tinystage, "--headless", "--script", "escape.script", "--assets", assets], workdir)
    if r.returncode != 2 or b"\x1b" in r.stderr or b"\x07" in r.stderr or b"\\x1b" not in r.stderr:
        fail(f"an escape sequence in a script word: status {r.returncode}, said {r.stderr!r}")
    # The more-apps button of the main screen with an address holding a stray byte.
    write(os.path.join(workdir, "store.script"), "6.6 tap 964 708\n9 quit\n")
    trace = os.path.join(workdir, "store.trace")
    r = run([tinystage, "--headless", "--script", "store.script", "--trace", trace, "--assets", assets,
             "--store-url", os.fsdecode(b"https://example.org/\xff\xfe?\xc3\xa9")], workdir)
    if r.returncode != 0:
        fail(f"a store address with stray bytes: status {r.returncode}: {r.stderr!r}")
    raw = open(trace, "rb").read()
    urls = [json.loads(line)["url"] for line in raw.decode("utf-8").splitlines() if b'"url"' in line.encode()]
    if urls != ["https://example.org/\ufffd\ufffd?\u00e9"]:
        fail(f"the store address in the trace: {urls}")
    print("escapes escaped; the trace is UTF-8 JSON")


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    check, tinystage, assets, workdir = sys.argv[1:]
    checks = {"paths": check_paths, "signals": check_signals, "inputs": check_inputs, "full-disk": check_full_disk, "environment": check_environment,
              "text": check_text}
    if check not in checks:
        print(__doc__)
        sys.exit(2)
    checks[check](tinystage, assets, workdir)
    print("ok")


if __name__ == "__main__":
    main()
