#!/usr/bin/python3
"""Checks that every animal call is the recording its table names: the decoded call, compared
with the source resampled to the same rate, has a peak normalised cross-correlation near 1, at
the place in the source where the table says the call starts.

usage: /usr/bin/python3 tests/assets/check_calls.py ASSETS_DIR

The sources are Debian's tuxpaint-stamps-default, a 161 MB package that only the generator
needs; without it this check is skipped (exit status 77). The calls' length, onset and loudness
are checked by check_assets.py, which always runs.
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "assetgen"))
import calls  # noqa: E402
import check_assets as ca  # noqa: E402

SKIPPED = 77
MIN_CORRELATION = 0.95
PLACE_TOLERANCE_S = 0.02


def best_match(src, out):
    """(peak normalised cross-correlation, the sample of src where out matches best)."""
    size = 1 << (len(src) + len(out) - 1).bit_length()
    dot = np.fft.irfft(np.fft.rfft(src, size) * np.conj(np.fft.rfft(out, size)), size)
    lags = len(src) - len(out) + 1
    if lags < 1:
        raise ValueError("the call is longer than its source")
    c = np.concatenate([[0.0], np.cumsum(src ** 2)])
    energy = np.sqrt(np.maximum(c[len(out):len(out) + lags] - c[:lags], 1e-20))
    ncc = dot[:lags] / (energy * np.sqrt(np.sum(out ** 2)))
    k = int(np.argmax(ncc))
    return float(ncc[k]), k


def main():
    if len(sys.argv) != 2:
        print("usage: check_calls.py ASSETS_DIR")
        return 2
    if not calls.available():
        print("SKIP: %s is not installed (%s is missing), so the calls cannot be compared with "
              "their recordings; install it (apt-get install %s) to run this check"
              % (calls.PACKAGE, calls.STAMPS, calls.PACKAGE))
        return SKIPPED
    root = sys.argv[1]
    for j, (kind, (rel, start, _)) in enumerate(calls.SOURCES.items(), 1):
        name = "Animal-%d.mp3" % j
        out, rate = ca.decode(os.path.join(root, name))
        src = calls.recording(kind)[:, 0]
        ncc, at = best_match(src, out[:, 0])
        print("%s %-8s %-40s correlation %.4f at %.3f s" % (name, kind, rel, ncc, at / rate))
        ca.check("%s is the %s recording %s" % (name, kind, rel), ncc >= MIN_CORRELATION,
                 "peak normalised cross-correlation %.4f" % ncc)
        ca.check("%s is taken from %.2f s into it" % (name, start),
                 abs(at / rate - start) <= PLACE_TOLERANCE_S, "matches best at %.3f s" % (at / rate))
    return ca.report()


if __name__ == "__main__":
    sys.exit(main())
