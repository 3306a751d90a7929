/*
 * Holds the one shared directory_table that the header declares extern.
 */
#include "common/directory_table.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(DirectoryTable, directory_table);

}  // namespace gittron
