#!/usr/bin/env python3
"""tools/web/serve serves files only, and answers every request with a status.

    web_serve_check.py SERVE WORKDIR

A folder laid out as build/web/ is (a page, assets/, licenses/) is served on a free port; a table of
requests, odd paths among them, each gets a status line on a connection that stays answered:
files 200, folders 404 (no listing), a NUL byte or a path the file system refuses 400.
"""
import os
import shutil
import socket
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def ask(port, target):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(b"GET " + target + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        got = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
    return got


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    serve, workdir = sys.argv[1:]
    shutil.rmtree(workdir, ignore_errors=True)
    for folder in ("assets", "licenses"):
        os.makedirs(os.path.join(workdir, folder))
    for name, text in (("index.html", "<!doctype html>page"), ("assets/Back.png", "png"),
                       ("licenses/Zlib.txt", "zlib")):
        with open(os.path.join(workdir, name), "w") as f:
            f.write(text)
    server = subprocess.Popen([sys.executable, serve, "--dir", workdir, "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    try:
        port = int(server.stdout.readline().decode().strip().rsplit(":", 1)[1].strip("/"))
        cases = [
            (b"/", 200), (b"/index.html", 200), (b"/assets/Back.png", 200), (b"/licenses/Zlib.txt", 200),
            (b"/assets/", 404), (b"/licenses/", 404), (b"/assets", 301), (b"/missing.png", 404),
            (b"/%00", 400), (b"/assets/Back.png%00.txt", 400), (b"/%ed%a0%80", 400), (b"/%ff%fe", 404),
            (b"/..%2f..%2fetc%2fpasswd", 404), (b"/%", 404), (b"/a?b=%00", 404), (b"/" + b"a" * 70000, 414),
        ]
        for target, status in cases:
            got = ask(port, target)
            line = got.split(b"\r\n", 1)[0].decode(errors="replace")
            if not line.startswith(f"HTTP/1.0 {status} ") and not line.startswith(f"HTTP/1.1 {status} "):
                fail(f"GET {target[:60]!r}: expected {status}, got {line!r}")
            if status == 404 and b"Directory listing" in got:
                fail(f"GET {target!r}: a folder listing")
        if server.poll() is not None:
            fail("the server ended")
        print(f"{len(cases)} requests, each answered with its status")
    finally:
        server.terminate()
        server.wait(10)
    print("ok")


if __name__ == "__main__":
    main()
