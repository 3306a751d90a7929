// The directory table: the program's folders, each with its trailing separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

// The folder separator of this system.
inline constexpr char kFolderSeparator = '/';

// Rows of the directory table.
inline constexpr int kSystemFolder = 1;
inline constexpr int kUserFolder = 2;
inline constexpr int kDataFolder = 3;      // user folder + "dat" + separator
inline constexpr int kCommandFolder = 4;   // user folder + "gtm" + separator

inline constexpr int kFolderWidth = 80;

struct DirectoryTable {
    FixedArray<FixedText<kFolderWidth>, 4> rows{};
    FixedArray<int32_t, 4> lengths{};      // used length of each row (0 when blank)

    // Row r as used for building names (its used length only).
    std::string_view folder(int row) const { return rows[row].slice(1, lengths[row]); }
};

extern DirectoryTable directory_table;

}  // namespace gittron
