/*
 * Checks the integer coding of 3x4 symmetry operators and the routines that build a group from
 * generator cards. The routines take no arguments: a test fills the card, result or setting slots
 * of the shared blocks, calls the routine, then reads its answer and the error word from the same
 * blocks. An operator travels from card to code to list, where products of codes decide whether
 * the group is closed. The identity is implied and not listed after generation, so a group of
 * order n shows n - 1 entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "structure/symmetry_operators.hpp"

namespace gittron {
namespace {

// Rotation rows and translations of a 3x4 operator.
Operator34 op(std::initializer_list<float> rows) {
    // Values go row by row, three rotation entries and then the translation, so the translations
    // sit at indices 3, 7 and 11.
    Operator34 m{};
    std::copy(rows.begin(), rows.end(), m.begin());
    return m;
}

const Operator34 kIdentity = op({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
const Operator34 kInversion = op({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0});
const Operator34 kTwofoldY = op({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0});
const Operator34 kFourfoldZ = op({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
const Operator34 kSixfoldZ = op({1, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
const Operator34 kMirrorY = op({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0});

class SymmetryOperators : public ::testing::Test {
protected:
    // The operator, card and setting blocks are global, so a list or error word left by one test
    // would otherwise leak into the next.
    void SetUp() override { reset_all_blocks(); }
    static void set_card(const Operator34& m) {
        // The card slots count from 1 and Operator34 from 0, hence the k - 1 here and in the other
        // copies.
        for (int k = 1; k <= 12; ++k) card_values.card(k) = m[static_cast<std::size_t>(k - 1)];
    }
    static void set_result(const Operator34& m) {
        for (int k = 1; k <= 12; ++k) card_values.result(k) = m[static_cast<std::size_t>(k - 1)];
    }
    // Calls accumulate: M4GEN extends the list already in data_set, so the order of the calls is
    // part of what a test checks.
    static void generate(const Operator34& m) {
        set_card(m);
        M4GEN();
    }
    static std::vector<int32_t> operator_list() {
        std::vector<int32_t> codes;
        for (int32_t j = 1; j <= data_set.operator_count; ++j) codes.push_back(data_set.operator_list[j]);
        return codes;
    }
    // The list with the identity is closed under products and holds no code twice.
    static void expect_group() {
        // Comparing the size of the set with that of the list exposes duplicates. The identity
        // goes in afterwards, since products such as an operator with its inverse yield it. A
        // finite set of invertible operators closed under products also holds the inverses, so no
        // separate check is needed.
        std::vector<int32_t> codes = operator_list();
        std::set<int32_t> all(codes.begin(), codes.end());
        EXPECT_EQ(all.size(), codes.size()) << "an operator is listed twice";
        all.insert(kIdentityOperatorCode);
        for (int32_t a : all) {
            for (int32_t b : all) {
                const int32_t c = encode_operator(compose_operators(decode_operator(a), decode_operator(b)));
                EXPECT_TRUE(all.count(c) != 0) << a << " o " << b << " = " << c << " is missing";
            }
        }
    }
};

TEST_F(SymmetryOperators, EncodesKnownOperators) {
    struct Case {
        Operator34 m;
        int32_t code;
    };
    // The low part of a code is the rotation, nine base-3 digits of entry + 1, below 19683. Above
    // it stand the translations in 24ths, t1 + 24 * t2 + 576 * t3, reduced to one cell. A shift of
    // -0.25 becomes 0.75, or 18/24, giving 16484 + 18 * 19683 = 370778. In the last case 1.5 keeps
    // 12/24 while -1 and 2 vanish.
    const Case cases[] = {
        {kIdentity, 16484},
        {kInversion, 3198},
        {op({1, 0, 0, 0.5f, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f}), 141970280},
        {op({-1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, -1, 0.5f}), 141720960},
        {op({1, 0, 0, -0.25f, 0, 1, 0, 0, 0, 0, 1, 0}), 370778},
        {op({1, 0, 0, 0.75f, 0, 1, 0, 0, 0, 0, 1, 0}), 370778},
        {op({1, 0, 0, 1.5f, 0, 1, 0, -1.0f, 0, 0, 1, 2.0f}), 16484 + 12 * 19683},
    };
    for (const Case& c : cases) {
        set_result(c.m);
        data_set.error_word = 0;
        M4ENC();
        EXPECT_EQ(data_set.error_word, 0);
        EXPECT_EQ(data_set.operator_code_word, c.code);
    }
    data_set.operator_code_word = 370778;
    M4DEC();
    EXPECT_FLOAT_EQ(card_values.result(4), 0.75f);
    EXPECT_FLOAT_EQ(card_values.result(1), 1.0f);
    EXPECT_FLOAT_EQ(card_values.result(2), 0.0f);
}

TEST_F(SymmetryOperators, DecodeInvertsEncodeOverTheWholeCodeRange) {
    // The top code is 19683 * 24 * 24 * 24 - 1 = 272097791. The stride samples the range, so the
    // end point is tested separately below. Many sampled codes are no real symmetry operation; the
    // round trip is pure arithmetic and must hold for them too.
    for (int32_t code = 0; code <= 272097791; code += 104729) {
        EXPECT_EQ(encode_operator(decode_operator(code)), code);
    }
    EXPECT_EQ(encode_operator(decode_operator(272097791)), 272097791);
}

TEST_F(SymmetryOperators, RejectsEntriesThatAreNoOperator) {
    struct Case {
        Operator34 m;
        int32_t error;
    };
    // Error 5 marks a translation that is no multiple of 1/24: 0.3 * 24 = 7.2. Error 4 marks a
    // rotation entry other than -1, 0 or 1. The 1e30 rows demand the same errors for values too
    // large for an int32_t.
    const Case cases[] = {
        {op({1, 0, 0, 0.3f, 0, 1, 0, 0, 0, 0, 1, 0}), 5},
        {op({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), 4},
        {op({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), 4},
        {op({1, 0, 0, 1e30f, 0, 1, 0, 0, 0, 0, 1, 0}), 5},
        {op({1, 0, 0, -1e30f, 0, 1, 0, 0, 0, 0, 1, 0}), 5},
        {op({1e30f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), 4},
    };
    for (const Case& c : cases) {
        set_result(c.m);
        data_set.error_word = 0;
        M4ENC();
        EXPECT_EQ(data_set.error_word, c.error);
    }
}

TEST_F(SymmetryOperators, PowersOfAnOperator) {
    set_card(kFourfoldZ);
    M4EXP();
    EXPECT_EQ(data_set.error_word, 0);
    EXPECT_EQ(data_set.cyclic_count, 3);
    set_card(kSixfoldZ);
    M4EXP();
    EXPECT_EQ(data_set.cyclic_count, 5);
    // The fourfold and sixfold counts above stop short of the identity, 4 - 1 and 6 - 1. The
    // identity is the exception: its own code is stored as the one power.
    set_card(kIdentity);
    M4EXP();
    EXPECT_EQ(data_set.cyclic_count, 1);
    EXPECT_EQ(data_set.cyclic_list[1], kIdentityOperatorCode);
    EXPECT_EQ(data_set.error_word, 0);
    // A shift of 1/24 needs 24 steps to come back to a whole cell, a cycle M4EXP refuses with
    // error 1.
    set_card(op({1, 0, 0, 1.0f / 24.0f, 0, 1, 0, 0, 0, 0, 1, 0}));
    M4EXP();
    EXPECT_EQ(data_set.error_word, 1);
}

TEST_F(SymmetryOperators, GeneratorsCloseIntoTheGroup) {
    generate(kInversion);
    generate(kTwofoldY);
    EXPECT_EQ(data_set.error_word, 0);
    // The mirror was never given as a card; it arises as the product of the inversion and the
    // twofold axis.
    EXPECT_EQ(operator_list(), (std::vector<int32_t>{3198, encode_operator(kTwofoldY), encode_operator(kMirrorY)}));
    EXPECT_EQ(data_set.generator_count, 2);
    // A generator that is already in the list adds nothing.
    generate(kMirrorY);
    EXPECT_EQ(data_set.operator_count, 3);
    expect_group();
}

TEST_F(SymmetryOperators, GeneratorsInAPoorOrderStillGiveAGroup) {
    // 4/mmm from a mirror, then a twofold axis, then the fourfold axis: the fourfold
    // does not normalise the group generated so far.
    generate(op({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0}));
    generate(op({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0}));
    generate(kFourfoldZ);
    generate(kInversion);
    EXPECT_EQ(data_set.error_word, 0);
    // The full group has 16 operators, less the identity. The inversion card adds nothing, because
    // the first three generators already produce it.
    EXPECT_EQ(data_set.operator_count, 15);
    expect_group();
    // Centred cubic group from a poor order: body centring last.
    reset_all_blocks();
    generate(op({0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
    generate(kFourfoldZ);
    generate(op({1, 0, 0, 0.5f, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f}));
    EXPECT_EQ(data_set.error_word, 0);
    // The threefold and fourfold axes give the 24 rotations of a cube; body centring doubles them
    // to 48, less the identity.
    EXPECT_EQ(data_set.operator_count, 47);
    expect_group();
}

TEST_F(SymmetryOperators, WellOrderedGeneratorsKeepTheCosetOrder) {
    // mmm: twofold z, twofold y, inversion: each new power times the earlier list.
    const Operator34 twofold_z = op({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0});
    generate(twofold_z);
    generate(kTwofoldY);
    generate(kInversion);
    const int32_t z2 = encode_operator(twofold_z), y2 = encode_operator(kTwofoldY);
    const int32_t x2 = encode_operator(compose_operators(kTwofoldY, twofold_z));
    const auto times_inversion = [](int32_t c) {
        return encode_operator(compose_operators(kInversion, decode_operator(c)));
    };
    // The list order matters here, not just its content: the inversion comes first in its coset,
    // followed by its products with z2, y2 and x2 in their earlier order.
    EXPECT_EQ(operator_list(), (std::vector<int32_t>{z2, y2, x2, 3198, times_inversion(z2), times_inversion(y2),
                                                     times_inversion(x2)}));
}

TEST_F(SymmetryOperators, ListOverflowSetsError2) {
    // Translations by 1/2 along each axis with every rotation of a cube would exceed 200.
    generate(op({0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
    generate(kFourfoldZ);
    generate(kInversion);
    // The three cards before this one already give 48 operators. Rotating the quarter shift into
    // the other axis pairs yields 32 distinct translations, so the full group would need 48 * 32 =
    // 1536 entries.
    generate(op({1, 0, 0, 0.25f, 0, 1, 0, 0.25f, 0, 0, 1, 0}));  // order 4 translation
    generate(op({1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1, 0.25f}));
    EXPECT_EQ(data_set.error_word, 2);
    EXPECT_LE(data_set.operator_count, kOperatorListLimit);
    // Even after an overflow the count may cover filled slots alone, so a reader looping up to it
    // meets no empty entry.
    for (int32_t j = 1; j <= data_set.operator_count; ++j) EXPECT_NE(data_set.operator_list[j], 0);
}

TEST_F(SymmetryOperators, InverseOfTheSettingDividesByTheDeterminant) {
    struct Case {
        Operator34 setting;
        int32_t error;
    };
    // A determinant other than 1 or -1 sets error 3, yet the inverse is still left in the card
    // slots, and the product check below runs for those cases too. In the first, x' = 2x + 0.5
    // inverts to x = 0.5x' - 0.25.
    const Case cases[] = {
        {op({2, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0}), 3},       // determinant 2
        {op({0, 1, 0, 0, 1, 0, 0, 0.25f, 0, 0, 1, 0.5f}), 0},   // determinant -1
        {op({1, 1, 0, 0, -1, 1, 0, 0, 0, 0, 1, 0.5f}), 3},      // determinant 2
        {op({0, 1, 0, 0.5f, -1, 0, 0, 0, 0, 0, 1, 0}), 0},      // determinant 1
    };
    for (const Case& c : cases) {
        for (int k = 1; k <= 12; ++k) operator_matrices.setting[k] = c.setting[static_cast<std::size_t>(k - 1)];
        data_set.error_word = 0;
        M4INV();
        EXPECT_EQ(data_set.error_word, c.error);
        Operator34 inverse{};
        for (int k = 1; k <= 12; ++k) inverse[static_cast<std::size_t>(k - 1)] = card_values.card(k);
        const Operator34 product = compose_operators(inverse, c.setting);
        for (std::size_t k = 0; k < 12; ++k) EXPECT_NEAR(product[k], kIdentity[k], 1e-6f) << k;
    }
}

TEST_F(SymmetryOperators, TransformByTheSetting) {
    // Setting exchanging a and b: a twofold axis along x becomes one along y.
    const Operator34 swap = op({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0});
    for (int k = 1; k <= 12; ++k) operator_matrices.setting[k] = swap[static_cast<std::size_t>(k - 1)];
    // Traced through the setting: (x, y, z) goes to (y, x, -z), the twofold axis makes that (y +
    // 1/2, -x, z), and the setting again gives (-x, y + 1/2, -z). This setting is its own inverse,
    // so the expected result is the same whichever side takes the inverse.
    const Operator34 twofold_x = op({1, 0, 0, 0.5f, 0, -1, 0, 0, 0, 0, -1, 0});
    set_card(twofold_x);
    M4TRN();
    EXPECT_EQ(data_set.error_word, 0);
    Operator34 got{};
    for (int k = 1; k <= 12; ++k) got[static_cast<std::size_t>(k - 1)] = card_values.card(k);
    EXPECT_EQ(encode_operator(got), encode_operator(op({-1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, -1, 0})));
}

TEST_F(SymmetryOperators, TransposeKeepsTheTranslations) {
    set_card(op({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    M4TRP();
    // Distinct values show where each slot moves: 2 and 5 trade places, as do 3 and 9, and 7 and
    // 10, while 4, 8 and 12 stay.
    const float expected[12] = {1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12};
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(card_values.card(k), expected[k - 1]) << k;
}

TEST_F(SymmetryOperators, OperatorListingLines) {
    data_set.operator_count = 1;
    // List entry 1 is printed as operator 2, because number 1 belongs to the unlisted identity.
    data_set.operator_list[1] = 141720960;  // -x, y+1/2, -z+1/2
    EXPECT_EQ(operator_listing_lines(false),
              (std::vector<std::string>{" ", "(  2) -x        0.000,    +y    +0.500,       -z +0.500,", " "}));
    const std::vector<std::string> with_setting = operator_listing_lines(true);
    ASSERT_EQ(with_setting.size(), 5u);
    EXPECT_EQ(with_setting[1], "Non-flagged GEnerators have been modified according to SEtting:");
    EXPECT_EQ(with_setting[2], " ");
    data_set.operator_count = 0;
    EXPECT_TRUE(operator_listing_lines(false).empty());
    // A blank line before operators 5, 9, 13, ...
    generate(kFourfoldZ);
    generate(kInversion);
    const std::vector<std::string> lines = operator_listing_lines(false);
    ASSERT_EQ(data_set.operator_count, 7);
    // A fourfold axis with the inversion gives 8 operators, numbered 2 to 8 in the listing. The
    // ten lines are a leading blank, seven operators, the blank before number 5 and a closing
    // blank.
    ASSERT_EQ(lines.size(), 1u + 7u + 1u + 1u);
    EXPECT_EQ(lines[4], " ");
    EXPECT_EQ(lines[5].substr(0, 5), "(  5)");
}

}  // namespace
}  // namespace gittron
