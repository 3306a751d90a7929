#!/usr/bin/python3
"""Distance, bond angle and signed dihedral of picked atom chains, for the picking tests.

Reads "n x y z" atom lines from the file in argv[1] and chains of atom numbers (one chain a
line, 2 to 4 numbers) from argv[2]; writes one line per chain to argv[3]: the distance of the
last two atoms, the angle at the middle of the last three (0 when fewer) and the dihedral of
the four (0 when fewer), in degrees, signed as usual in a right-handed frame."""
import sys

import numpy as np

atoms = {}
with open(sys.argv[1]) as f:
    for line in f:
        n, x, y, z = line.split()
        atoms[int(n)] = np.array([float(x), float(y), float(z)])

out = []
with open(sys.argv[2]) as f:
    for line in f:
        p = [atoms[int(w)] for w in line.split()]
        dist = np.linalg.norm(p[-1] - p[-2])
        angle = dihedral = 0.0
        if len(p) >= 3:
            a, b = p[-3] - p[-2], p[-1] - p[-2]
            angle = np.degrees(np.arccos(np.clip(a @ b / np.linalg.norm(a) / np.linalg.norm(b), -1, 1)))
        if len(p) == 4:
            b1, b2, b3 = p[1] - p[0], p[2] - p[1], p[3] - p[2]
            n1, n2 = np.cross(b1, b2), np.cross(b2, b3)
            dihedral = np.degrees(np.arctan2(np.linalg.norm(b2) * (b1 @ n2), n1 @ n2))
        out.append(f"{dist:.6f} {angle:.6f} {dihedral:.6f}")
with open(sys.argv[3], "w") as f:
    f.write("\n".join(out) + "\n")
