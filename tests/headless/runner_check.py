#!/usr/bin/env python3
"""The headless runner as a received bug report meets it.

    runner_check.py paths|signals|environment|text TINYSTAGE ASSETS WORKDIR

paths        a script's dumps and screenshots land inside the output folder (the working folder, or
             --output DIR) and nowhere else: a link, a FIFO or a folder in the way is left as it
             was, a linked folder leading out is not followed, and nothing is left half-written.
signals      SIGTERM and SIGINT end a run after the frame under way: the trace written so far is
             whole, the status is 128 + the signal, and an interrupted monkey prints its report and
             leaves the replay script, which plays.
environment  TINYSTAGE_ASSETS naming a file or a missing folder is refused as --assets is.
text         escape sequences in a script word reach the terminal escaped, and a store address with
             bytes outside UTF-8 leaves the trace valid UTF-8 JSON.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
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


def check_paths(tinystage, assets, workdir):
    fresh(workdir)
    work = os.path.join(workdir, "work")
    outside = os.path.join(workdir, "outside")
    os.makedirs(os.path.join(work, "shots"))
    os.makedirs(outside)
    write(os.path.join(workdir, "precious.txt"), "keep me")
    os.symlink("../precious.txt", os.path.join(work, "link.json"))
    os.symlink("../outside", os.path.join(work, "away"))
    os.mkfifo(os.path.join(work, "fifo.png"))
    os.makedirs(os.path.join(work, "folder.json"))
    write(os.path.join(work, "old.json"), "old")
    # (script line's target, written?) in script order.
    targets = [("main.json", True), ("old.json", True), ("shots/main.png", True), ("link.json", False),
               ("fifo.png", False), ("folder.json", False), ("away/planted.json", False)]
    lines = ["# every capture at 6.6 s, on the main screen"]
    for name, _ in targets:
        verb = "screenshot" if name.endswith(".png") else "dump"
        lines.append(f"6.6 {verb} {name}")
    lines.append("7 quit")
    write(os.path.join(work, "paths.script"), "\n".join(lines) + "\n")
    r = run([tinystage, "--headless", "--script", "paths.script", "--assets", assets], work)
    err = r.stderr.decode()
    if r.returncode != 1 or "some output could not be written" not in err:
        fail(f"a script with unwritable captures: status {r.returncode}: {err}")
    for number, (name, written) in enumerate(targets, start=2):
        said = f"script:{number}: cannot write the"
        if written == (said in err):
            fail(f"{name}: {'not written' if written else 'written'}; said {err}")
    for name, written in targets:
        if written and os.path.getsize(os.path.join(work, name)) < 10:
            fail(f"{name} was not written")
    if open(os.path.join(workdir, "precious.txt")).read() != "keep me" or os.listdir(outside):
        fail("a file outside the working folder was touched")
    if not os.path.islink(os.path.join(work, "link.json")) or not stat_is_fifo(os.path.join(work, "fifo.png")):
        fail("a link or a FIFO in the way was replaced")
    left = [n for _, _, files in os.walk(workdir) for n in files if ".tmp-" in n]
    if left:
        fail("temporary files left behind: " + ", ".join(left))
    # --output names the folder; the working folder then gets nothing.
    dest = os.path.join(workdir, "dest")
    os.makedirs(dest)
    write(os.path.join(work, "one.script"), "6.6 dump here.json\n7 quit\n")
    r = run([tinystage, "--headless", "--script", "one.script", "--output", dest, "--assets", assets], work)
    if r.returncode != 0 or not os.path.exists(os.path.join(dest, "here.json")) or \
            os.path.exists(os.path.join(work, "here.json")):
        fail(f"--output: status {r.returncode}: {r.stderr.decode()}")
    r = run([tinystage, "--headless", "--script", "one.script", "--output", os.path.join(workdir, "none"),
             "--assets", assets], work)
    if r.returncode != 2 or "--output" not in r.stderr.decode():
        fail(f"--output naming no folder: status {r.returncode}: {r.stderr.decode()}")
    print(f"{len(targets)} captures: the {sum(w for _, w in targets)} inside written, the rest refused")


def stat_is_fifo(path):
    import stat
    return stat.S_ISFIFO(os.lstat(path).st_mode)


def check_signals(tinystage, assets, workdir):
    fresh(workdir)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    for sig in (signal.SIGTERM, signal.SIGINT):
        trace = os.path.join(workdir, f"long-{sig.name}.trace")
        game = subprocess.Popen([tinystage, "--headless", "--until", "604800", "--trace", trace, "--assets",
                                 assets], cwd=workdir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(2)
        game.send_signal(sig)
        _, err = game.communicate(timeout=30)
        if game.returncode != 128 + sig:
            fail(f"{sig.name}: status {game.returncode}: {err.decode()}")
        lines = open(trace).read().splitlines()
        if len(lines) < 10:
            fail(f"{sig.name}: the trace holds {len(lines)} lines")
        for line in lines:
            json.loads(line)
        if f"stopped by {sig.name}" not in err.decode():
            fail(f"{sig.name}: no word of the signal: {err.decode()}")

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
    checks = {"paths": check_paths, "signals": check_signals, "environment": check_environment,
              "text": check_text}
    if check not in checks:
        print(__doc__)
        sys.exit(2)
    checks[check](tinystage, assets, workdir)
    print("ok")


if __name__ == "__main__":
    main()
