// The parameter pages of every command: a reviewed table of all 87 pages for one fixed
// state of parameters, device and model, and the pages' own rules (proportional pairs,
// the page-cell limit, format order, lower-case letters, fast factors, shadow rows).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/panel_state.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/parameter_block.hpp"
#include "panel/page_catalogue.hpp"
#include "panel/page_memory.hpp"
#include "panel/panel_menu.hpp"
#include "panel/user_fields.hpp"
#include "shell/command_table.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/dataset_reader.hpp"
#include "tests/panel/page_fixture.hpp"

namespace gittron::test {
namespace {

namespace fs = std::filesystem;

// Opens parameter pages through the fixture and checks the slots and choice columns left in the
// shared parameter_page block. For the stored table, catalogue_cases lists what to open, open_page
// fills the block, describe turns it into text, and the joined text is compared as one string. The
// other tests open a page, alter a slot and call refresh, so that dependent slots are worked out
// again; refresh acts on whichever page was opened last. SetUp fixes the parameters, device and
// model the pages read, so a value altered there can change the stored table as well.
std::string number(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    return b;
}

// The page as a few text lines: every slot that is not at its defaults, every column.
std::string describe() {
    const ParameterPageBlock& g = parameter_page;
    std::ostringstream out;
    for (int k = 1; k <= kPageSlots; ++k) {
        const PageSlot& s = g.slots[k];
        const PageSlot d{};
        // fast_factor is not part of this test: a slot that differs from the defaults in nothing
        // else is left out of the text.
        if (s.kind == d.kind && s.integer_value == 0 && s.real_value == 0.0f && s.min == d.min && s.max == d.max &&
            s.step == d.step) {
            continue;
        }
        // A kind divisible by ten keeps its value in integer_value, the others in real_value: kind
        // 70 prints the integer, kind 3 the real number.
        out << "  slot " << k << ": kind " << s.kind << " value "
            << (s.kind % 10 == 0 ? std::to_string(s.integer_value) : number(s.real_value)) << " min " << number(s.min)
            << " max " << number(s.max) << " step " << number(s.step) << " fast " << s.fast_factor << "\n";
    }
    for (int c = 1; c <= kPageColumns; ++c) {
        const ChoiceColumn& col = g.columns[c];
        if (col.count == 0) continue;
        out << "  column " << c << " (" << col.count << "):";
        // The quotes keep leading and trailing blanks of a choice text visible, so a shifted text
        // shows up as a difference. A negative count would still print row 1, as a zero count was
        // skipped above.
        for (int r = 1; r <= std::max(col.count, 1); ++r) out << " " << col.codes[r] << "=\"" << col.texts[r].full() << "\"";
        out << "\n";
    }
    if (g.refused != 0) out << "  refused\n";
    return out.str();
}

// One page to open. The fields stand in the order of open_page's arguments: two command letters,
// the number of slots, then the two item digits that select a variant.
struct Case {
    char first, second;
    int32_t n, digit_1, digit_7;
};

class PageCatalogueTest : public PageTest {
protected:
    // One fixed state: parameters away from their defaults, PostScript as the device
    // chosen last, a model of four atoms, a cell corner, three bonds and a deleted bond.
    void SetUp() override {
        // The base set-up has to come before the assignments, which are meant to stand on the
        // fresh blocks it provides.
        PageTest::SetUp();
        ParameterBlock& p = parameters;
        p.ball_line_width = 1.5f;
        p.stick_line_width = 2.5f;
        p.line_work_count = 3.4f;
        p.arrow_width_term = 2.6f;
        p.text_copies_across = 4.0f;
        p.text_copies_up = 3.0f;
        p.character_spacing = 0.3f;
        p.darkness = 1.2f;
        p.label_placement_word = 1211;
        p.label_word_2 = 25;
        p.stereo_code = 1;
        p.stereo_angle = 0.05f;
        p.viewing_distance = 50.4f;
        p.perspective_flag = 1;
        p.grid_line_code = 110345;
        p.cell_display_mode = 1;
        p.shading_code = 3;
        p.shading_code_flag = 1;
        p.shading_density_setting = 4;
        p.section_offset = 0.25f;
        p.main_colour_hue_word = -12030;
        p.label_size = -1.5f;
        p.dash_period = 6;
        p.dash_length = 3;
        control_block.light_angles[0] = 0.5f;
        control_block.light_angles[1] = -0.3f;
        control_block.light_angles[3] = 1.0f;
        control_block.light_angles[4] = -1.2f;
        device_table.selected_device = kPostScriptDevice;
        packing_words.packing_range = FixedArray<float, 6>{{-0.2f, 1.2f, 0.0f, 2.0f, -0.5f, 1.5f}};
        panel_state.enhancement_factor = 3;
        panel_state.tile_column = 1;
        panel_state.tile_row = 2;
        user_fields.remembered_number = 7;
        user_fields.remembered_colour = 3;
        user_fields.remembered_step = 9;
        page_memory.file_modes[7] = -1;

        // Atoms are numbered in the order of these calls: C 1, O 2, the corner 3, N 4, H 5. The
        // bonds and the label below use these numbers, so an atom put in earlier would shift them
        // all.
        atom("C", 0, 0, 0, 0.3f, 2004);
        atom("O", 1.2f, 0, 0, 0.28f, 5011);
        corner(1, -1, -1, -1);
        atom("N", 1.2f, 1.4f, 0.5f, 0.26f, 3761);
        atom("H", -0.9f, 0.2f, 0.1f, 0.1f, 1001);
        // Replaces the label 1000004 that atom() gave to N, so that the model also holds a label
        // of another leading digit.
        atom_table.label_code[4] = 2000000 + 17;
        bond(1, 2, 1.068f);
        bond(2, 4, 0.15f);
        bond(1, 5, 0.05f, 6011);
        // The bond is added first and its code cleared afterwards, so bond_count stays at 4 with
        // an empty entry that the pages have to pass over.
        bond_table.bond_code[bond(1, 4)] = 0;  // deleted
    }
};

// Representative commands of every page and the variants the item digits choose.
std::vector<Case> catalogue_cases() {
    std::vector<Case> cases;
    std::set<int32_t> seen;
    for (const PageCommand& c : page_commands()) {
        // Several commands may share a page; the first one listed stands for it, so the order of
        // page_commands() decides which letters appear in the stored table.
        if (!seen.insert(c.page).second) continue;
        int32_t n = 3;
        if (c.page == 1) n = 6;
        if (c.page == 4) n = 5;
        if (c.page == 5) n = 4;
        if (c.page == 34) n = 2;
        // Page 34 is opened with digit 1 set, here with two slots; the other pages of this loop
        // leave both variant digits at 0.
        cases.push_back({c.group, c.letter, n, c.page == 34 ? 1 : 0, 0});
    }
    // Brings in page 87, which page_commands() does not list. Without it the page count checked
    // against kCataloguePages would be one short.
    cases.push_back({'C', 'C', 3, 0, 0});  // no page of its own
    // Same commands with another slot count or digit, where the page may take a different shape. G
    // P is opened with digit 1 as 5, and U W is the one case that sets digit 7.
    const std::vector<Case> variants = {
        {'L', 'I', 1, 0, 0}, {'L', 'I', 3, 0, 0}, {'M', 'B', 1, 0, 0}, {'A', 'D', 1, 0, 0}, {'A', 'H', 1, 0, 0},
        {'U', 'W', 2, 0, 1}, {'F', 'C', 2, 0, 0}, {'F', 'E', 2, 0, 0}, {'F', 'G', 2, 0, 0}, {'F', 'M', 2, 0, 0},
        {'F', 'N', 2, 0, 0}, {'G', 'P', 2, 5, 0}, {'G', 'P', 3, 0, 0}, {'G', 'U', 1, 0, 0}, {'M', 'D', 1, 0, 0},
        {'M', 'M', 1, 0, 0}, {'M', 'E', 1, 0, 0}, {'S', 'Y', 2, 0, 0}, {'T', 'X', 1, 0, 0}, {'Z', 'M', 1, 0, 0},
        {'B', 'O', 2, 0, 0}, {'U', 'E', 1, 0, 0},
    };
    cases.insert(cases.end(), variants.begin(), variants.end());
    return cases;
}

TEST_F(PageCatalogueTest, EveryPageMatchesTheReviewedTable) {
    std::string table;
    std::set<int32_t> pages;
    for (const Case& c : catalogue_cases()) {
        open_page(c.first, c.second, c.n, c.digit_1, c.digit_7);
        // Taken from the block after opening, so the set holds the pages really reached, not those
        // the list promised.
        pages.insert(parameter_page.page);
        table += std::string("page ") + std::to_string(parameter_page.page) + " " + c.first + " " + c.second +
                 " n=" + std::to_string(c.n) + (c.digit_1 != 0 ? " d1=" + std::to_string(c.digit_1) : "") +
                 (c.digit_7 != 0 ? " d7=" + std::to_string(c.digit_7) : "") + "\n" + describe();
    }
    // Checked before the comparison: a page missing from the cases would otherwise go unnoticed
    // when the table is written afresh.
    EXPECT_EQ(pages.size(), static_cast<std::size_t>(kCataloguePages));
    const fs::path golden = fs::path(GITTRON_TEST_DATA) / "golden" / "parameter_pages.txt";
    // A missing table or the variable set to whatever value, even 0, writes the table anew. The
    // run then fails on purpose, so that a fresh table cannot pass unread; the next run without
    // the variable compares.
    if (std::getenv("GITTRON_UPDATE_GOLDEN") != nullptr || !fs::exists(golden)) {
        std::ofstream(golden, std::ios::binary) << table;
        ADD_FAILURE() << "wrote " << golden.string() << ": review it and run again";
        return;
    }
    // Read in binary as it was written, so that line ends are compared byte for byte on all
    // platforms.
    std::ifstream in(golden, std::ios::binary);
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(table, expected.str());
}

TEST_F(PageCatalogueTest, EveryPageBelongsToACommandOfTheTable) {
    std::set<int32_t> pages;
    for (const PageCommand& c : page_commands()) {
        // The lookups take letters as numbers from A = 1, so G V is asked for as 7 and 22.
        const CommandEntry* e = find_command(c.group - 'A' + 1, c.letter - 'A' + 1);
        ASSERT_NE(e, nullptr) << c.group << " " << c.letter;
        EXPECT_EQ(e->group, c.group);
        EXPECT_EQ(e->letter, c.letter) << "page " << c.page;
        EXPECT_EQ(catalogue_page(c.group - 'A' + 1, c.letter - 'A' + 1), c.page);
        pages.insert(c.page);
    }
    EXPECT_EQ(pages.size(), static_cast<std::size_t>(kCataloguePages - 1));  // 87 is every other command
    // Fixed pairs, independent of page_commands(): the loop above compares two lookups with the
    // list itself and would not notice a page number changed in the list.
    for (const auto& [g, l, page] : std::vector<std::tuple<char, char, int>>{
             {'C', 'B', 21}, {'M', 'M', 46}, {'M', 'D', 42}, {'G', 'V', 37}, {'G', 'U', 36}, {'G', 'D', 30},
             {'S', 'V', 64}, {'S', 'P', 65}, {'S', 'L', 57}, {'O', 'M', 51}, {'U', 'X', 27}, {'Z', 'M', 86}}) {
        EXPECT_EQ(catalogue_page(g - 'A' + 1, l - 'A' + 1), page) << g << " " << l;
    }
}

// Slots a page set up away from their defaults.
int defined_slots() {
    int n = 0;
    for (int k = 1; k <= kPageSlots; ++k) {
        const PageSlot& s = parameter_page.slots[k];
        const PageSlot d{};
        if (s.kind != d.kind || s.integer_value != 0 || s.real_value != 0.0f || s.min != d.min || s.max != d.max ||
            s.step != d.step) {
            // Keeps the number of the last such slot instead of counting them: with slots 1 and 3
            // set up the result is 3. A slot left at its defaults between two others therefore
            // does not lower it.
            n = k;
        }
    }
    return n;
}

TEST_F(PageCatalogueTest, EveryMenuItemWithSlotsOpensAPageWithAsMany) {
    std::vector<std::string> lines;
    // Has to stop the test here, since without lines the loops below would find no items and check
    // nothing.
    ASSERT_TRUE(read_menu_lines(std::string(GITTRON_SOURCE_DATA) + "/gtn99.mn0", lines));
    MenuWarnings warnings;
    for (int g = 1; g <= kMenuGroups; ++g) {
        MenuItems items;
        read_menu_items(lines, g, items, warnings);
        for (int i = 1; i <= items.count; ++i) {
            const MenuItem& item = items.rows[i];
            if (item.code <= 0) continue;
            // The slot count is the fifth digit of the item code from the right. Code 1020003
            // gives 2 slots, digit 1 as 3 and digit 7 as 1.
            const int32_t n = (item.code / 10000) % 10;
            if (n == 0 || n > kPageSlots) continue;
            const std::string name(item.name.view());
            const std::size_t gap = name.find(' ');
            // The second letter is the one after the first blank of the name. Where there is no
            // blank, or no letter follows it, the first letter is used twice.
            const char second = gap != std::string::npos && std::isalpha(static_cast<unsigned char>(name[gap + 1]))
                                    ? name[gap + 1] : name[0];
            open_page(name[0], second, n, item.code % 10, (item.code / 1000000) % 10);
            EXPECT_NE(parameter_page.page, kPageWithoutSlots) << name;
            // The page may define more slots than the item asks for, but not fewer.
            EXPECT_GE(defined_slots(), n) << name << " page " << parameter_page.page;
        }
    }
}

TEST_F(PageCatalogueTest, LowerCaseLettersOpenTheSamePage) {
    open_page('g', 'v', 2);
    EXPECT_EQ(parameter_page.page, 37);
    // Opening a page replaces the characters in letters[] with their numbers, g becoming 7 and v
    // becoming 22.
    EXPECT_EQ(parameter_page.letters[1], 7);
    EXPECT_EQ(parameter_page.letters[2], 22);
    EXPECT_EQ(page_letter_code('#'), 27);
    EXPECT_EQ(page_letter_code('$'), 28);
    EXPECT_EQ(page_letter_code(static_cast<char>(7)), 7);  // already a code
}

TEST_F(PageCatalogueTest, ProportionalPairsKeepTheirRatioAndLeaveSlotTwoAfterAZeroFirst) {
    open_page('B', 'T', 3);  // text copies 4 and 3
    slot(1).integer_value = 8;
    refresh();
    // The pair was opened as 4 to 3, so a first value of 8 takes the second to 8 * 3 / 4 = 6.
    EXPECT_EQ(slot(2).integer_value, 6);

    // With a first value of 0 there is no ratio to keep, and the second slot must hold its 3
    // whatever the first becomes.
    parameters.text_copies_across = 0.0f;
    open_page('B', 'T', 3);
    EXPECT_EQ(slot(2).integer_value, 3);
    slot(1).integer_value = 5;
    refresh();
    EXPECT_EQ(slot(2).integer_value, 3);

    // The same rule for a pair of real values: 0 and 1.5 leave the second at 1.5 after the first
    // is set to 2.
    parameters.width_parameter_1 = 0.0f;
    parameters.width_parameter_2 = 1.5f;
    open_page('M', 'W', 3);
    slot(1).real_value = 2.0f;
    refresh();
    EXPECT_FLOAT_EQ(slot(2).real_value, 1.5f);
}

TEST_F(PageCatalogueTest, PageCellsNeverExceed250) {
    page_memory.page_cells = FixedArray<int32_t, 2>{{4, 5}};
    open_page('G', 'P', 2, 1);
    slot(1).integer_value = 22;
    refresh();
    // 250 / 22 is 11.36, so the second slot may go up to 11. Its value 5 is within that and stays.
    EXPECT_FLOAT_EQ(slot(2).max, 11.0f);
    EXPECT_EQ(slot(2).integer_value, 5);
    slot(2).integer_value = 18;
    refresh();
    // 18 is above the new limit and is brought down to 11, which gives 22 * 11 = 242 cells.
    EXPECT_EQ(slot(2).integer_value, 11);
    EXPECT_LE(slot(1).integer_value * slot(2).integer_value, 250);
}

TEST_F(PageCatalogueTest, DeviceNotActiveShowsOneBlankRowInColumnsTwoAndThree) {
    open_page('G', 'D', 3);
    slot(1).integer_value = 2;
    refresh();
    EXPECT_EQ(column(1).texts[3], "  not active   ");
    for (int c = 2; c <= 3; ++c) {
        // One row that is blank, not a count of zero; the slot's maximum of 0 then leaves nothing
        // further to choose.
        EXPECT_EQ(column(c).count, 1);
        EXPECT_TRUE(column(c).texts[1].blank());
    }
    EXPECT_FLOAT_EQ(slot(2).max, 0.0f);
}

TEST_F(PageCatalogueTest, FormatOrderSwapsTiffAndPcx) {
    // Must be set before the page is opened, because the texts are filled in then; open_page does
    // not touch this word.
    parameter_page.format_order = 1;
    open_page('U', 'R', 1);
    // Code 0 stays in row 2 whichever format is named there, so the order changes what a code
    // means.
    EXPECT_EQ(column(1).codes[2], 0);
    EXPECT_EQ(column(1).texts[2], " restore .pcx  ");
    EXPECT_EQ(column(1).texts[3], " restore TIFF  ");
    EXPECT_EQ(column(1).texts[5], "r. .pcx transp.");
    EXPECT_EQ(slot(1).kind, 80);
}

TEST_F(PageCatalogueTest, FastFactorsFollowTheStepAndTheRange) {
    open_page('C', 'S', 2);  // shade: kind 70; highlight digits 0-22 step 1
    // Kind 70 gives 60. The other factors grow with the number of steps in the range: 22 steps
    // give 10, 4 / 0.05 = 80 steps give 20, and a short list of choices gives 0.
    EXPECT_EQ(slot(1).fast_factor, 60);
    EXPECT_EQ(slot(2).fast_factor, 10);
    open_page('C', 'R', 1);  // step 0.05 over 0-4
    EXPECT_EQ(slot(1).fast_factor, 20);
    open_page('G', 'U', 1);  // five choices
    EXPECT_EQ(slot(1).fast_factor, 0);
}

TEST_F(PageCatalogueTest, ShadowColumnHasFiveRowsOrSixWithPlainColour) {
    open_page('G', 'O', 1);
    EXPECT_EQ(column(1).count, 5);
    EXPECT_EQ(column(1).texts[2], "  no \"foreign\" ");
    open_page('G', 'S', 1);
    EXPECT_EQ(column(1).count, 6);
    EXPECT_EQ(column(1).codes[6], -1);
    EXPECT_EQ(column(1).texts[6], "  plain colour ");
    // The minimum goes down to -1 along with the sixth row, as its code would otherwise lie
    // outside the slot's range.
    EXPECT_FLOAT_EQ(slot(1).min, -1.0f);
}

TEST_F(PageCatalogueTest, ANewPageStartsFromDefaultValues) {
    open_page('S', 'L', 2);
    // Makes sure there is a value to be cleared; if it were already 0, the loop below would prove
    // nothing.
    ASSERT_NE(slot(1).integer_value, 0);
    open_page('C', 'C', 2);
    for (int k = 1; k <= kPageSlots; ++k) {
        EXPECT_EQ(slot(k).integer_value, 0);
        EXPECT_EQ(slot(k).real_value, 0.0f);
    }
}

TEST_F(PageCatalogueTest, AtomPropertyPagesWithoutAtomsShowNothingFound) {
    for (const char letter : {'D', 'A'}) {
        // Setting the count to zero makes the corner atom 1, written over the first atom of SetUp.
        // Both letters repeat this, so each starts from the same model.
        atom_table.atom_count = 0;
        corner(1, 0, 0, 0);  // only a cell corner
        bond_table.bond_count = 0;
        // Discards earlier text, so that the message found below comes from this page and not from
        // the set-up or the letter before.
        take_shown_text();
        open_page('F', letter, 2);
        EXPECT_EQ(parameter_page.refused, 1);
        // open_page had put 2 here; a refused page sets its slot count to 0.
        EXPECT_EQ(parameter_page.digits[5], 0);
        EXPECT_EQ(slot(1).kind, 0);
        EXPECT_NE(take_shown_text().find("Nothing found"), std::string::npos);
    }
}

TEST_F(PageCatalogueTest, UserFieldPageFollowsTheTwentyFourFields) {
    user_fields.remembered_number = kLastUserFieldNumber;
    open_page('Z', 'M', 3);
    // After the last field the page offers 5 again, not a number past the end. The numbers 5 to 28
    // are twenty-four, one for each field, and match the rows in which the fields are painted.
    EXPECT_EQ(slot(1).integer_value, 5);
    EXPECT_FLOAT_EQ(slot(1).max, 28.0f);
    EXPECT_FLOAT_EQ(slot(2).max, static_cast<float>(parameters.main_colour_count));
}

}  // namespace
}  // namespace gittron::test
