// The space-group file's content and the look-up's rules: spellings, centring cards,
// setting lines, selection codes, failures, and that the caller's buffers stay as they
// were.
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "shell/character_table.hpp"
#include "tests/structure/space_group_support.hpp"

namespace gittron {
namespace {

using namespace space_group_test;

// The tests use either the real space-group file or a short one written by write_file. Each
// look-up returns its result, lattice code and card lines, and where the operators matter these
// lines are closed to the full group and compared with the independent list.
class SpaceGroupFileTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }

    // A small space-group file of the test's own.
    std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = ::testing::TempDir() + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a look-up opens it. A file of the same name is overwritten.
        std::ofstream(path) << text;
        return path;
    }
};

// ---------------------------------------------------------------------------------------
// The file.

TEST_F(SpaceGroupFileTest, FileHasNoStatementSeparatorsOutsideGeneratorLines) {
    const std::vector<std::string> lines = read_lines(space_group_file_path());
    ASSERT_FALSE(lines.empty());
    int generator_lines = 0, entry_lines = 0;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_EQ(line.find('"'), std::string::npos) << line;
        // Generator lines use the semicolon between their generators, so they are counted here and
        // leave the loop before the separator check.
        if (line.compare(0, 3, "G  ") == 0) {
            ++generator_lines;
            EXPECT_LE(line.size() - 3, 59u) << line;
            continue;
        }
        EXPECT_EQ(line.find_first_of(":;"), std::string::npos) << line;
        const SpaceGroupLineItems items = tokenize_space_group_line(line, 1);
        ASSERT_GE(items.count, 2) << line;
        // An entry starts with its group number, so a numeric first item tells it from a comment.
        if (items.kinds[1] > 0) {
            ++entry_lines;
            // The group number and blanks are taken off before measuring: " 14  P 21/c" leaves
            // "P21/c", 5 characters. Whatever follows the symbol on the line counts too.
            EXPECT_LE(without_blanks(line.substr(line.find_first_not_of("0123456789 "))).size(), 10u) << line;
        } else {
            EXPECT_EQ(line[0], '#') << "only comments besides generator and entry lines: " << line;
        }
    }
    // The loop exempts generator lines from this check, so it is repeated for the last line
    // whatever its kind.
    EXPECT_EQ(lines.back().find_first_of(":;"), std::string::npos);
    EXPECT_EQ(generator_lines, 559);
    EXPECT_GE(entry_lines, 559);
}

