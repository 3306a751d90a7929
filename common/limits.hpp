// Global capacities of the model and the renderer's work lists.
#pragma once

#include <cstdint>

namespace gittron {

inline constexpr int32_t kAtomLimit = 39999;     // atoms and bonds
inline constexpr int32_t kWorkListBase = 3999;   // base N of the renderer's work lists
inline constexpr int32_t kBondCodeFactor = 40000;  // bond code = first atom * 40000 + second atom

}  // namespace gittron
