/*
 * Holds the shared work-list sizes and derives the limits from one base.
 */
#include "common/work_lists.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(WorkLists, work_lists);

void set_work_list_limits(int32_t base) {
    const int32_t values[kWorkLists] = {2 * base, 2 * base, 9, 9, base, base / 2, 3 * base, 30};
    // limit counts from 1, values from 0.
    for (int i = 1; i <= kWorkLists; ++i) work_lists.limit[i] = values[i - 1];
}

}  // namespace gittron
