#!/usr/bin/python3
"""Unit direction "x y z" of the best-plane normal (argv[1] == "plane") or the best line
(argv[1] == "line") of the points "x y z" in the file argv[2], by numpy's eigh; written to
argv[3]."""
import sys

import numpy as np

points = np.loadtxt(sys.argv[2], ndmin=2)
centred = points - points.mean(axis=0)
values, vectors = np.linalg.eigh(centred.T @ centred)
direction = vectors[:, 0] if sys.argv[1] == "plane" else vectors[:, 2]
direction = direction / np.linalg.norm(direction)
with open(sys.argv[3], "w") as f:
    f.write(" ".join(f"{v:.12f}" for v in direction) + "\n")
