#!/usr/bin/python3
"""The language chosen at start, as the headless runner plays it: the numbers case of the
end-to-end suite played in Spanish (--language es), in French by the locale alone
(LANG=fr_CA.UTF-8) and with a code the game does not speak (--language xx). The first two give
the English case's trace with every spoken number named by its language's file (tile 7 plays
lang/es/7.mp3), the third the English trace byte for byte and one log line.

usage: languages_check.py TINYSTAGE ASSETS WORK
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CASE = os.path.join(HERE, "cases", "learning_numbers")
LOCALE = ("LC_ALL", "LC_MESSAGES", "LANG")

failures = []


def check(what, ok, detail=""):
    print("%s %s%s" % ("ok  " if ok else "FAIL", what, (": " + detail) if detail and not ok else ""))
    if not ok:
        failures.append(what)


def run(tinystage, assets, work, name, args, env):
    folder = os.path.join(work, name)
    # A folder left by an earlier run holds its dumps, which the runner refuses to replace.
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    trace = os.path.join(folder, "run.trace")
    environment = {k: v for k, v in os.environ.items() if k not in LOCALE}
    environment.update(env)
    r = subprocess.run([tinystage, "--headless", "--script", CASE + ".script", "--trace", trace,
                        "--seed", "1", "--assets", assets] + args, cwd=folder, env=environment,
                       capture_output=True, text=True, timeout=120)
    check("%s: the run ends with status 0" % name, r.returncode == 0, r.stderr)
    with open(trace, encoding="utf-8") as f:
        return f.read(), [line for line in r.stderr.splitlines() if line.startswith("[language]")]


def spoken_in(trace, lang):
    """The English trace with each spoken number's file named as the language's folder has it."""
    return re.sub(r'"file":"(\d+\.mp3)"', r'"file":"lang/%s/\1"' % lang, trace)


def main():
    tinystage, assets, work = sys.argv[1:4]
    with open(CASE + ".trace", encoding="utf-8") as f:
        english = f.read()

    es, log = run(tinystage, assets, work, "es", ["--language", "es"], {"LANG": "it_IT.UTF-8"})
    check("--language es: tile 7 plays lang/es/7.mp3",
          '{"t":27.500,"ev":"effect","file":"lang/es/7.mp3","loop":false}' in es)
    check("--language es: the English trace but for the spoken files' names, over the locale",
          es == spoken_in(english, "es"))
    check("--language es: nothing logged about the language", not log, "\n".join(log))

    fr, log = run(tinystage, assets, work, "fr_locale", [], {"LANG": "fr_CA.UTF-8"})
    check("LANG=fr_CA.UTF-8 alone: French", fr == spoken_in(english, "fr"))

    xx, log = run(tinystage, assets, work, "xx", ["--language", "xx"], {})
    check("--language xx: the English trace byte for byte", xx == english)
    check("--language xx: one log line naming the code", len(log) == 1 and "'xx'" in log[0],
          "\n".join(log))

    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
