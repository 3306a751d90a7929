/*
 * Checks the element table as it stands after reset_all_blocks(). Seven elements are compared
 * value by value, while loops over the whole table check that the symbol codes are distinct and
 * that the packed radii carry the right sign.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/blocks.hpp"
#include "common/element_table.hpp"

namespace gittron {
namespace {

TEST(ElementTable, SymbolsRadiiAndSigns) {
    reset_all_blocks();
    std::set<int32_t> codes;
    for (int n = 1; n <= kElementCount; ++n) codes.insert(element_table.symbol_code[n]);
    // A set drops repeats, so two elements sharing one code would make it smaller than
    // kElementCount.
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kElementCount));
    struct Case {
        int n;
        const char* symbol;
        int32_t code;
        float vdw, ion;
        int32_t colour;
    };
    const Case cases[] = {
        {1, "H", 8, 1.2f, -1.2f, 122},        {6, "C", 3, 1.6f, -1.6f, 1026},
        {11, "Na", 114, 2.0f, 1.0f, 7064},     {14, "Si", 919, 2.0f, 0.33f, 1064},
        {17, "Cl", 1203, 1.8f, -1.8f, 3025},   {86, "Rn", 1418, 2.2f, -2.2f, 9001},
        {96, "Cm", 1303, 2.4f, 0.91f, 9001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(element_code_of_symbol(c.symbol), c.code) << c.symbol;
        EXPECT_EQ(element_table.symbol_code[c.n], c.code) << c.symbol;
        EXPECT_FLOAT_EQ(vdw_radius_of(element_table.packed_radii[c.n]), c.vdw) << c.symbol;
        EXPECT_FLOAT_EQ(ionic_radius_of(element_table.packed_radii[c.n]), c.ion) << c.symbol;
        EXPECT_EQ(element_table.colour_code[c.n], c.colour) << c.symbol;
    }
    // Atomic numbers whose packed word must be negative. In the cases above the sign follows the
    // ionic radius: Cl (17) has -1.8 and is listed, Na (11) has 1.0 and is not.
    const std::set<int> negative = {1, 2, 6, 7, 8, 9, 10, 16, 17, 18, 34, 35, 36, 52, 53, 54, 86};
    for (int n = 1; n <= kElementCount; ++n) {
        EXPECT_EQ(element_table.packed_radii[n] < 0, negative.count(n) != 0) << n;
    }
    // Symbols that match no element give 0; lower-case "na" still gives the 114 of "Na".
    EXPECT_EQ(element_code_of_symbol("Abc"), 0);
    EXPECT_EQ(element_code_of_symbol("N1"), 0);
    EXPECT_EQ(element_code_of_symbol("na"), 114);
}

}  // namespace
}  // namespace gittron
