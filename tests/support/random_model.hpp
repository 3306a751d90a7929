// A reproducible random model for the distance-search tests and benchmark: small molecules
// (chains of four atoms, 1.0-1.5 A apart in random directions, bonded along the chain, one
// group per molecule; 5 % O, 15 % N, 35 % C, 45 % H) whose centres fill a cube at a given
// density.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/element_table.hpp"
#include "structure/atom_flags.hpp"

namespace gittron::testing_support {

class RandomNumbers {
public:
    explicit RandomNumbers(uint64_t seed) : state_(seed * 2862933555777941757ull + 3037000493ull) {}
    // Uniform in [0, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() * n); }

private:
    uint64_t state_;
};

inline int32_t add_test_bond(int32_t a, int32_t b) {
    if (bond_table.bond_count >= kAtomLimit) return 0;
    const int32_t n = ++bond_table.bond_count;
    bond_table.bond_code[n] = make_bond_code(std::min(a, b), std::max(a, b));
    bond_table.style_code[n] = 6004;
    bond_table.bond_radius[n] = 0.068f;
    bond_table.kind_flag[n] = 1;
    return n;
}

// atoms atoms (the last molecule may be short) at volume_per_atom cubic Angstrom each.
inline void build_random_molecules(int32_t atoms, double volume_per_atom, uint64_t seed) {
    RandomNumbers random(seed);
    const double side = std::cbrt(atoms * volume_per_atom);
    const char* symbols[] = {"O", "N", "N", "N", "C", "C", "C", "C", "C", "C",
                             "C", "H", "H", "H", "H", "H", "H", "H", "H", "H"};
    atom_table.atom_count = 0;
    bond_table.bond_count = 0;
    for (int32_t molecule = 0; atom_table.atom_count < atoms; ++molecule) {
        double x = random.next() * side, y = random.next() * side, z = random.next() * side;
        const int32_t group = molecule % 2000 + 1;
        for (int k = 0; k < 4 && atom_table.atom_count < atoms; ++k) {
            if (k > 0) {
                // A step of 1.0-1.5 A in a random direction.
                const double u = 2.0 * random.next() - 1.0, phi = 6.283185307179586 * random.next();
                const double s = std::sqrt(1.0 - u * u), step = 1.0 + 0.5 * random.next();
                x += step * s * std::cos(phi);
                y += step * s * std::sin(phi);
                z += step * u;
            }
            const int32_t n = ++atom_table.atom_count;
            atom_table.element_code[n] = element_code_of_symbol(symbols[random.below(20)]);
            atom_table.label_code[n] = group * kGroupFactor + n % 10000;
            atom_table.colour_code[n] = 1026;
            atom_table.flag_word[n] = kDefaultAtomFlags;
            atom_table.radius[n] = 0.3f;
            atom_table.x[n] = static_cast<float>(x);
            atom_table.y[n] = static_cast<float>(y);
            atom_table.z[n] = static_cast<float>(z);
            if (k > 0) add_test_bond(n - 1, n);
        }
    }
}

// Further bonds between random atoms until the bond table holds count bonds.
inline void fill_bond_table(int32_t count, uint64_t seed) {
    RandomNumbers random(seed);
    while (bond_table.bond_count < count) {
        const int32_t a = 1 + random.below(atom_table.atom_count), b = 1 + random.below(atom_table.atom_count);
        if (a != b) add_test_bond(a, b);
    }
}

}  // namespace gittron::testing_support
