/*
 * Defines the one global atom table and registers it for reset_all_blocks().
 */
#include "common/atom_table.hpp"

namespace gittron {

GITTRON_BLOCK(AtomTable, atom_table);

}  // namespace gittron
