// The file-name block: the name being asked for, the per-category names and
// extensions, and the texts the command reader and the messages hand to the file manager.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kFileNameWidth = 164;
inline constexpr int kPrefixWidth = 80;
inline constexpr int kExtensionWidth = 10;
inline constexpr int kCategoryCount = 9;
inline constexpr int kFormatRows = 6;          // foreign structure formats of XtalDat
inline constexpr int kEchoParameterWidth = 6;

// File categories.
enum FileCategory : int {
    kInpData = 1,
    kXtalDat = 2,
    kOutData = 3,
    kCommand = 4,
    kPrinter = 5,
    kWriting = 6,
    kSaveImg = 7,
    kRestImg = 8,
    kEcho = 9,
};

struct FileNameBlock {
    FixedText<kFileNameWidth> requested_file_name;   // name asked for, built or opened
    FixedText<kFileNameWidth> command_line_word;     // one command-line word (start-up)

    // Per category: prefix (stored name), suffix (stored extension), last full name.
    FixedArray<FixedText<kPrefixWidth>, kCategoryCount> stored_names{};
    FixedArray<int32_t, kCategoryCount> stored_name_lengths{};
    FixedArray<FixedText<kExtensionWidth>, kCategoryCount> stored_extensions{};
    FixedArray<int32_t, kCategoryCount> stored_extension_lengths{};
    FixedArray<FixedText<kFileNameWidth>, kCategoryCount> full_names{};
    FixedArray<FixedText<7>, kCategoryCount> category_names{{{
        FixedText<7>("InpData"), FixedText<7>("XtalDat"), FixedText<7>("OutData"),
        FixedText<7>("Command"), FixedText<7>("Printer"), FixedText<7>("Writing"),
        FixedText<7>("SaveImg"), FixedText<7>("RestImg"), FixedText<7>("E c h o")}}};

    // Extensions per output device (1-5) and per raster format (6-10).
    FixedArray<FixedText<kExtensionWidth>, 10> extension_table{};
    FixedArray<int32_t, 10> extension_lengths{};

    // Prefix and extension per foreign structure format of the XtalDat category.
    FixedArray<FixedText<kPrefixWidth>, kFormatRows> format_prefixes{};
    FixedArray<int32_t, kFormatRows> format_prefix_lengths{};
    FixedArray<FixedText<kExtensionWidth>, kFormatRows> format_extensions{};
    FixedArray<int32_t, kFormatRows> format_extension_lengths{};

    FixedArray<FixedText<kPrefixWidth>, 5> printer_port_texts{};

    // Names remembered for a later '=' answer (0 length = empty slot).
    FixedArray<FixedText<kPrefixWidth>, 4> previous_names{};
    FixedArray<int32_t, 4> previous_name_lengths{};

    // The pattern a lone '#' stands for.
    FixedText<kPrefixWidth> wildcard_name{"*"};
    int32_t wildcard_length = 1;

    int32_t name_outcome = 0;    // 0 a file name, -1 no file, 1 a wildcard pattern
    int32_t name_only_mark = 0;  // 1: the file manager asks for a name and opens nothing

    FixedText<kFileNameWidth> quoted_text;   // text between quotes of a command line
    FixedText<6> label_text;

    // Parameter words of a Command answer, and the copy kept with the category's name.
    FixedArray<FixedText<kEchoParameterWidth>, 3> echo_parameters{};
    FixedArray<FixedText<kEchoParameterWidth>, 3> saved_echo_parameters{};
};

extern FileNameBlock file_name_block;

}  // namespace gittron
