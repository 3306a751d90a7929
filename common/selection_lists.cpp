/*
 * Provides the three shared selection lists that the header declares extern.
 */
#include "common/selection_lists.hpp"

namespace gittron {

GITTRON_BLOCK(FoundAtomList, found_atoms);
GITTRON_BLOCK(RegionPolygon, region_polygon);
GITTRON_BLOCK(PickedChain, picked_chain);

}  // namespace gittron