// The look-up's own tokenizer reads every line of the file as INTPRT does.
TEST_F(SpaceGroupFileTest, LineTokenizerAgreesWithIntprt) {
    std::vector<std::string> lines = read_lines(space_group_file_path());
    // These lines add what the file itself may lack: selection codes, a setting line, odd numbers
    // such as 1.2.3, empty items between commas, quoted text, and items that end exactly in column
    // 80.
    lines.insert(lines.end(), {"SP   P 1 21/c 1", "SP   R -3R m :H", " 14  P 21/c, 600, 606", "SET y,-x ; z",
                               "  AB12 x*3 -C .5 1.2.3 ,, x", "G  -x+1/2,-y,z+1/2;x,y,z", "SP  \"a: b\" P 21/c \" 3",
                               std::string(79, ' ') + "X", std::string(78, ' ') + "12"});
    set_start_up_characters();  // the double quote counts from now on
    for (const int32_t limit : {1, 2}) {
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            command_reader.card_line.assign(line);
            // INTPRT takes its input and start column from the global blocks, so they are set
            // again for each line; a scan column left by the line before would skip text.
            item_list.scan_column = 1;
            item_list.letter_limit = limit;
            item_list.comma_statement_flag = 0;
            INTPRT(0);
            const SpaceGroupLineItems own = tokenize_space_group_line(line, limit);
            ASSERT_EQ(own.count, item_list.item_count);
            // Items count from 1. The counts are asserted equal first, so both lists are compared
            // over the same range.
            for (int32_t k = 1; k <= own.count; ++k) {
                EXPECT_EQ(own.values[k], item_list.item_values[k]) << "item " << k;
                EXPECT_EQ(own.types[k], item_list.item_types[k]) << "item " << k;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Spellings of the users and the converters.

struct SpellingCase {
    const char* card;       // what follows the card word
    const char* setting;    // symbol of the oracle's setting
    int32_t lattice_code;
    int32_t centring_cards;
};

TEST_F(SpaceGroupFileTest, SpellingsFindTheirSetting) {
    // Blanks do not matter, nor does the case of letters after the first, and short symbols find
    // the full one, as C2/c finds C12/c1. The # does matter where the file has two origins: Fd-3m
    // and Fd-3m# are different settings. C m c e is the newer name of Cmca.
    const SpellingCase cases[] = {
        {"P21/c", "P121/c1", 1, 0},
        {"P 1 21/c 1", "P121/c1", 1, 0},
        {"P 21/c", "P121/c1", 1, 0},
        {"P21/C", "P121/c1", 1, 0},
        {"P121/c1", "P121/c1", 1, 0},
        {"P21/n", "P121/n1", 1, 0},
        {"P 1 1 21/b", "P1121/b", 1, 0},
        {"Fd-3m", "Fd-3m", 4, 3},
        {"F d -3 m", "Fd-3m", 4, 3},
        {"Fd-3m#", "Fd-3m#", 4, 3},
        {"F d -3 m #", "Fd-3m#", 4, 3},
        {"R-3Rm", "R-3Rm", 3, 0},
        {"R -3R m", "R-3Rm", 3, 0},
        {"R-3m", "R-3m", 3, 1},
        {"R -3 m", "R-3m", 3, 1},
        {"R -3 m :H", "R-3m", 3, 1},
        {"R-3m#", "R-3m#", 3, 1},
        {"R -3 m #", "R-3m#", 3, 1},
        {"P 21 21 21", "P212121", 1, 0},
        {"P212121", "P212121", 1, 0},
        {"I 1 2/c 1", "I12/c1", 2, 1},
        {"C 2 2 21", "C2221", 7, 1},
        {"C2/c", "C12/c1", 7, 1},
        {"Pnma", "Pnma", 1, 0},
        {"PNMA", "Pnma", 1, 0},
        {"C m c e", "Cmca", 7, 1},
        {"P 63/m m c", "P63/mmc", 1, 0},
        {"I 41/a m d #", "I41/amd#", 2, 1},
        {"P -1", "P-1", 1, 0},
    };
    for (const SpellingCase& c : cases) {
        SCOPED_TRACE(c.card);
        const SpaceGroupLookup lookup = look_up(c.card);
        ASSERT_EQ(lookup.result, SpaceGroupResult::found);
        EXPECT_EQ(lookup.lattice_code, c.lattice_code);
        int centrings = 0;
        // Two blanks before x mark a centring card; a generator card has one, as in "GE -x". F has
        // three such cards. R on hexagonal axes needs only one, since applying it twice gives the
        // other translation.
        for (const std::string& line : lookup.lines) centrings += line.compare(0, 5, "GE  x") == 0 ? 1 : 0;
        EXPECT_EQ(centrings, c.centring_cards);
        const auto expected = oracle().find(c.setting);
        ASSERT_NE(expected, oracle().end());
        // Different generators can give the same group, so the closed operator lists are compared
        // and not the cards.
        EXPECT_EQ(close_generators(lookup.lines), expected->second.codes);
    }
}

TEST_F(SpaceGroupFileTest, CardLinesOfAnEntry) {
    const SpaceGroupLookup lookup = look_up("C 1 2/c 1");
    ASSERT_EQ(lookup.result, SpaceGroupResult::found);
    EXPECT_EQ(lookup.group_number, 15);
    // Generator cards are padded with blanks to 30 characters, while centring cards are not, and
    // the comparison is exact. The centring follows the generators, and SG END with two blank
    // lines closes the list.
    const std::vector<std::string> expected = {
        "GE -x, y, -z+1/2              ",  // Hall -C 2yc
        "GE -x, -y, -z                 ",
        "GE  x+1/2, y+1/2, z",
        "SG  END",
        " ",
        "",
    };
    EXPECT_EQ(lookup.lines, expected);
}

TEST_F(SpaceGroupFileTest, TrivialGroupAndFailures) {
    struct Case {
        const char* card;
        SpaceGroupResult result;
        int32_t lattice_code;
        int opens;
    };
    // The number of opens shows how far a look-up got. P 1 is settled before the lattice code is
    // set or the file opened. A bad first letter stops there too, with code 0. Too many items or
    // too long a symbol stop after the letter, so the code is set but the file stays closed. The
    // others read the file and fail, except "P1 extra".
    const Case cases[] = {
        {"P 1", SpaceGroupResult::trivial_group, 0, 0},
        {"P1", SpaceGroupResult::trivial_group, 0, 0},
        {"P 1 1 1", SpaceGroupResult::unknown_symbol, 1, 1},
        {"P1 extra", SpaceGroupResult::trivial_group, 1, 1},       // found as the entry of group 1
        {"p21/c", SpaceGroupResult::unknown_symbol, 1, 1},         // first character compared as it is
        {"P21/c1", SpaceGroupResult::unknown_symbol, 1, 1},        // one character more
        {"P 5", SpaceGroupResult::unknown_symbol, 1, 1},
        {"P 21/cc", SpaceGroupResult::unknown_symbol, 1, 1},       // two letters never equal the file's word
        {"X21", SpaceGroupResult::unknown_symbol, 0, 0},
        {"21 P", SpaceGroupResult::unknown_symbol, 0, 0},
        {"", SpaceGroupResult::unknown_symbol, 0, 0},
        {"P 1 21/c 1 1 1", SpaceGroupResult::unknown_symbol, 1, 0},  // more items than kept
        {"F21/cabcdefgh", SpaceGroupResult::unknown_symbol, 4, 0},   // longer than any symbol
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // A new counter for each case, so that opens starts from zero.
        CountingFile file(space_group_file_path());
        const SpaceGroupLookup lookup = look_up(c.card, file);
        EXPECT_EQ(lookup.result, c.result);
        EXPECT_EQ(lookup.lattice_code, c.lattice_code);
        EXPECT_EQ(file.opens, c.opens);
        EXPECT_TRUE(lookup.lines.empty());
        // The unit must be closed again on these paths too, or it would stay open for the next
        // look-up.
        EXPECT_FALSE(unit_is_open(control_block.space_group_unit));
    }
}

TEST_F(SpaceGroupFileTest, MissingFileHasItsOwnResult) {
    // The folder does not exist, so the open itself fails. The lattice code is still 1, because
    // the letter P is read before the file is opened.
    SpaceGroupFileAtPath file(::testing::TempDir() + "/no-such-folder/gtn99.spg");
    const SpaceGroupLookup lookup = look_up("P21/c", file);
    EXPECT_EQ(lookup.result, SpaceGroupResult::file_missing);
    EXPECT_EQ(lookup.lattice_code, 1);
    EXPECT_TRUE(lookup.lines.empty());
}

// A failed look-up reads the whole file; the card line, items and scan column it was
// given stay as they were, so the reader goes on with the rest of the card's line.
TEST_F(SpaceGroupFileTest, LookUpLeavesTheCallersBuffersAlone) {
    for (const char* card : {"P 9 9", "P 21/c", "Fd-3m#"}) {
        SCOPED_TRACE(card);
        // A second statement follows on the same line. It is what the reader would lose if the
        // look-up read the lines of the file into the caller's buffers.
        const int32_t first = set_spgr_card(std::string(card) + " : BOX 1 1 1");
        const FixedText<80> line = command_reader.card_line;
        // This is a copy of the whole block, since the look-up is handed the global one itself.
        const ItemListBlock items = item_list;
        SpaceGroupFileAtPath file(space_group_file_path());
        look_up_space_group(command_reader.card_line, item_list, first, file);
        EXPECT_EQ(command_reader.card_line, line);
        EXPECT_EQ(item_list.item_count, items.item_count);
        EXPECT_EQ(item_list.scan_column, items.scan_column);
        EXPECT_EQ(item_list.resume_mode, items.resume_mode);
        for (int32_t k = 1; k <= items.item_count; ++k) {
            EXPECT_EQ(item_list.item_values[k], items.item_values[k]);
            EXPECT_EQ(item_list.item_types[k], items.item_types[k]);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Rules of the file format, on a file of the test's own.

TEST_F(SpaceGroupFileTest, SelectionCodesSettingLinesAndCentring) {
    // The digits of a selection code add translations to x, y and z in turn, with one code for
    // each generator. Code 600 turns -x,-y,z into -x+1/2,-y,z, and 348 turns x,y,z into
    // x+1/4,y+1/3,z+2/3.
    const std::string path = write_file("rules.spg",
                                        "# rules\n"
                                        "G  -x,-y,z;x,y,z\n"
                                        "  5  C 1 2 1, 600, 348\n"
                                        "  6  P x y, 916\n"
                                        "SET z, x, y\n"
                                        "  5  A 1 2 1\n"
                                        "SEQ y, z, x\n"
                                        "  5  I 1 2 1, 6\n"
                                        "G  -x,y,-z\n"
                                        "  3  P 1 2 1\n"
                                        "# end\n");
    SpaceGroupFileAtPath file(path);

    SpaceGroupLookup lookup = look_up("C 1 2 1", file);
    ASSERT_EQ(lookup.result, SpaceGroupResult::found);
    EXPECT_EQ(lookup.lines, (std::vector<std::string>{"GE -x+1/2, -y, z              ", "GE x+1/4, y+1/3, z+2/3        ",
                                                      "GE  x+1/2, y+1/2, z", "SG  END", " ", ""}));

    lookup = look_up("Pxy", file);  // symbol form; the selection code 916 for the first generator
    ASSERT_EQ(lookup.result, SpaceGroupResult::found);
    EXPECT_EQ(lookup.lines[0], "GE -x+3/4, -y+1/3, z+1/2      ");
    EXPECT_EQ(lookup.lines[1], "SG  END");  // the plain identity adds no card

    // A setting line serves the entries after it; the later one replaces the earlier.
    lookup = look_up("A121", file);
    ASSERT_EQ(lookup.result, SpaceGroupResult::found);
    // With a setting, a blank line and an SE card come first, and the centring card is written GE*
    // instead of GE. The second generator is the plain identity and gives no card here either.
    EXPECT_EQ(lookup.lines, (std::vector<std::string>{" ", "SE  z, x, y                   ",
                                                      "GE -x, -y, z                  ",
                                                      "GE* x, y+1/2, z+1/2", "SG  END", " ", ""}));

    lookup = look_up("I 1 2 1", file);
    ASSERT_EQ(lookup.result, SpaceGroupResult::found);
    // SEQ is accepted as a setting line like SET, and only the later permutation appears.
    EXPECT_EQ(lookup.lines[1], "SE  y, z, x                   ");
    // A short code is filled with zeros from the left, so 6 acts as 006.
    EXPECT_EQ(lookup.lines[2], "GE -x, -y, z+1/2              ");  // code 6: z only
    EXPECT_EQ(lookup.lines[3], "GE* x+1/2, y+1/2, z+1/2");

    // The next generator line ends the setting.
    lookup = look_up("P 1 2 1", file);
    ASSERT_EQ(lookup.result, SpaceGroupResult::found);
    EXPECT_EQ(lookup.lines, (std::vector<std::string>{"GE -x, y, -z                  ", "SG  END", " ", ""}));
}

TEST_F(SpaceGroupFileTest, RhombohedralCentringByTheSymbol) {
    // The four entries share one generator, so only the ending of the symbol can make the centring
    // differ: plain R 3 has the obverse translation, # the reverse one, and a second R means
    // rhombohedral axes without centring.
    const std::string path = write_file("rhombohedral.spg",
                                        "G  -y,x-y,z\n"
                                        "146  R 3\n"
                                        "146  R 3 #\n"
                                        "146  R 3R\n"
                                        "146  R 3 R\n");
    SpaceGroupFileAtPath file(path);
    const struct {
        const char* card;
        const char* centring;  // "" none
    } cases[] = {
        {"R3", "GE  x+2/3, y+1/3, z+1/3"}, {"R 3", "GE  x+2/3, y+1/3, z+1/3"},
        {"R3#", "GE  x+1/3, y+2/3, z+1/3"}, {"R 3 #", "GE  x+1/3, y+2/3, z+1/3"},
        {"R3R", ""}, {"R3r", ""}, {"R 3R", ""}, {"R 3 R", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        const SpaceGroupLookup lookup = look_up(c.card, file);
        ASSERT_EQ(lookup.result, SpaceGroupResult::found);
        EXPECT_EQ(lookup.lattice_code, 3);
        // Four lines are the generator, SG END and the two blank ones; a centring card makes five
        // and stands directly after the generator.
        ASSERT_EQ(lookup.lines.size(), std::string(c.centring).empty() ? 4u : 5u);
        if (!std::string(c.centring).empty()) {
            EXPECT_EQ(lookup.lines[1], c.centring);
        }
    }
}

TEST_F(SpaceGroupFileTest, BrokenFilesAreFileErrors) {
    // The symbol P21 is present in each of these files, so the look-up reaches the entry and must
    // report the file, not an unknown symbol. The last generator has 28 characters; with "GE " and
    // the blanks after its two commas the card would need 33.
    const struct {
        const char* text;
        const char* card;
    } cases[] = {
        {"  4  P 21\n", "P21"},                                   // an entry before any generator line
        {"G  x\n  4  P 21\n", "P21"},                             // no generator text
        {"G  -x+1/2,-y+1/2,-z+1/2+1/2+1/2\n  4  P 21\n", "P21"},  // a card of more than 30 characters
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a file of its own, broken1.spg to broken3.spg.
        SpaceGroupFileAtPath file(write_file("broken" + std::to_string(++n) + ".spg", c.text));
        const SpaceGroupLookup lookup = look_up(c.card, file);
        EXPECT_EQ(lookup.result, SpaceGroupResult::file_error);
        EXPECT_TRUE(lookup.lines.empty());
    }
}

}  // namespace
}  // namespace gittron
