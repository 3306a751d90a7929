// Every entry of the space-group file, looked up by its symbol with and without blanks,
// closes through M4GEN to exactly the operators of the checked-in independent list.
#include <random>

#include "common/blocks.hpp"
#include "tests/structure/space_group_support.hpp"

namespace gittron {
namespace {

using namespace space_group_test;

int32_t lattice_code_of_letter(char c) {
    const std::string letters = "PIRFABC";
    const auto at = letters.find(c);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

class SpaceGroupClosureTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
};

TEST_F(SpaceGroupClosureTest, EveryEntryClosesToItsFullGroup) {
    const std::vector<FileEntry> entries = file_entries();
    ASSERT_GE(entries.size(), 559u);
    const auto& table = oracle();
    ASSERT_EQ(table.size(), entries.size()) << "the operator lists do not belong to this file";

    std::size_t largest = 0;
    for (const FileEntry& entry : entries) {
        const std::string key = without_blanks(entry.symbol);
        const auto expected = table.find(key);
        ASSERT_NE(expected, table.end()) << key;
        ASSERT_EQ(expected->second.number, entry.number) << key;

        // With blanks (the item form) and without (the symbol form): the same lines.
        SCOPED_TRACE(entry.symbol);
        const SpaceGroupLookup lookup = look_up(entry.symbol);
        const SpaceGroupLookup joined = look_up(key);
        EXPECT_EQ(joined.result, lookup.result);
        EXPECT_EQ(joined.lines, lookup.lines);
        if (entry.number == 1 && key[0] == 'P') {
            EXPECT_EQ(lookup.result, SpaceGroupResult::trivial_group);
            EXPECT_EQ(joined.result, SpaceGroupResult::trivial_group);
            continue;
        }
        ASSERT_EQ(lookup.result, SpaceGroupResult::found);
        EXPECT_EQ(lookup.lattice_code, lattice_code_of_letter(key[0]));
        EXPECT_EQ(joined.lattice_code, lookup.lattice_code);
        EXPECT_EQ(lookup.group_number, entry.number);
        for (const std::string& line : lookup.lines) EXPECT_LE(line.size(), 30u) << line;
        ASSERT_GE(lookup.lines.size(), 4u);
        EXPECT_EQ(lookup.lines[lookup.lines.size() - 3], "SG  END");
        const std::vector<int32_t> closed = close_generators(lookup.lines);
        EXPECT_TRUE(std::adjacent_find(closed.begin(), closed.end()) == closed.end()) << "an operator twice";
        EXPECT_EQ(closed, expected->second.codes);
        largest = std::max(largest, closed.size());
    }
    EXPECT_EQ(largest, 192u);
}

// The closure from a few operators of a group (and from translations that overflow the
// list) appends the same operators in the same order as the plain closure, which composes
// every pair on every pass.
TEST_F(SpaceGroupClosureTest, ClosureAppendsInThePlainOrder) {
    const auto closed_from = [](const std::vector<int32_t>& start, bool plain) {
        data_set.operator_count = 0;
        data_set.error_word = 0;
        for (int32_t code : start) data_set.operator_list[++data_set.operator_count] = code;
        if (plain) {
            close_operator_list_plain();
        } else {
            close_operator_list();
        }
        std::vector<int32_t> list{data_set.error_word};
        for (int32_t i = 1; i <= data_set.operator_count; ++i) list.push_back(data_set.operator_list[i]);
        return list;
    };
    const std::vector<FileEntry> entries = file_entries();
    int checked = 0;
    for (std::size_t e = 0; e < entries.size(); e += 7) {
        const SpaceGroupLookup lookup = look_up(entries[e].symbol);
        if (lookup.result != SpaceGroupResult::found) continue;
        std::vector<int32_t> group = close_generators(lookup.lines);
        group.erase(group.begin());  // the identity
        for (std::size_t k = 1; k <= std::min<std::size_t>(3, group.size()); ++k) {
            // Operators from the end of the sorted list: translations and higher rotations.
            const std::vector<int32_t> start(group.end() - static_cast<std::ptrdiff_t>(k), group.end());
            ASSERT_EQ(closed_from(start, false), closed_from(start, true)) << entries[e].symbol << " " << k;
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
    // A closed list with operators appended, as each further generator appends them: the
    // closure passes over the pairs of the closed list and still appends in the plain order.
    int grown = 0;
    for (std::size_t e = 3; e < entries.size(); e += 11) {
        const SpaceGroupLookup lookup = look_up(entries[e].symbol);
        if (lookup.result != SpaceGroupResult::found) continue;
        std::vector<int32_t> group = close_generators(lookup.lines);
        group.erase(group.begin());
        if (group.size() < 3) continue;
        const std::vector<int32_t> first = closed_from({group[group.size() / 2]}, false);
        std::vector<int32_t> start(first.begin() + 1, first.end());
        start.push_back(group.back());
        start.push_back(group[1]);
        std::vector<int32_t> fast = closed_from({group[group.size() / 2]}, false);
        ASSERT_EQ(fast, first);
        fast = closed_from(start, false);
        ASSERT_EQ(fast, closed_from(start, true)) << entries[e].symbol;
        ++grown;
    }
    EXPECT_GT(grown, 30);
    // x+1/24 and y+1/24 generate 575 translations: the list overflows at the same point.
    Operator34 tx{1, 0, 0, 1.0f / 24.0f, 0, 1, 0, 0, 0, 0, 1, 0}, ty{1, 0, 0, 0, 0, 1, 0, 1.0f / 24.0f, 0, 0, 1, 0};
    const std::vector<int32_t> translations{encode_operator(tx), encode_operator(ty)};
    const std::vector<int32_t> overflow = closed_from(translations, false);
    EXPECT_EQ(overflow.front(), 2);
    EXPECT_EQ(overflow, closed_from(translations, true));
    // Lists of arbitrary codes with more rotations than a group has (and negative codes, as
    // a generator's pass leaves them): the same list, the same overflow.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> any_code(-300000000, 300000000);
    for (int n : {3, 40, 90, 150}) {
        std::vector<int32_t> start;
        for (int k = 0; k < n; ++k) start.push_back(any_code(rng));
        EXPECT_EQ(closed_from(start, false), closed_from(start, true)) << n;
    }
}

// Products of coded operators in whole numbers give the codes (and the refusals) of the
// single-precision product, for the operators of real groups and for any code at all.
TEST_F(SpaceGroupClosureTest, WholeNumberProductsGiveTheCodesOfTheMatrices) {
    std::vector<int32_t> codes;
    const std::vector<FileEntry> entries = file_entries();
    for (std::size_t e = 0; e < entries.size(); e += 5) {
        const SpaceGroupLookup lookup = look_up(entries[e].symbol);
        if (lookup.result != SpaceGroupResult::found) continue;
        for (int32_t c : close_generators(lookup.lines)) codes.push_back(c);
    }
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> any(-2000000000, 2000000000), small(-30000, 30000);
    for (int k = 0; k < 3000; ++k) codes.push_back(k % 2 ? any(rng) : small(rng));
    std::uniform_int_distribution<std::size_t> pick(0, codes.size() - 1);
    int refused = 0;
    for (int k = 0; k < 200000; ++k) {
        const int32_t a = codes[pick(rng)], b = codes[pick(rng)];
        const int32_t want = encode_operator(compose_operators(decode_operator(a), decode_operator(b)));
        const int32_t got = compose_operator_codes(a, b);
        ASSERT_EQ(got < 0, want < 0) << a << " " << b;
        if (want >= 0) {
            ASSERT_EQ(got, want) << a << " " << b;
        }
        refused += want < 0 ? 1 : 0;
    }
    EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace gittron
