// The nine file categories: unit, open status and record form of each.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/file_name_block.hpp"

namespace gittron {

enum class RecordForm { formatted, direct_access, printer };  // printer: direct for the metafile

struct FileCategoryInfo {
    std::string_view name;          // "InpData" ...
    int32_t unit;                   // 0 = the next replay unit
    std::string_view status_plus;   // status for action 10 + k
    std::string_view status_minus;  // status for action -(10 + k)
    RecordForm form;
};

// Category k = 1..9 (kInpData .. kEcho).
const FileCategoryInfo& file_category(int k);

// The unit a category file is opened on now.
int32_t category_unit(int k);

}  // namespace gittron
