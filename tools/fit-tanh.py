#!/usr/bin/env python3
# Needs Python 3 with mpmath (Debian package python3-mpmath); not part of the build.
#
# Derives the coefficients of kbass::vmath::tanh (dsp/VectorMath.cpp): tanh (x) = x P (x^2) / Q (x^2) with P and Q
# of degree 4, the minimax rational for relative error over |x| <= FIT_END, found by the Remez exchange in
# 60-digit arithmetic. Prints them scaled so that Q is monic (its leading coefficient 1 saves one multiply), the
# error of the fit, and where x P / Q crosses 1 beyond the fit, which sets the clamp of x.
#
#   python3 tools/fit-tanh.py
import struct

import mpmath as mp

mp.mp.dps = 60

DEGREE_P, DEGREE_Q = 4, 4
# tanh (x) rounds to 1 in float from atanh (1 - 2^-25) = 9.0109 on; the fit goes a little past that.
FIT_END = mp.mpf("9.02")
# The clamp of x, as the float the code holds.
CLAMP = mp.mpf(struct.unpack("f", struct.pack("f", 9.1))[0])


def target(t):
    """tanh (x) / x as a function of t = x^2."""
    if t == 0:
        return mp.mpf(1)
    x = mp.sqrt(t)
    return mp.tanh(x) / x


def poly(c, t):
    r = mp.mpf(0)
    for a in reversed(c):
        r = r * t + a
    return r


def error(p, q, t):
    """Relative error of P/Q against tanh (x) / x, which is also that of x P / Q against tanh (x)."""
    return poly(p, t) / poly(q, t) / target(t) - 1


def solve(refs):
    """P and Q (constant terms fixed at 1) and the levelled error E with P/Q = f (1 + (-1)^i E) at each reference
    point. The equations are linear once Q in the E term is taken from the previous pass; iterate."""
    n = DEGREE_P + DEGREE_Q + 1
    q_prev = [mp.mpf(1)] + [mp.mpf(0)] * DEGREE_Q
    e = mp.mpf(0)
    for _ in range(100):
        a = mp.matrix(n, n)
        b = mp.matrix(n, 1)
        for i, t in enumerate(refs):
            f = target(t)
            for j in range(DEGREE_P):
                a[i, j] = t ** (j + 1)
            for j in range(DEGREE_Q):
                a[i, DEGREE_P + j] = -f * t ** (j + 1)
            a[i, n - 1] = -(-1) ** i * f * poly(q_prev, t)
            b[i] = f - 1
        s = mp.lu_solve(a, b)
        p = [mp.mpf(1)] + [s[j] for j in range(DEGREE_P)]
        q = [mp.mpf(1)] + [s[DEGREE_P + j] for j in range(DEGREE_Q)]
        converged = abs(s[n - 1] - e) <= abs(s[n - 1]) * mp.mpf(10) ** -40
        e, q_prev = s[n - 1], q
        if converged:
            break
    return p, q, e


def extrema(p, q, end, samples=3000):
    """The extreme point of each run of one sign of the error over (0, end], refined by golden-section search."""
    ts = [end * (1 - mp.cos(mp.pi * i / samples)) / 2 for i in range(1, samples + 1)]
    es = [error(p, q, t) for t in ts]
    runs, run = [], [0]
    for i in range(1, samples):
        if mp.sign(es[i]) != mp.sign(es[run[0]]):
            runs.append(run)
            run = [i]
        else:
            run.append(i)
    runs.append(run)
    golden = (mp.sqrt(5) - 1) / 2
    points = []
    for run in runs:
        i = max(run, key=lambda j: abs(es[j]))
        if i == samples - 1:
            points.append(ts[i])
            continue
        lo, hi = ts[max(i - 1, 0)], ts[i + 1]
        x1, x2 = hi - golden * (hi - lo), lo + golden * (hi - lo)
        for _ in range(100):
            if abs(error(p, q, x1)) > abs(error(p, q, x2)):
                hi, x2 = x2, x1
                x1 = hi - golden * (hi - lo)
            else:
                lo, x1 = x1, x2
                x2 = lo + golden * (hi - lo)
        points.append((lo + hi) / 2)
    return points


def remez(end):
    n = DEGREE_P + DEGREE_Q + 1
    refs = [end * (1 - mp.cos(mp.pi * (i + mp.mpf(0.5)) / n)) / 2 for i in range(n)]
    for _ in range(40):
        p, q, e = solve(refs)
        points = extrema(p, q, end)
        if len(points) > n:  # keep the n neighbours whose smallest error is largest
            first = max(range(len(points) - n + 1),
                        key=lambda s: min(abs(error(p, q, t)) for t in points[s:s + n]))
            points = points[first:first + n]
        if len(points) < n:
            raise RuntimeError("the error does not alternate %d times" % n)
        errors = [abs(error(p, q, t)) for t in points]
        refs = points
        if max(errors) / min(errors) - 1 < mp.mpf("1e-12"):
            return p, q, max(errors)
    raise RuntimeError("no convergence")


def main():
    p, q, worst = remez(FIT_END ** 2)
    scale = q[-1]
    p = [c / scale for c in p]
    q = [c / scale for c in q]
    print("x P (x^2) / Q (x^2) over |x| <= %s, relative error %s (%.3f units of 2^-24)"
          % (mp.nstr(FIT_END, 4), mp.nstr(worst, 5), float(worst * 2 ** 24)))
    for name, c in (("P", p), ("Q", q)):
        print("%s, from the constant term up:" % name)
        for a in c:
            print("    %s" % mp.nstr(a, 20))

    # Past the fit x P / Q rises through 1; the clamp must leave it within float rounding of 1, between 1 - 2^-25
    # and 1 + 2^-24, so that every |x| beyond the clamp gives exactly 1.
    def fraction(x):
        return x * poly(p, x * x) / poly(q, x * x)

    at_clamp = (fraction(CLAMP) - 1) * 2 ** 24
    print("at the clamp %s: x P / Q - 1 = %s units of 2^-24 (must lie in (-0.5, 1))"
          % (mp.nstr(CLAMP, 4), mp.nstr(at_clamp, 4)))
    if not -0.5 < at_clamp < 1:
        raise SystemExit("the clamp does not round to 1")


if __name__ == "__main__":
    main()
