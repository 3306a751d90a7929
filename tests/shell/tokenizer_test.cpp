// Tokenizer and character table: the item list a line gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/file_name_block.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {
namespace {

// One entry of the item list. The type is the code of the separator that ended the item, negative
// after a word and positive after a number: 1 for a blank or the end of the line, 3 for '*', 7 for
// ';', 8 for ','. A word that runs straight into a digit has type 0.
struct Item {
    double value;
    int32_t type;
};

class TokenizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        set_start_up_characters();
    }

    // Tokenizes one statement of line from column 1 as the command reader does.
    std::vector<Item> tokenize(const std::string& line, int letter_limit = 2, int comma_flag = 1) {
        command_reader.card_line.assign(line);
        // Quoted text from an earlier line would otherwise still be there when the new line has
        // none.
        file_name_block.quoted_text.clear();
        // Columns count from 1. INTPRT leaves the scan column at the start of the next statement,
        // so a test can call INTPRT(0) again after this helper to read on in the same card.
        item_list.scan_column = 1;
        item_list.letter_limit = letter_limit;
        item_list.comma_statement_flag = comma_flag;
        INTPRT(0);
        std::vector<Item> items;
        // The item arrays count from 1 and are filled again by the next scan, so the items are
        // copied out here; item k of the list is items[k - 1].
        for (int i = 1; i <= item_list.item_count; ++i) items.push_back({item_list.item_values[i], item_list.item_types[i]});
        return items;
    }
};

TEST_F(TokenizerTest, CharacterTableClassesAndStartUpPositions) {
    EXPECT_EQ(character_table.chars.at(kQuotePosition), '"');
    EXPECT_EQ(character_table.chars.at(kContinuationPosition), '\\');
    EXPECT_EQ(classify_character('A').code, 1);
    EXPECT_EQ(classify_character('a').code, 1);
    EXPECT_EQ(classify_character('#').code, 27);
    EXPECT_EQ(classify_character('%').code, 27);
    EXPECT_EQ(classify_character('&').code, 28);  // the first '&' (position 56) decides
    EXPECT_EQ(classify_character('7').kind, CharClass::digit);
    EXPECT_EQ(classify_character('!').code, kSepBang);
    EXPECT_EQ(classify_character('\\').code, kSepBackslash);
    EXPECT_EQ(classify_character('~').kind, CharClass::blank_like);
    EXPECT_EQ(lower_letter(3), 'c');
}

TEST_F(TokenizerTest, WordCodesAreExactUpToFourLetters) {
    // "UNIT" with four letters needs more than 24 bits: it must decode letter by letter.
    const auto items = tokenize("UNIT", 4);
    ASSERT_EQ(items.size(), 1u);
    const auto code = static_cast<int32_t>(items[0].value);
    // Each letter takes two decimal digits, the first letter lowest: U 21, N 14, I 9 and T 20 give
    // 20,091,421, which is above 2^24 = 16,777,216, where a float no longer holds every whole
    // number.
    EXPECT_EQ(code, 21 + 14 * 100 + 9 * 10000 + 20 * 1000000);
    EXPECT_EQ(code % 100, 21);
    EXPECT_EQ(code / 1000000, 20);
    // The fraction 0.1 is added to a word's code, so the code itself comes back by cutting the
    // value to an integer.
    EXPECT_NEAR(items[0].value - code, 0.1, 1e-6);
    // With a limit of two letters the E is dropped: U 21 + S 19 * 100 = 1921, in either case of
    // letter.
    EXPECT_EQ(word_code("USE", 2), 1921);
    EXPECT_EQ(word_code("Us", 2), 1921);
}

// A line with the items it must give and the navigation selector: 1 when the line starts with '-',
// 2 when it starts with '+', otherwise -1. A minus further on, as in "S C -2", is the sign of a
// number and leaves the selector at -1.
struct TokenCase {
    const char* line;
    std::vector<Item> items;
    int32_t navigation;
};

