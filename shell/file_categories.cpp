/*
 * Holds the fixed opening rules of each file category and turns a category number into its row or
 * its current unit.
 */
#include "shell/file_categories.hpp"

#include <array>
#include <cstdlib>

#include "common/control_block.hpp"

namespace gittron {

namespace {

// Row order is the category number; rows sharing a unit, such as InpData and Writing on 11,
// exclude each other while open.
constexpr std::array<FileCategoryInfo, kCategoryCount> kCategories{{
    {"InpData", 11, "OLD", "UNKNOWN", RecordForm::formatted},
    {"XtalDat", 12, "OLD", "OLD", RecordForm::formatted},
    {"OutData", 10, "UNKNOWN", "UNKNOWN", RecordForm::formatted},
    {"Command", 0, "OLD", "OLD", RecordForm::formatted},
    {"Printer", 8, "UNKNOWN", "OLD", RecordForm::printer},
    {"Writing", 11, "OLD", "OLD", RecordForm::formatted},
    {"SaveImg", 12, "UNKNOWN", "UNKNOWN", RecordForm::direct_access},
    {"RestImg", 12, "OLD", "OLD", RecordForm::direct_access},
    {"E c h o", 22, "UNKNOWN", "UNKNOWN", RecordForm::formatted},
}};

}  // namespace

// Numbers start at 1: 1 gives InpData, 9 the last row.
const FileCategoryInfo& file_category(int k) {
    if (k < 1 || k > kCategoryCount) std::abort();  // a caller's bug
    return kCategories[static_cast<std::size_t>(k - 1)];
}

// Command's 0 is resolved on each call, so its unit follows next_replay_unit.
int32_t category_unit(int k) {
    const int32_t unit = file_category(k).unit;
    return unit == 0 ? control_block.next_replay_unit : unit;
}

}  // namespace gittron
