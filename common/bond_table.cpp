/*
 * Defines the one global bond table and registers it for reset_all_blocks().
 */
#include "common/bond_table.hpp"

namespace gittron {

GITTRON_BLOCK(BondTable, bond_table);

}  // namespace gittron
