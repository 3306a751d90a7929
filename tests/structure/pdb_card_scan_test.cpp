// The cards the PDB converter writes for every shared PDB file (4JSV's 22,194 atoms among
// them) scan, as the data-set reader scans them, to what looking at every column gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/blocks.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/pdb_converter.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

// Runs one of the two scans on a card and puts all that it leaves behind into one string, so that
// a single comparison covers the counters, the flags and every item. The scan column, letter limit
// and comma flag are set anew each time because the previous scan may have changed them.
std::string scanned(const std::string& card, bool column_by_column) {
    command_reader.card_line.assign(card);
    item_list.scan_column = 1;
    item_list.letter_limit = 2;
    item_list.comma_statement_flag = 0;
    column_by_column ? tokenize_column_by_column(0) : INTPRT(0);
    std::string r = std::to_string(item_list.item_count) + "|" + std::to_string(item_list.scan_column) + "|" +
                    std::to_string(item_list.resume_mode) + "|" + std::to_string(item_list.navigation_selector) + "|" +
                    std::to_string(item_list.dropped_items) + "|" + std::to_string(stand_in_parameters.quoted_text_flag) + "|";
    char v[48];
    for (int i = 1; i <= item_list.item_count; ++i) {
        // %a prints a value exactly in hexadecimal, so a difference in the last bit shows, which a
        // decimal print could round away.
        std::snprintf(v, sizeof v, "%a:%d ", item_list.item_values[i], item_list.item_types[i]);
        r += v;
    }
    return r;
}

TEST(PdbCardScan, ConvertedCardsScanAsColumnByColumn) {
    if (!fs::exists(shared_data() / "pdb")) {
        // Missing data skips the test only where the helper allows it; otherwise it fails.
        if (may_skip_shared()) GTEST_SKIP() << "no shared test data";
        FAIL() << "no shared PDB files";
    }
    reset_all_blocks();
    set_start_up_characters();
    int cards = 0;
    for (const auto& entry : fs::directory_iterator(shared_data() / "pdb")) {
        SCOPED_TRACE(entry.path().string());
        const PdbConversion c = convert_pdb_text(read_text(entry.path()));
        for (const std::string& card : c.cards) {
            ASSERT_EQ(scanned(card, false), scanned(card, true)) << "'" << card << "'";
            ++cards;
        }
    }
    // The largest file alone gives 22,194 ATOM cards and more cards besides, so this fails if that
    // file was not read.
    EXPECT_GT(cards, 22194);
}

}  // namespace
}  // namespace gittron
