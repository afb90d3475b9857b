#!/usr/bin/python3
"""Lays out the browser build: the page and its worker, the module, the assets with the list the
page downloads them by, the icons and the licences of the libraries inside the .wasm.

    assemble.py --root REPO --binaries DIR --licenses DIR --out DIR
"""

import argparse
import fnmatch
import hashlib
import json
import os
import shutil
import sys

PAGE_FILES = ["index.html", "page.js", "manifest.webmanifest"]
MODULE_FILES = ["tinystage.js", "tinystage.wasm"]
ICON_SIZES = [192, 512]


def copy_if_changed(src, dst):
    """Copies unless dst already has the same size and modification time."""
    try:
        s, d = os.stat(src), os.stat(dst)
        if s.st_size == d.st_size and int(s.st_mtime) == int(d.st_mtime):
            return
    except FileNotFoundError:
        pass
    shutil.copy2(src, dst)


def asset_names(assets_dir):
    """The game's assets as the generator lists them (not its README or the list itself)."""
    with open(os.path.join(assets_dir, "manifest.txt"), encoding="utf-8") as f:
        names = [line.strip() for line in f if line.strip()]
    missing = [n for n in names if not os.path.isfile(os.path.join(assets_dir, n))]
    if missing:
        sys.exit(f"assemble: assets/manifest.txt names files that are not there: {missing[:5]}")
    return names


def download_order(names, sizes, order_file):
    """The names in download order, and how many of them come before the game starts."""
    groups = [[]]
    with open(order_file, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("#"):
                continue
            if not line:
                if groups[-1]:
                    groups.append([])
                continue
            groups[-1].append(line)
    placed, ordered = set(), []
    first_count = None
    for group in groups:
        for pattern in group:
            hits = sorted((n for n in names if fnmatch.fnmatchcase(n, pattern) and n not in placed),
                          key=lambda n: (sizes[n], n))
            if not hits:
                sys.exit(f"assemble: {order_file}: '{pattern}' names no asset")
            ordered += hits
            placed.update(hits)
        if first_count is None:
            first_count = len(ordered)
    ordered += sorted((n for n in names if n not in placed), key=lambda n: (sizes[n], n))
    return ordered, first_count


DENSE = "2x"


def ship_dense(assets_src, assets_out, names):
    """Copies the 2x pictures to assets/2x/ and returns {1x name: size of its 2x file}: a page on a
    dense screen downloads assets/2x/NAME in place of assets/NAME and hands it over as 2x/NAME."""
    src, dst = os.path.join(assets_src, DENSE), os.path.join(assets_out, DENSE)
    os.makedirs(dst, exist_ok=True)
    have = [n for n in names if os.path.isfile(os.path.join(src, n))]
    for stale in set(os.listdir(dst)) - set(have):
        os.remove(os.path.join(dst, stale))
    dense = {}
    for name in have:
        copy_if_changed(os.path.join(src, name), os.path.join(dst, name))
        dense[name] = os.path.getsize(os.path.join(dst, name))
    return dense


def make_icons(source, out):
    from PIL import Image

    with Image.open(source) as icon:
        icon = icon.convert("RGBA")
        for size in ICON_SIZES:
            icon.resize((size, size), Image.LANCZOS).save(os.path.join(out, f"icon-{size}.png"))


def version_of(out, files, worker):
    """A name for this set of files and the worker that keeps them: a new worker with the same
    files must not install into the cache that the old one serves from."""
    h = hashlib.sha256(worker.encode())
    for name in files:
        h.update(name.encode() + b"\0")
        with open(os.path.join(out, name), "rb") as f:
            h.update(hashlib.sha256(f.read()).digest())
    return h.hexdigest()[:16]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--binaries", required=True)
    p.add_argument("--licenses", required=True)
    p.add_argument("--out", required=True)
    args = p.parse_args()
    web_src = os.path.join(args.root, "host", "web")
    assets_src = os.path.join(args.root, "assets")
    out = args.out
    os.makedirs(os.path.join(out, "assets"), exist_ok=True)

    for name in PAGE_FILES:
        copy_if_changed(os.path.join(web_src, name), os.path.join(out, name))
    for name in MODULE_FILES:
        copy_if_changed(os.path.join(args.binaries, name), os.path.join(out, name))
    # The desktop's largest icon, so every size the page names is a reduction.
    make_icons(os.path.join(args.root, "host", "desktop", "icons", "hicolor", "512x512", "apps",
                            "tinystage.png"), out)

    names = asset_names(assets_src)
    keep = set(names) | {DENSE}
    for stale in os.listdir(os.path.join(out, "assets")):
        if stale not in keep:
            os.remove(os.path.join(out, "assets", stale))
    dense = ship_dense(assets_src, os.path.join(out, "assets"), names)
    sizes = {}
    for name in names:
        copy_if_changed(os.path.join(assets_src, name), os.path.join(out, "assets", name))
        sizes[name] = os.path.getsize(os.path.join(out, "assets", name))
    ordered, first = download_order(names, sizes, os.path.join(web_src, "asset-order.txt"))
    with open(os.path.join(out, "assets.json"), "w", encoding="utf-8") as f:
        json.dump({"first": first, "files": [{"name": n, "size": sizes[n]} for n in ordered],
                   "dense": dense}, f, indent=0)
        f.write("\n")

    lic_out = os.path.join(out, "licenses")
    shutil.rmtree(lic_out, ignore_errors=True)
    os.makedirs(lic_out)
    for pkg in sorted(os.listdir(args.licenses)):
        src = os.path.join(args.licenses, pkg, "copyright")
        if os.path.isfile(src):
            shutil.copy(src, os.path.join(lic_out, f"{pkg}.txt"))

    # Everything the game uses, so one visit is enough to play offline.
    offline = ["index.html", "page.js", "manifest.webmanifest", "assets.json", *MODULE_FILES,
               *[f"icon-{s}.png" for s in ICON_SIZES], *[f"assets/{n}" for n in ordered]]
    with open(os.path.join(web_src, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    version = version_of(out, offline, worker)
    worker = worker.replace("'@VERSION@'", json.dumps(version))
    worker = worker.replace("['@FILES@']", json.dumps(["./", *offline]))
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    total = sum(os.path.getsize(os.path.join(out, n)) for n in offline)
    print(f"web: {out} ({len(ordered)} assets, {first} before the start; {total / 1e6:.1f} MB; "
          f"build {version})")


if __name__ == "__main__":
    main()
