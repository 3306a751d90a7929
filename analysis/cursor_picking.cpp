// FINDA 7-9: picking atoms and bonds with the cursor.
#include "analysis/selection_internal.hpp"
#include "shell/messages.hpp"

namespace gittron {

void pick_with_cursor(int /*mode*/) { WRITS(316); }

}  // namespace gittron
