#!/usr/bin/python3
"""Lays out the browser build: the page and its worker, the module, the assets with the list the
page downloads them by, the icons and the licences of the libraries inside the .wasm; the list of
every file with its size and hash (files.json, also inside the worker, which keeps nothing else);
and a brotli and a gzip copy beside every file that compresses, for a server to send as they are.

    assemble.py --root REPO --binaries DIR --licenses DIR --out DIR
"""

import argparse
import fnmatch
import gzip
import hashlib
import json
import os
import shutil
import sys

PAGE_FILES = ["index.html", "page.js", "manifest.webmanifest"]
MODULE_FILES = ["tinystage.js", "tinystage.wasm"]
ICON_SIZES = [192, 512]
# Full-bleed icons: the launcher's own mask (a circle, a rounded square) cuts them, and iOS, which
# rounds the corners itself, fills any transparency with black.
MASKABLE_ICON = "icon-maskable-512.png"
APPLE_ICON = "apple-touch-icon.png"
ICON_FILES = [*[f"icon-{s}.png" for s in ICON_SIZES], MASKABLE_ICON, APPLE_ICON]
DENSE = "2x/"
# What a precompressed copy is worth making of: text and the module, not the PNGs and MP3s,
# which are compressed already.
COMPRESSIBLE = (".wasm", ".js", ".html", ".json", ".webmanifest", ".plist", ".txt", ".css",
                ".svg")


def copy_if_changed(src, dst):
    """Copies unless dst already has the same size and modification time."""
    try:
        s, d = os.stat(src), os.stat(dst)
        if s.st_size == d.st_size and int(s.st_mtime) == int(d.st_mtime):
            return
    except FileNotFoundError:
        pass
    shutil.copy2(src, dst)


def is_dense(name):
    """A picture of a dense set: 2x/NAME, or lang/CODE/2x/NAME for a language's own."""
    parts = name.split("/")
    return parts[0] == DENSE[:-1] or (len(parts) > 3 and parts[0] == "lang" and parts[2] == DENSE[:-1])


def dense_path(name):
    """Where the dense picture of asset `name` lives: 2x/NAME, or for a language's own picture
    lang/CODE/2x/NAME (the page and the engine's language lookup use the same paths)."""
    parts = name.split("/")
    if len(parts) > 2 and parts[0] == "lang":
        return "/".join([*parts[:2], DENSE[:-1], *parts[2:]])
    return DENSE + name


def asset_names(assets_dir):
    """The game's assets as the generator lists them (not its README or the list itself), and
    those of them that also have a picture in the dense set (assets/2x/, same name)."""
    with open(os.path.join(assets_dir, "manifest.txt"), encoding="utf-8") as f:
        listed = [line.strip() for line in f if line.strip()]
    missing = [n for n in listed if not os.path.isfile(os.path.join(assets_dir, n))]
    if missing:
        sys.exit(f"assemble: assets/manifest.txt names files that are not there: {missing[:5]}")
    names = [n for n in listed if not is_dense(n)]
    return names, sorted(n for n in names if os.path.isfile(os.path.join(assets_dir, dense_path(n))))


def download_order(names, sizes, order_file):
    """The names in download order, how many of them come before the game starts, and how many
    in all up to the end of the next group (the main screen's)."""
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
    ends = []
    for group in groups:
        for pattern in group:
            hits = sorted((n for n in names if fnmatch.fnmatchcase(n, pattern) and n not in placed),
                          key=lambda n: (sizes[n], n))
            if not hits:
                sys.exit(f"assemble: {order_file}: '{pattern}' names no asset")
            ordered += hits
            placed.update(hits)
        ends.append(len(ordered))
    ordered += sorted((n for n in names if n not in placed), key=lambda n: (sizes[n], n))
    return ordered, ends[0], ends[1] if len(ends) > 1 else ends[0]


