// Lists that a selection fills for later commands: the found-atom list (atoms a selection
// collected, read by the atom-group outline), the region polygon (outlined on the screen,
// read by the region search) and the picked chain (the last atoms picked with the cursor
// while the listing is on).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kFoundAtomCapacity = 500;
inline constexpr int32_t kFoundAtomsStored = kFoundAtomCapacity - 1;  // the count may run past this
inline constexpr int32_t kRegionPolygonCapacity = 500;
inline constexpr int32_t kPickedChainCapacity = 4;

struct FoundAtomList {
    // Atoms appended so far; entries are stored while the count stays below 500, so at most
    // 499 are kept. Readers use found_atoms_stored().
    int32_t count = 0;
    FixedArray<int32_t, kFoundAtomCapacity> atoms{};
};

struct RegionPolygon {
    int32_t count = 0;  // vertices, device units of the current picture
    FixedArray<float, kRegionPolygonCapacity> x{};
    FixedArray<float, kRegionPolygonCapacity> y{};
};

struct PickedChain {
    // 0 no listing, 1 listing wanted (header still to be written), -1 header written.
    int32_t listing_switch = 0;
    int32_t length = 0;
    FixedArray<int32_t, kPickedChainCapacity> atoms{};
};

extern FoundAtomList found_atoms;
extern RegionPolygon region_polygon;
extern PickedChain picked_chain;

// Number of atoms the found-atom list holds.
inline int32_t found_atoms_stored() {
    return found_atoms.count < 0 ? 0 : (found_atoms.count > kFoundAtomsStored ? kFoundAtomsStored : found_atoms.count);
}

}  // namespace gittron