TEST_F(TokenizerTest, TableOfLines) {
    // A separator after a blank replaces the blank, so "X /4" gives X the type -4. Two separators
    // after a number are packed together: '*' (3) and '/' (4) make 3 + 4 * 100 = 403. Second
    // points and underscores inside a number are passed over, so "1.2.3" reads as 1.23 and "1_000"
    // as 1000.
    const std::vector<TokenCase> cases = {
        {"X*3", {{24.1, -3}, {3.0, 1}}, -1},
        {"X /4", {{24.1, -4}, {4.0, 1}}, -1},
        {"X 3", {{24.1, -1}, {3.0, 1}}, -1},
        {"+", {}, 2},
        {"-", {}, 1},
        {"", {}, -1},
        {"AB12", {{201.1, 0}, {12.0, 1}}, -1},
        {"-C", {{-3.1, -1}}, 1},
        {".5", {{0.5, 1}}, -1},
        {"1.2.3", {{1.23, 1}}, -1},
        {"1_000", {{1000.0, 1}}, -1},
        {"USE INPTF", {{1921.1, -1}, {1409.1, -1}}, -1},
        {"S C -2", {{19.1, -1}, {3.1, -1}, {-2.0, 1}}, -1},
        {"X +-3", {{24.1, -2}, {-3.0, 1}}, -1},
        {"X (3)", {{24.1, -13}, {3.0, 14}}, -1},
        {"L 1*/2", {{12.1, -1}, {1.0, 403}, {2.0, 1}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto items = tokenize(c.line);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(items.size(), c.items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_NEAR(items[i].value, c.items[i].value, 1e-5) << "item " << i + 1;
            EXPECT_EQ(items[i].type, c.items[i].type) << "item " << i + 1;
        }
        EXPECT_EQ(item_list.navigation_selector, c.navigation);
    }
}

TEST_F(TokenizerTest, StatementsEndAtColonSemicolonAndComma) {
    tokenize("ROT X 90; Y 45");
    EXPECT_EQ(item_list.item_count, 3);
    // The resume mode tells which character ended the statement: 1 for ';', 2 for ',' and 0 for
    // ':'.
    EXPECT_EQ(item_list.resume_mode, 1);
    EXPECT_EQ(item_list.item_types[3], 7);
    // The ';' stands in column 9, so the next statement starts at 10.
    EXPECT_EQ(item_list.scan_column, 10);
    INTPRT(0);  // the second statement from the scan column
    EXPECT_EQ(item_list.item_count, 2);
    EXPECT_NEAR(item_list.item_values[1], 25.1, 1e-9);
    // A scan column past 80 means that the card is used up; callers that read statement by
    // statement stop on this.
    EXPECT_GT(item_list.scan_column, 80);

    tokenize("S C 1,2");
    EXPECT_EQ(item_list.item_count, 3);
    EXPECT_EQ(item_list.resume_mode, 2);
    INTPRT(0);
    EXPECT_EQ(item_list.item_count, 1);
    EXPECT_EQ(item_list.item_values[1], 2.0);

    // Without the comma statement flag a ',' is an ordinary separator.
    tokenize("S C 1,2", 2, 0);
    // S, C, 1 and 2 now belong to one statement, and the comma shows only as type 8 of the third
    // item.
    EXPECT_EQ(item_list.item_count, 4);
    EXPECT_EQ(item_list.item_types[3], 8);
    EXPECT_GT(item_list.scan_column, 80);

    tokenize("A:B");
    EXPECT_EQ(item_list.item_count, 1);
    EXPECT_EQ(item_list.resume_mode, 0);
    EXPECT_EQ(item_list.scan_column, 3);
}

TEST_F(TokenizerTest, QuotedTextFromFirstToLastQuote) {
    tokenize("U C \"a\":X");
    EXPECT_EQ(stand_in_parameters.quoted_text_flag, 1);
    EXPECT_EQ(file_name_block.quoted_text.str(), "a");
    // The quoted text gives no item of its own, so only U and C are counted. The ':' in column 8
    // still ends the statement, which puts the scan column on the X in column 9.
    EXPECT_EQ(item_list.item_count, 2);
    EXPECT_EQ(item_list.scan_column, 9);

    tokenize("U C \"one\" : X \"two\"");
    // The text runs to the last quote on the line, so the inner quotes and the ':' between them
    // are part of it and the statement does not end there.
    EXPECT_EQ(file_name_block.quoted_text.str(), "one\" : X \"two");
    EXPECT_EQ(item_list.item_count, 2);
    EXPECT_GT(item_list.scan_column, 80);

    tokenize("U C \" lone");
    // A single quote opens no quoted text: the flag stays 0 and the word behind it is read as the
    // third item.
    EXPECT_EQ(stand_in_parameters.quoted_text_flag, 0);
    EXPECT_EQ(item_list.item_count, 3);
}

TEST_F(TokenizerTest, LetterLimitsKeepTheFirstLetters) {
    // The limit cuts the code, not the word: A alone is 1.1, ABC is 30201.1 and ABCD is 4030201.1.
    // The letters beyond it are passed over and do not start another item.
    EXPECT_NEAR(tokenize("ABCDE", 1)[0].value, 1.1, 1e-9);
    EXPECT_NEAR(tokenize("ABCDE", 3)[0].value, (1 + 200 + 30000) + 0.1, 1e-9);
    EXPECT_NEAR(tokenize("abcde", 4)[0].value, (1 + 200 + 30000 + 4000000) + 0.1, 1e-9);
}

TEST_F(TokenizerTest, TokenInColumnEightyIsKept) {
    std::string line(79, ' ');
    line += '7';
    // The X replaces the blank in column 1, so the 7 stays in column 80, where no separator
    // follows that could close the number.
    const auto number = tokenize("X" + line.substr(1));
    ASSERT_EQ(number.size(), 2u);
    EXPECT_EQ(number[1].value, 7.0);
    EXPECT_EQ(number[1].type, 1);
    std::string word(78, ' ');
    word = "X" + word.substr(1) + "AB";
    const auto words = tokenize(word);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_NEAR(words[1].value, 201.1, 1e-9);
    // The word ends with the card, and the scan stops two columns past its last one; the 16-column
    // scan in the next test likewise ends at 18.
    EXPECT_EQ(item_list.scan_column, 82);
}

TEST_F(TokenizerTest, SecondModeScansTheQuotedTextToColumnSixteen) {
    // The 5 of "56" stands in column 17, just outside the 16 columns read, so four items remain.
    // The helper tokenize() cannot be used here, since it clears the quoted text and scans the
    // card.
    file_name_block.quoted_text.assign("AB 12 CD 34     56");
    item_list.scan_column = 1;
    item_list.letter_limit = 2;
    INTPRT(1);
    ASSERT_EQ(item_list.item_count, 4);
    EXPECT_EQ(item_list.item_values[4], 34.0);
    EXPECT_EQ(item_list.scan_column, 18);
}

TEST_F(TokenizerTest, OverlongLinesStayInsideTheArrays) {
    // 80 tokens alternating letters and digits: the list holds 60, the rest is counted.
    std::string line;
    // Every change between letter and digit starts a new item, so these 80 columns give 80 items:
    // 60 are kept and 20 are counted as dropped.
    for (int i = 0; i < 40; ++i) line += "A1";
    const auto items = tokenize(line);
    EXPECT_EQ(items.size(), 60u);
    EXPECT_EQ(item_list.dropped_items, 20);
    const auto frac = tokenize("0.1234567890123");
    EXPECT_NEAR(frac[0].value, 0.12345678, 1e-6);
}

// More than nine digits: a number keeps its magnitude up to 2,000,000,000 and stops there,
// with its sign; nothing beyond the float range, and never not a number, reaches the list.
TEST_F(TokenizerTest, LongNumbersStopAtTheLargestWholeNumber) {
    // 1 with 39 zeros is 1e39, beyond the largest float of about 3.4e38, so it would turn into
    // infinity if it were not stopped. The tolerance of 200 covers one float step, which is 128
    // between 2^30 and 2^31. A tolerance of 0 asks for the exact limit, and a value that is not a
    // number fails in every row.
    const std::string zeros39(39, '0'), zeros45(45, '0');
    const struct {
        std::string text;
        double value;
        double tolerance;
    } cases[] = {
        {"1234567890", 1234567890.0, 200.0},
        {"1999999999", 1999999999.0, 200.0},
        {"2147483648", 2.0e9, 0.0},
        {"-2147483649", -2.0e9, 0.0},
        {"123456789012", 2.0e9, 0.0},
        {"1" + zeros39, 2.0e9, 0.0},
        {"-1" + zeros39 + ".5", -2.0e9, 0.0},
        {zeros45 + "1", 0.0, 0.0},
        {"0" + zeros45, 0.0, 0.0},
        {"." + zeros45 + "7", 0.0, 1.0e-30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The leading X makes the number the second item and keeps a minus sign away from the
        // start of the line, where it would act as navigation.
        const auto items = tokenize("X " + c.text);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_NEAR(items[1].value, c.value, c.tolerance);
    }
}

// A number written with digits alone keeps every digit as a whole number, with its sign, in
// every scan (the plain card scan, the atom card scan, the scan of lines with other
// separators); words and numbers with a point have none.
TEST_F(TokenizerTest, WholeNumbersKeepEveryDigit) {
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and 33554433 is 2^25 + 1.
    // "12." counts as written with a point and so has no whole number, underscores do no harm, and
    // thirty digits stop at kWholeNumberLimit.
    const struct {
        std::string line;
        std::vector<int64_t> wholes;
    } cases[] = {
        {"CONN 16778001 1011 0.1 17000999 1011 0.1", {kNotWholeNumber, 16778001, 1011, kNotWholeNumber, 17000999, 1011, kNotWholeNumber}},
        {"CO 1599999999 -16777217", {kNotWholeNumber, 1599999999, -16777217}},
        {"X=16777217,-33554433:", {kNotWholeNumber, 16777217, -33554433}},
        {"AB12 12. .5 1_000_001", {kNotWholeNumber, 12, kNotWholeNumber, kNotWholeNumber, 1000001}},
        {"X 123456789012345678901234567890", {kNotWholeNumber, kWholeNumberLimit}},
        {"X -000000000000000000000000016777217", {kNotWholeNumber, -16777217}},
        {"ATOM  Si 54321   1.000   2.000   3.000", {kNotWholeNumber, kNotWholeNumber, 54321, kNotWholeNumber,
                                                 kNotWholeNumber, kNotWholeNumber}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The comma flag is 0 so that "X=16777217,-33554433:" stays one statement; with 1 it would
        // end after the first number.
        const auto items = tokenize(c.line, 2, 0);
        ASSERT_EQ(items.size(), c.wholes.size());
        for (std::size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(item_list.whole_numbers[static_cast<int>(k) + 1], c.wholes[k]) << "item " << k + 1;
        }
    }
}

// The item list, the scan state and the quoted text after one call, for comparisons.
std::string scan_result() {
    std::string r = std::to_string(item_list.item_count) + "|" + std::to_string(item_list.scan_column) + "|" +
                    std::to_string(item_list.resume_mode) + "|" + std::to_string(item_list.navigation_selector) + "|" +
                    std::to_string(item_list.dropped_items) + "|" + std::to_string(stand_in_parameters.quoted_text_flag) +
                    "|" + std::string(file_name_block.quoted_text.view()) + "|";
    for (int i = 1; i <= item_list.item_count; ++i) {
        char v[40];
        // Seventeen significant digits identify a double exactly, so two results with the same
        // text hold the same values and not merely close ones.
        std::snprintf(v, sizeof v, "%.17g:%d:%lld ", item_list.item_values[i], item_list.item_types[i],
                      static_cast<long long>(item_list.whole_numbers[i]));
        r += v;
    }
    return r;
}

// Random lines, statement by statement in both modes: passing over runs of blanks, and
// the scan of plain lines (words, numbers, blanks and minus signs alone, as structure cards
// mostly are), give what looking at every column gives.
TEST_F(TokenizerTest, FastScanAgreesWithTheColumnByColumnScan) {
    // The first alphabet brings in separators and quotes; the second has only characters of plain
    // lines. Repeated characters come up more often.
    for (const std::string alphabet : {"     ABCxyz0123456789..--,,;;::__!'=/+*~\"\"", "     ABCxyz0123456789..--"}) {
        // The fixed seed gives the same lines in every run, so a failure can be repeated.
        std::mt19937 rng(2024);
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 84);
        std::uniform_int_distribution<int> limit(1, 4), flag(0, 1), blanks(0, 3);
        int items = 0;
        for (int round = 0; round < 3000; ++round) {
            std::string line;
            const std::size_t n = length(rng);
            while (line.size() < n) {
                // In about one step of four a run of 0, 7, 14 or 21 blanks is added. This can
                // carry the line beyond the chosen length, hence the cut to 80 columns below.
                if (blanks(rng) == 0) line.append(static_cast<std::size_t>(blanks(rng)) * 7, ' ');
                line.push_back(alphabet[pick(rng)]);
            }
            const int mode = round % 5 == 4 ? 1 : 0;
            const int letters = limit(rng), comma = flag(rng);
            // Gives both scans the same starting state. The quoted text has to be set again as
            // well, because the scan itself writes to it.
            const auto start = [&] {
                command_reader.card_line.assign(line.substr(0, std::min<std::size_t>(line.size(), 80)));
                file_name_block.quoted_text.assign(line.substr(0, std::min<std::size_t>(line.size(), 16)));
                item_list.scan_column = 1;
                item_list.letter_limit = letters;
                item_list.comma_statement_flag = comma;
            };
            std::vector<std::string> fast, plain;
            start();
            // The limit of 40 calls ends the loop even if a scan stopped moving the scan column
            // forward.
            for (int k = 0; k < 40 && item_list.scan_column <= (mode == 0 ? 80 : 16); ++k) {
                INTPRT(mode);
                fast.push_back(scan_result());
                items += item_list.item_count;
            }
            start();
            for (int k = 0; k < 40 && item_list.scan_column <= (mode == 0 ? 80 : 16); ++k) {
                tokenize_column_by_column(mode);
                plain.push_back(scan_result());
            }
            // Comparing whole lists also catches a different number of statements, not only
            // different items.
            ASSERT_EQ(fast, plain) << "'" << line << "' mode " << mode;
        }
        // Guards against a test that passes because the random lines gave almost no items.
        EXPECT_GT(items, 10000);
    }
}

// Lines laid out as the converters' atom cards (ATOM, element, serial, x y z as F8.3), and
// such lines with columns changed, under other letter limits and with a minus, point or
// quote moved in the character table: the scan by columns gives what looking at every
// column gives.
TEST_F(TokenizerTest, AtomCardScanAgreesWithTheColumnByColumnScan) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> coordinate(-1200.0, 1200.0);
    std::uniform_int_distribution<int> serial(0, 99999), limit(1, 4), column(0, 39), spoil(0, 3), table(0, 7);
    const std::string odd = " -.0123456789AZaz\"',:;*/_#";
    std::uniform_int_distribution<std::size_t> pick(0, odd.size() - 1);
    const char* const names[] = {"C ", "CA", "Na", "O ", "x ", "HG", " C", "1C"};
    for (int round = 0; round < 6000; ++round) {
        // Undoes the change the round before made to the character table.
        reset_all_blocks();
        set_start_up_characters();
        // Values 1 to 5 change the table and 0, 6 and 7 leave it alone, so about three rounds in
        // eight use the start-up characters.
        const int change = table(rng);
        if (change == 1) character_table.chars.at(kQuotePosition) = '-';
        if (change == 2) character_table.chars.at(kQuotePosition) = '.';
        if (change == 3) character_table.chars.at(kQuotePosition) = ' ';
        if (change == 4) character_table.chars.at(kFirstSeparatorPosition + kSepMinus) = '~';
        if (change == 5) character_table.chars.at(kFirstDigitPosition) = 'O';
        char line[96];
        // The element takes columns 7-8, the serial 9-14 and the coordinates 16-39. Serials reach
        // five digits only in every third round. An undivided coordinate below -999.999 needs nine
        // characters instead of eight and pushes the rest of the card to the right, so cards out
        // of line are tried too.
        std::snprintf(line, sizeof line, "ATOM  %.2s%6d %8.3f%8.3f%8.3f", names[round % 8], serial(rng) % (round % 3 == 0 ? 100000 : 10000),
                      coordinate(rng) / (round % 4 == 0 ? 1 : 10), coordinate(rng) / 10, coordinate(rng) / (round % 5 == 0 ? 1 : 100));
        std::string text = line;
        if (round % 3 == 1) {
            // Overwrites up to three random columns, which can split a number, join two fields or
            // put a separator inside one.
            for (int k = spoil(rng); k > 0; --k) text[static_cast<std::size_t>(column(rng)) % text.size()] = odd[pick(rng)];
        }
        // Adds one more item behind the z coordinate, beyond the usual layout.
        if (round % 7 == 3) text += " 1";
        const int letters = limit(rng);
        const auto start = [&] {
            command_reader.card_line.assign(text.substr(0, std::min<std::size_t>(text.size(), 80)));
            item_list.scan_column = 1;
            item_list.letter_limit = letters;
            item_list.comma_statement_flag = 0;
        };
        std::vector<std::string> fast, plain;
        start();
        for (int k = 0; k < 40 && item_list.scan_column <= 80; ++k) {
            INTPRT(0);
            fast.push_back(scan_result());
        }
        start();
        for (int k = 0; k < 40 && item_list.scan_column <= 80; ++k) {
            tokenize_column_by_column(0);
            plain.push_back(scan_result());
        }
        ASSERT_EQ(fast, plain) << "'" << text << "' letter limit " << letters << " table change " << change;
    }
}

}  // namespace
}  // namespace gittron