def make_icons(source, out):
    from PIL import Image

    with Image.open(source) as icon:
        icon = icon.convert("RGBA")
        for size in ICON_SIZES:
            icon.resize((size, size), Image.LANCZOS).save(os.path.join(out, f"icon-{size}.png"))
        # The desktop icon is a framed tile: its inside (sky, lion and note) without the frame,
        # on its sky carried on out to the edges, with lion and note inside the central circle of
        # 80% that any mask keeps.
        from PIL import ImageDraw

        w, h = icon.size
        side, shown = 512, 400
        at = (side - shown) // 2
        inside = Image.new("L", (w, h), 0)
        inner = w * 38 // 512
        ImageDraw.Draw(inside).rounded_rectangle((inner, inner, w - inner, h - inner),
                                                 radius=w * 64 // 512, fill=255)
        # The sky is a top-to-bottom blend: the same blend, on from the tile's edges.
        top, bottom = w * 60 // 512, h - w * 60 // 512
        c0, c1 = icon.getpixel((w // 2, top)), icon.getpixel((w // 2, bottom))
        full = Image.new("RGBA", (side, side))
        for y in range(side):
            f = ((y - at) * h / shown - top) / (bottom - top)
            rgb = tuple(max(0, min(255, round(a + (b - a) * f))) for a, b in zip(c0[:3], c1[:3]))
            full.paste((*rgb, 255), (0, y, side, y + 1))
        full.paste(icon.resize((shown, shown), Image.LANCZOS), (at, at),
                   inside.resize((shown, shown), Image.BILINEAR))
        full = full.convert("RGB")
        full.save(os.path.join(out, MASKABLE_ICON))
        full.resize((180, 180), Image.LANCZOS).save(os.path.join(out, APPLE_ICON))


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def precompress(path):
    """Writes path.br and path.gz unless they are there from the same file (same mtime)."""
    import brotli

    mtime = os.stat(path).st_mtime
    data = None
    for suffix, pack in ((".br", lambda d: brotli.compress(d, quality=11)),
                         (".gz", lambda d: gzip.compress(d, 9, mtime=0))):
        packed = path + suffix
        try:
            if os.stat(packed).st_mtime == mtime:
                continue
        except FileNotFoundError:
            pass
        if data is None:
            with open(path, "rb") as f:
                data = f.read()
        with open(packed, "wb") as f:
            f.write(pack(data))
        os.utime(packed, (mtime, mtime))


def version_of(listing, worker):
    """A name for this set of files and the worker that keeps them: a new worker with the same
    files must not install into the cache that the old one serves from."""
    h = hashlib.sha256(worker.encode())
    for entry in listing:
        h.update(f"{entry['path']}\0{entry['sha256']}\0".encode())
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
    os.makedirs(os.path.join(out, "assets", DENSE), exist_ok=True)

    for name in PAGE_FILES:
        copy_if_changed(os.path.join(web_src, name), os.path.join(out, name))
    for name in MODULE_FILES:
        copy_if_changed(os.path.join(args.binaries, name), os.path.join(out, name))
    # The desktop's largest icon, so every size the page names is a reduction.
    make_icons(os.path.join(args.root, "host", "desktop", "icons", "hicolor", "512x512", "apps",
                            "tinystage.png"), out)

    names, dense = asset_names(assets_src)
    # Each language's files in a folder of its own (lang/<code>/, its dense pictures in
    # lang/<code>/2x/), remade whole.
    shutil.rmtree(os.path.join(out, "assets", "lang"), ignore_errors=True)
    for folder, keep in (("assets", set(names)), (os.path.join("assets", DENSE), set(dense))):
        for stale in os.listdir(os.path.join(out, folder)):
            path = os.path.join(out, folder, stale)
            if os.path.isfile(path) and stale.removesuffix(".br").removesuffix(".gz") not in keep:
                os.remove(path)
    sizes, dense_sizes = {}, {}
    for name in names:
        os.makedirs(os.path.dirname(os.path.join(out, "assets", name)), exist_ok=True)
        copy_if_changed(os.path.join(assets_src, name), os.path.join(out, "assets", name))
        sizes[name] = os.path.getsize(os.path.join(out, "assets", name))
    for name in dense:
        target = os.path.join(out, "assets", dense_path(name))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        copy_if_changed(os.path.join(assets_src, dense_path(name)), target)
        dense_sizes[name] = os.path.getsize(target)
    ordered, first, main_end = download_order(names, sizes,
                                              os.path.join(web_src, "asset-order.txt"))

    def entry(n):
        e = {"name": n, "size": sizes[n]}
        if n in dense_sizes:
            e["size2x"] = dense_sizes[n]
        return e

    with open(os.path.join(out, "assets.json"), "w", encoding="utf-8") as f:
        # The module's sizes too: the page's progress bar counts them with the first assets.
        module = {n: os.path.getsize(os.path.join(out, n)) for n in MODULE_FILES}
        json.dump({"module": module, "first": first, "main": main_end,
                   "files": [entry(n) for n in ordered]}, f, indent=0)
        f.write("\n")

    lic_out = os.path.join(out, "licenses")
    shutil.rmtree(lic_out, ignore_errors=True)
    os.makedirs(lic_out)
    for pkg in sorted(os.listdir(args.licenses)):
        src = os.path.join(args.licenses, pkg, "copyright")
        if os.path.isfile(src):
            shutil.copy(src, os.path.join(lic_out, f"{pkg}.txt"))

    # Everything the game uses, so one visit is enough to play offline; a picture of the dense
    # set is marked, since the worker keeps only the set the device uses.
    offline = ["index.html", "page.js", "manifest.webmanifest", "assets.json", *MODULE_FILES,
               *ICON_FILES, *[f"assets/{n}" for n in ordered]]
    listing = []
    dense_paths = {f"assets/{dense_path(n)}" for n in dense}
    for path in offline + sorted(dense_paths):
        full = os.path.join(out, path)
        e = {"path": path, "size": os.path.getsize(full), "sha256": sha256_of(full)}
        if path.startswith("assets/"):
            e["set"] = "2x" if path in dense_paths else (
                "1x" if path[len("assets/"):] in dense_sizes else "both")
        listing.append(e)
    # The page's address is its index.html.
    listing.insert(0, {**listing[0], "path": "./"})
    with open(os.path.join(web_src, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    version = version_of(listing, worker)
    with open(os.path.join(out, "files.json"), "w", encoding="utf-8") as f:
        json.dump({"version": version, "files": listing}, f, indent=0)
        f.write("\n")
    worker = worker.replace("'@VERSION@'", json.dumps(version))
    worker = worker.replace("['@FILES@']", json.dumps(listing, separators=(",", ":")))
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)

    compressible = [p for p in [*PAGE_FILES, *MODULE_FILES, "assets.json", "files.json", "sw.js",
                                *[f"assets/{n}" for n in names]] if p.endswith(COMPRESSIBLE)]
    for path in compressible:
        precompress(os.path.join(out, path))
    stale = [n for n in os.listdir(out) if n.endswith((".br", ".gz"))
             and n[:-3] not in compressible]
    for n in stale:
        os.remove(os.path.join(out, n))

    total = sum(e["size"] for e in listing[1:] if e.get("set") != "2x")
    print(f"web: {out} ({len(ordered)} assets, {first} before the start, {len(dense)} also at 2x; "
          f"{total / 1e6:.1f} MB at 1x; build {version})")


if __name__ == "__main__":
    main()
