#!/usr/bin/env python3
"""Reference answers for the light probe search tests, from numpy and scipy.

Prints, one record a line:
  cubic a b c root       t^3 + a t^2 + b t + c (a, b, c as float32) and the root the hull
                         solver must give: the smallest real root >= 0, else the largest
  point x y z            a probe position (a jittered 3 x 3 x 3 grid)
  cell i0 i1 i2 i3 n0 n1 n2 n3
                         scipy's Delaunay tetrahedra; n_k is the neighbour opposite
                         vertex k, -1 on the hull
  query x y z simplex    a point inside the hull and scipy's find_simplex answer
Fixed seeds: the same lines every run.
"""
import numpy as np
from scipy.spatial import Delaunay


def cubic_cases(rng):
    cases = []
    # Three real roots, well apart and away from 0.
    while len([c for c in cases if c[1] == 3]) < 40:
        roots = np.sort(rng.uniform(-3.0, 3.0, 3))
        if np.min(np.diff(roots)) > 0.3 and np.min(np.abs(roots)) > 0.1:
            cases.append((np.poly(roots)[1:], 3))
    # One real root and a complex pair.
    while len(cases) < 80:
        real = rng.uniform(-3.0, 3.0)
        re, im = rng.uniform(-2.0, 2.0), rng.uniform(0.5, 2.0)
        if abs(real) > 0.1:
            cases.append((np.poly([real, complex(re, im), complex(re, -im)]).real[1:], 1))
    out = []
    for coefficients, _ in cases:
        a, b, c = (float(np.float32(v)) for v in coefficients)
        roots = np.roots([1.0, a, b, c])
        real = sorted(r.real for r in roots if abs(r.imag) < 1e-6)
        positive = [r for r in real if r >= 0.0]
        out.append((a, b, c, positive[0] if positive else real[-1]))
    return out


def main():
    rng = np.random.default_rng(213)
    for a, b, c, root in cubic_cases(rng):
        print("cubic %r %r %r %r" % (a, b, c, root))

    grid = np.array([(x, y, z) for z in range(3) for y in range(3) for x in range(3)], dtype=np.float64)
    points = (grid + rng.uniform(-0.2, 0.2, grid.shape)).astype(np.float32).astype(np.float64)
    mesh = Delaunay(points)
    for p in points:
        print("point %r %r %r" % tuple(float(v) for v in p))
    for simplex, neighbours in zip(mesh.simplices, mesh.neighbors):
        print("cell %d %d %d %d %d %d %d %d" % (tuple(int(v) for v in simplex) + tuple(int(v) for v in neighbours)))
    queries = rng.uniform(0.3, 1.7, (300, 3)).astype(np.float32).astype(np.float64)
    for q, simplex in zip(queries, mesh.find_simplex(queries)):
        if simplex >= 0:
            print("query %r %r %r %d" % (float(q[0]), float(q[1]), float(q[2]), int(simplex)))


if __name__ == "__main__":
    main()
