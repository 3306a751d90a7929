#include "structure/packing_stand_in.hpp"

namespace gittron {

void CELLS(int32_t&) {}

}  // namespace gittron
