// The ZPAR field table against the data-set reader: cards written from the table are
// read back into the same words, so the writer and the reader cannot drift apart.
#include <gtest/gtest.h>

#include <string>

#include "structure/zpar_fields.hpp"
#include "common/parameter_block.hpp"
#include "tests/structure/dataset_reader_support.hpp"

namespace gittron {
namespace {

using ZparRoundTrip = testing_support::ReaderTest;

// A distinct value for every field that its edit descriptor writes exactly.
double field_value(int32_t g, int32_t k, const ZparField& f) {
    if (f.integer != nullptr) return g * 10 + k;
    if (f.decimals == 0) return 2 + k;
    if (f.decimals == 2) return 0.25 * k;
    return g + k / 8.0;
}

TEST_F(ZparRoundTrip, CardsWrittenFromTheTableReadBackIntoTheSameWords) {
    for (int32_t g = 1; g <= kZparGroups; ++g) {
        for (int32_t k = 1; k <= zpar_field_count(g); ++k) {
            const ZparField f = zpar_field(g, k);
            if (f.integer != nullptr) *f.integer = static_cast<int32_t>(field_value(g, k, f));
            if (f.real != nullptr) *f.real = static_cast<float>(field_value(g, k, f));
        }
    }
    std::string cards;
    for (int32_t g = 1; g <= kZparGroups; ++g) cards += zpar_card_text(g) + "\n";
    // Back to the initial values, then read the cards.
    reset_all_blocks();
    set_start_up_characters();
    control_block.current_input_unit = 30;
    read("CELL 5\nATOM C1 0 0 0 ## 0.5 3001 1064 0 0\n" + cards + "END\n");
    for (int32_t g = 1; g <= kZparGroups; ++g) {
        for (int32_t k = 1; k <= zpar_field_count(g); ++k) {
            // The reader keeps the line width scale of the session (not taken from cards).
            if (g == 2 && k == 5) continue;
            const ZparField f = zpar_field(g, k);
            const double got = f.integer != nullptr ? *f.integer : *f.real;
            EXPECT_NEAR(got, field_value(g, k, f), 1e-4) << "ZPAR " << g << " field " << k << "\n" << cards;
        }
    }
}

}  // namespace
}  // namespace gittron
