// The command table: one entry per command, the letters the program writes itself,
// and the command reference generated from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "shell/command_reader.hpp"
#include "shell/command_table.hpp"

namespace gittron {
namespace {

// Checks the command table from two sides: its entries must be unique and numbered without gaps,
// and command texts used elsewhere must be found in it. Two texts generated from the same table,
// the command reference and the fuzz dictionary, are compared byte for byte with files in the
// source tree. When GITTRON_WRITE_DOCS begins with '1', those two tests write their file first and
// compare afterwards, so a single run regenerates it. The tests hand nothing to each other, so
// they can run in any order.
TEST(CommandTableTest, EntriesAreUniqueAndTablePositionsComplete) {
    std::set<std::pair<char, char>> seen;
    for (const CommandEntry& e : command_table()) {
        // insert() reports false in .second when the pair is already in the set, so a second entry
        // with the same group and letter fails here.
        EXPECT_TRUE(seen.insert({e.group, e.letter}).second) << e.group << ' ' << e.letter;
    }
    const std::pair<char, int> sizes[] = {{'B', 6}, {'C', 11}, {'D', 8}, {'F', 18}, {'G', 15}, {'M', 10}, {'S', 19}, {'W', 16}};
    for (const auto& [group, size] : sizes) {
        std::set<int> positions;
        for (const CommandEntry& e : command_table()) {
            // Entries with position 0 or below are left out of the numbering, and a repeated
            // position collapses in the set.
            if (e.group == group && e.position > 0) positions.insert(e.position);
        }
        EXPECT_EQ(static_cast<int>(positions.size()), size) << group;
        // Count and largest value together prove the numbering is 1 to size. For size 6, positions
        // 1 2 3 4 5 7 pass the count but fail here with 7.
        EXPECT_EQ(*positions.rbegin(), size) << group;
    }
}

TEST(CommandTableTest, LettersTheProgramWritesItselfAreKnown) {
    // Written-out commands, built-in sequences and view lines of the program.
    const char* written[] = {"USE INPTF", "Use Commf", "USE Plotf", "Use Xtaldataf", "USE Savefl", "ALN Dir", "ORN Rot",
                             "MGN Modl",  "MDF Dark",  "SET HUE",   "SET View",      "GEN View",   "GEN Unit", "Y Window",
                             "U C",       "Y C",       "S C",       "X R",           "L O",        "X Q",      "G O",
                             "G S",       "X B",       "O #",       "W #",           "ROT X",      "G U",      "Y R"};
    for (const char* text : written) {
        SCOPED_TRACE(text);
        const std::string s(text);
        // The letter after the blank is the second one looked up, so "USE INPTF" is tested as U
        // and I, just like a typed "U I".
        const auto blank = s.find(' ');
        const int32_t group = letter_code(s[0]);
        const int32_t second = letter_code(s[blank + 1]);
        EXPECT_NE(find_command(group, second), nullptr);
    }
    EXPECT_NE(find_command(letter_code('X'), 0), nullptr);  // "X" alone draws
    EXPECT_EQ(letter_table_position(letter_code('S'), letter_code('C')), 5);
    EXPECT_EQ(letter_table_position(letter_code('M'), letter_code('M')), 1);   // code 31
    EXPECT_EQ(letter_table_position(letter_code('M'), letter_code('D')), 4);   // code 34
    EXPECT_EQ(letter_table_position(letter_code('S'), letter_code('V')), 6);   // code 46
    EXPECT_EQ(letter_table_position(letter_code('G'), letter_code('U')), 7);   // code 27
    EXPECT_EQ(letter_table_position(letter_code('G'), letter_code('V')), 9);   // code 29
    EXPECT_EQ(find_command(letter_code('J'), 1), nullptr);
    EXPECT_FALSE(group_exists(letter_code('J')));
    EXPECT_NE(find_command(letter_code('H'), letter_code('Q')), nullptr);  // help for any letter
}

TEST(CommandTableTest, CommandReferenceMatchesTheTable) {
    const std::string path = std::string(GITTRON_TEST_DATA) + "/../docs/commands.md";
    // The null test comes first, so an unset variable is never dereferenced.
    if (const char* write = std::getenv("GITTRON_WRITE_DOCS"); write != nullptr && *write == '1') {
        // The stream lives inside this block so that it is flushed and closed before the file is
        // opened again for reading.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << command_reference_markdown();
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "docs/commands.md is missing";
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), command_reference_markdown())
        << "docs/commands.md is out of date: regenerate it: GITTRON_WRITE_DOCS=1 test_shell --gtest_filter=CommandTable*";
}

// The dictionary of the command-line fuzz target: every command of the table as it is typed
// (the first letters of its words) and the number forms beyond what a command can take, so
// that the fuzzer puts absurd numbers behind real commands by itself.
std::string fuzz_dictionary() {
    // These header lines are part of the compared text, so a change of wording here also needs the
    // dictionary file written again.
    std::string out =
        "# Dictionary of fuzz/command_line_fuzz.cpp, made from the command table by\n"
        "# GITTRON_WRITE_DOCS=1 test_shell --gtest_filter=CommandTable* (a test compares them).\n";
    int n = 0;
    for (const CommandEntry& e : command_table()) {
        std::string typed(1, e.group);
        if (e.letter != '\0') typed += std::string(" ") + e.letter;
        // The number follows the table order, so a new entry in the middle renames the ones after
        // it. Group U with letter C is written as "U C " with a closing blank, ready for an
        // argument.
        out += "command_" + std::to_string(++n) + "=\"" + typed + " \"\n";
    }
    // The values lie around the 32-bit limits, for example 2147483647 and one more. A 1 with 39
    // zeros is above the largest float, and 1e-46 is below the smallest one.
    const std::string numbers[] = {"2147483647", "2147483648", "-2147483649", "4294967296", "999999999",
                                   "99999999999999999999", "1" + std::string(39, '0'), "-1" + std::string(39, '0'),
                                   "0." + std::string(45, '0') + "1", "-0", "0.0001"};
    n = 0;
    for (const std::string& number : numbers) out += "number_" + std::to_string(++n) + "=\" " + number + "\"\n";
    // The last two are escapes of the dictionary format: a backslash before the quote, and \x0A
    // for a line end.
    const std::string separators[] = {":", ";", ",", " / ", " * ", " + ", "!", "?", "'", "=", "\\\"", "\\x0A"};
    n = 0;
    for (const std::string& separator : separators) out += "separator_" + std::to_string(++n) + "=\"" + separator + "\"\n";
    return out;
}

TEST(CommandTableTest, FuzzDictionaryMatchesTheTable) {
    const std::string path = std::string(GITTRON_TEST_DATA) + "/../fuzz/command_line.dict";
    if (const char* write = std::getenv("GITTRON_WRITE_DOCS"); write != nullptr && *write == '1') {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << fuzz_dictionary();
    }
    std::ifstream in(path, std::ios::binary);
    // ASSERT ends the test at a missing file, which would otherwise be reported as an out-of-date
    // one.
    ASSERT_TRUE(in.good()) << "fuzz/command_line.dict is missing";
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), fuzz_dictionary())
        << "fuzz/command_line.dict is out of date: regenerate it: GITTRON_WRITE_DOCS=1 test_shell --gtest_filter=CommandTable*";
}

}  // namespace
}  // namespace gittron
