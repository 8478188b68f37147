#!/usr/bin/env python3
# Needs Python 3 with mpmath (Debian package python3-mpmath); not part of the build.
#
# Derives the coefficients of kbass::vmath::exp10 (dsp/VectorMath.cpp): 10^x = 2^n 10^r with n the nearest integer
# to x log2 (10) and |r| <= log10 (2) / 2, and 10^r = 1 + r P (r) with P of degree DEGREE - 1, the minimax
# polynomial for relative error over that interval, found by the Remez exchange in 60-digit arithmetic. Prints the
# coefficients (lowest first), each rounded to float, the error of the fit and that of the float coefficients.
#
#   python3 tools/fit-exp10.py [DEGREE]
import struct
import sys

import mpmath as mp

mp.mp.dps = 60

DEGREE = int(sys.argv[1]) if len(sys.argv) > 1 else 6
HALF = mp.log10(2) / 2


def to_float(v):
    return mp.mpf(struct.unpack("f", struct.pack("f", float(v)))[0])


def error(c, r):
    p = mp.mpf(0)
    for a in reversed(c):
        p = p * r + a
    return (1 + r * p) / mp.power(10, r) - 1


def extrema(c, n):
    """The points of largest |error| between the sign changes, over a fine grid refined by golden sections."""
    grid = [-HALF + 2 * HALF * i / 4000 for i in range(4001)]
    vals = [error(c, r) for r in grid]
    pts = []
    start = 0
    for i in range(1, len(grid) + 1):
        if i == len(grid) or mp.sign(vals[i]) != mp.sign(vals[start]):
            j = max(range(start, i), key=lambda k: abs(vals[k]))
            pts.append(grid[j])
            start = i
    pts = [p for p in pts if p != 0]
    return sorted(pts, key=lambda p: -abs(error(c, p)))[:n] if len(pts) > n else pts


def remez():
    n = DEGREE + 1
    ref = [HALF * mp.cos(mp.pi * (n - 1 - i) / (n - 1)) for i in range(n)]
    c = None
    for _ in range(30):
        # 1 + r P (r) = 10^r (1 + (-1)^i E) at each reference point
        rows = []
        rhs = []
        for i, r in enumerate(ref):
            rows.append([r ** (k + 1) for k in range(DEGREE)] + [(-1) ** i * mp.power(10, r)])
            rhs.append(mp.power(10, r) - 1)
        sol = mp.lu_solve(mp.matrix(rows), mp.matrix(rhs))
        c = [sol[k] for k in range(DEGREE)]
        new = sorted(extrema(c, n))
        if len(new) != n:
            break
        ref = new
    return c


c = remez()
worst = max(abs(error(c, -HALF + 2 * HALF * i / 20000)) for i in range(20001))
cf = [to_float(a) for a in c]
worst_f = max(abs(error(cf, -HALF + 2 * HALF * i / 20000)) for i in range(20001))
for a in cf:
    print(mp.nstr(a, 12), repr(struct.unpack("f", struct.pack("f", float(a)))[0]))
print("fit error", mp.nstr(worst, 4), "with float coefficients", mp.nstr(worst_f, 4))
