/*
 * Checks the text of fixed-width record fields in both directions: RecordWriter builds lines from
 * integer, fixed-point, exponent and text fields, and RecordReader takes a line apart again by
 * column. Small tables pin the edge cases, and seeded random loops compare many more values with
 * the C library's snprintf and strtod. Fields are chained, and each one starts where the previous
 * one ended, so the order of calls is the record layout. A value too wide for its field is written
 * as asterisks, while a reader call returns false for text that is not a number or is out of
 * range.
 */
#include "platform/record_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace gittron {
namespace {

TEST(RecordWriterTest, IntegerFields) {
    struct Case { int w; std::int64_t v; const char* out; };
    // The sign counts toward the width: -123 fits four columns but fills three with asterisks.
    // Width 0 yields an empty text, not an overflow mark.
    const std::vector<Case> cases = {
        {3, 1234, "***"}, {5, 1234, " 1234"}, {4, 1234, "1234"}, {4, -123, "-123"}, {3, -123, "***"},
        {1, 0, "0"},      {6, -5, "    -5"}, {12, 2147483647, "  2147483647"}, {0, 5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordWriter().i(c.w, c.v).str(), c.out) << "I" << c.w << " of " << c.v;
    }
}

TEST(RecordWriterTest, FixedPointFields) {
    struct Case { int w, d; double v; const char* out; };
    // The double nearest 2.005 lies slightly below it, so exact rounding would give 2.00, yet the
    // field must show 2.01. A negative value that rounds to zero loses its sign: -0.001 with two
    // decimals is 0.00.
    const std::vector<Case> cases = {
        {7, 2, 3.14159, "   3.14"},  {7, 2, 2.005, "   2.01"},  {7, 2, 2.5, "   2.50"},
        {5, 1, 0.25, "  0.3"},       {5, 1, -0.25, " -0.3"},    {6, 2, 0.125, "  0.13"},  // ties away from zero
        {7, 2, -0.001, "   0.00"},   {4, 2, 0.5, "0.50"},       {3, 2, 0.5, ".50"},
        {4, 2, -0.5, "-.50"},        {3, 2, -0.5, "***"},       {5, 0, 12.6, "  13."},
        {3, 1, 123.4, "***"},        {8, 3, 1234.5678, "1234.568"}, {6, 2, 1e10, "******"},
        {8, 3, -12.3456, " -12.346"}, {9, 5, 0.017453292, "  0.01745"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordWriter().f(c.w, c.d, c.v).str(), c.out) << "F" << c.w << "." << c.d << " of " << c.v;
    }
    // Single-precision values as the program holds them.
    EXPECT_EQ(format_f(8, 3, 1.1f), "   1.100");
    EXPECT_EQ(format_f(11, 4, -123.4567f), "  -123.4567");
}

// The fast fixed-point path agrees with the C library's exact decimal rounding
// except right at a half, where the field rounds away from zero.
TEST(RecordWriterTest, FixedPointAgreesWithExactRoundingAwayFromHalves) {
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    for (int k = 0; k < 20000; ++k) {
        // The same k % 7 divides the value and sets the decimals, so the value scaled by 10^d
        // stays within 1e6 and its fraction is still precise enough for the 1e-6 tolerance below.
        const double v = value(random) / std::pow(10.0, k % 7);
        const int d = k % 7;
        char expected[64];
        // The # flag keeps the decimal point when d is 0, as the field does: 12.6 becomes "13.".
        std::snprintf(expected, sizeof expected, "%#*.*f", 20, d, v);
        std::string want(expected);
        // With no nonzero digit left the value was rounded to zero. The C library still prints the
        // minus sign there and the field does not, so a blank replaces it and the width stays 20.
        if (want.find_first_of("123456789") == std::string::npos) {
            const auto minus = want.find('-');
            if (minus != std::string::npos) want[minus] = ' ';
        }
        const std::string got = format_f(20, d, v);
        if (got != want) {
            // A difference is accepted only when the digits to be dropped are practically one
            // half; for 2.005 with two decimals the scaled value is about 200.5.
            const double scaled = std::fabs(v) * std::pow(10.0, d);
            EXPECT_NEAR(scaled - std::floor(scaled), 0.5, 1e-6) << v << " d=" << d << ": " << got << " vs " << want;
        }
    }
}

// Narrow fields hold the wide field's text right-aligned, without its leading zero when
// only that is too much ("0.5" as ".5"), or asterisks.
TEST(RecordWriterTest, NarrowFieldsHoldTheWideText) {
    std::mt19937_64 random(4321);
    std::uniform_real_distribution<double> value(-2e4, 2e4);
    for (int k = 0; k < 20000; ++k) {
        const double v = value(random) / std::pow(10.0, k % 6);
        const int d = k % 5;
        const int w = 1 + static_cast<int>(random() % 12);
        // Forty columns hold any value drawn here, the longest being of the form -20000.0000, so
        // this text never turns into asterisks and can serve as the reference.
        std::string wide = format_f(40, d, v);
        wide.erase(0, wide.find_first_not_of(' '));
        std::string want = wide;
        if (static_cast<int>(want.size()) > w) {
            // Skips the sign so that the zero is found in negative numbers too: "-0.5" in three
            // columns becomes "-.5".
            const std::size_t z = want[0] == '-' ? 1 : 0;
            if (want.compare(z, 2, "0.") == 0) want.erase(z, 1);
        }
        // The length is tested again because dropping the zero may not be enough: "-0.50" in three
        // columns shrinks to "-.50" and still ends as asterisks.
        want = static_cast<int>(want.size()) > w ? std::string(static_cast<std::size_t>(w), '*')
                                                 : std::string(static_cast<std::size_t>(w) - want.size(), ' ') + want;
        EXPECT_EQ(format_f(w, d, v), want) << "F" << w << "." << d << " of " << v;
        std::string line = "AB";
        RecordWriter writer;
        // Chaining must give the same text as the separate fields joined, also when a neighbouring
        // field overflows into asterisks.
        EXPECT_EQ(writer.lit("AB").f(w, d, v).i(w, k - 10000).str(), line + want + format_i(w, k - 10000));
    }
}

TEST(RecordReaderTest, RealFieldsAgreeWithStrtod) {
    std::mt19937_64 random(777);
    for (int k = 0; k < 20000; ++k) {
        std::string text = (k % 2) ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 17);
        // When point equals digits the loop never reaches it, so the text has no decimal point; d
        // is 0 in the read below, so no decimals are implied then.
        const int point = static_cast<int>(random() % (digits + 1));
        for (int j = 0; j < digits; ++j) {
            if (j == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (k % 3 == 0) text += "E" + std::to_string(static_cast<int>(random() % 41) - 20);
        double v = 0.0;
        RecordReader r(text);
        ASSERT_TRUE(r.f(static_cast<int>(text.size()), 0, v)) << text;
        // The comparison is exact, so the reader must round to the same double as strtod. Zero and
        // negative zero compare equal, so the sign of a zero is not checked.
        EXPECT_EQ(v, std::strtod(text.c_str(), nullptr)) << text;
    }
    // Short fields with blanks anywhere and implied decimals when there is no point.
    for (int k = 0; k < 20000; ++k) {
        // text is the field with its blanks and plain is the same number without them, in a form
        // strtod accepts.
        std::string text, plain;
        const int digits = 1 + static_cast<int>(random() % 15);
        const int point = static_cast<int>(random() % (digits + 3));  // beyond the digits: none
        const int d = static_cast<int>(random() % 5);
        if (k % 2) text = plain = "-";
        for (int j = 0; j < digits; ++j) {
            if (random() % 4 == 0) text += ' ';
            if (j == point) text += '.', plain += '.';
            const char c = static_cast<char>('0' + random() % 10);
            text += c;
            plain += c;
        }
        text = std::string(random() % 3, ' ') + text;
        // Without a point the last d digits are decimals, expressed for strtod as an exponent:
        // "123" with d = 2 becomes "123e-2", which is 1.23.
        if (point >= digits) plain += "e-" + std::to_string(d);
        double v = 0.0;
        RecordReader r(text);
        ASSERT_TRUE(r.f(static_cast<int>(text.size()), d, v)) << text;
        EXPECT_EQ(v, std::strtod(plain.c_str(), nullptr)) << "'" << text << "' d=" << d;
    }
}

TEST(RecordWriterTest, ExponentFields) {
    struct Case { int w, d; double v; const char* out; };
    // Rounding can carry into the exponent: 9.99999 with four digits becomes 0.1000E+02. An
    // exponent of three digits takes the place of the letter E, as in 0.100-119.
    const std::vector<Case> cases = {
        {12, 4, 1234.56, "  0.1235E+04"}, {10, 3, -0.00123, "-0.123E-02"}, {10, 4, 0.0, "0.0000E+00"},
        {9, 4, 0.5, ".5000E+00"},         {6, 4, 1.0, "******"},           {11, 3, 1e-120, "  0.100-119"},
        {11, 4, 9.99999, " 0.1000E+02"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordWriter().e(c.w, c.d, c.v).str(), c.out) << "E" << c.w << "." << c.d << " of " << c.v;
    }
}

TEST(RecordWriterTest, TextBlanksLiteralsAndLines) {
    EXPECT_EQ(RecordWriter().a(4, "AB").str(), "AB  ");
    EXPECT_EQ(RecordWriter().a(2, "ABCD").str(), "AB");
    EXPECT_EQ(RecordWriter().a("whole text").str(), "whole text");

    RecordWriter w;
    w.lit("# log;").x(3).lit("at: ").a(8, "16/12/26").x(2).a(8, "05:30:00").slash().lit("Y Window ").i(12, 100640).f(8, 3, 1.5);
    // str() gives only the line after the last slash, while lines() also returns the finished
    // ones.
    EXPECT_EQ(w.str(), "Y Window       100640   1.500");
    const std::vector<std::string> lines = w.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "# log;   at: 16/12/26  05:30:00");
    EXPECT_EQ(lines[1], w.str());

    // A repeat group is a loop; '/' right at the end gives an empty last line.
    RecordWriter group;
    for (int k = 1; k <= 3; ++k) group.i(3, k);
    group.slash();
    EXPECT_EQ(group.lines(), (std::vector<std::string>{"  1  2  3", ""}));
}

TEST(RecordReaderTest, IntegerFields) {
    struct Case { const char* line; int w; bool ok; std::int32_t v; };
    // Blanks inside a field are skipped, not read as zeros, so "1 2 " is 12. One past the largest
    // 32-bit value is refused rather than wrapped.
    const std::vector<Case> cases = {
        {"  12", 4, true, 12},   {"    ", 4, true, 0},      {"", 4, true, 0},  // short line is blank-padded
        {" -7 ", 4, true, -7},   {"1 2 ", 4, true, 12},     {"+5", 2, true, 5},
        {"12a ", 4, false, 0},   {"1.5 ", 4, false, 0},     {"- 3", 3, true, -3},
        {"3-", 2, false, 0},     {"2147483647", 10, true, 2147483647},
        {"2147483648", 10, false, 0}, {"-2147483648", 11, true, INT32_MIN},
        {"99999999999999999999", 20, false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t v = 4711;
        RecordReader r(c.line);
        EXPECT_EQ(r.i(c.w, v), c.ok) << "'" << c.line << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.v) << "'" << c.line << "'";
        }
        // The column moves by the full width even after a failed conversion or past the end of a
        // short line, so the next field keeps its place.
        EXPECT_EQ(r.column(), c.w);
    }
}

TEST(RecordReaderTest, RealFields) {
    struct Case { const char* line; int w, d; bool ok; double v; };
    // Implied decimals apply along with an exponent when there is no point: "15e-1" with d = 3 is
    // 15 / 10 / 1000 = 0.0015. A sign alone can start the exponent, as in "1.5-2".
    const std::vector<Case> cases = {
        {"  3.14", 6, 2, true, 3.14},  {"   314", 6, 2, true, 3.14},  // no point: d implied decimals
        {"  -1.5", 6, 2, true, -1.5},  {"", 8, 3, true, 0.0},         {"        ", 8, 3, true, 0.0},
        {"1.5E2", 5, 0, true, 150.0},  {"1.5-2", 5, 0, true, 0.015},  {"1.5D+1", 6, 0, true, 15.0},
        {"15e-1", 5, 3, true, 0.0015},    {"1 2.5", 5, 0, true, 12.5},   {"   .5", 5, 2, true, 0.5},
        {"1.2.3", 5, 0, false, 0},     {"abc", 3, 0, false, 0},       {"1.5E", 4, 0, false, 0},
        {"1,5", 3, 0, false, 0},       {"1e99999", 7, 0, false, 0},
        // Beyond exact double arithmetic (blanks inside the number are still left out).
        {"12 345678901234567890.5", 23, 0, true, 12345678901234567890.5}, {" 1 .5 E-30", 10, 0, true, 1.5e-30},
    };
    for (const Case& c : cases) {
        float v = 47.11f;
        RecordReader r(c.line);
        EXPECT_EQ(r.f(c.w, c.d, v), c.ok) << "'" << c.line << "'";
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, static_cast<float>(c.v)) << "'" << c.line << "'";
        }
    }
}

TEST(RecordReaderTest, LayoutOverAShortLine) {
    // (9X,2I12,4F8.3) over a window line, and (12X,A2,8X,I4) over a short atom record.
    RecordReader r("Y Window       100640      200480   0.000  10.000  -1.000   1.5");
    std::int32_t w = 0, h = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    r.x(9);
    // The && operator evaluates from left to right, which keeps the reads in column order.
    ASSERT_TRUE(r.i(12, w) && r.i(12, h));
    ASSERT_TRUE(r.f(8, 3, x1) && r.f(8, 3, x2) && r.f(8, 3, y1) && r.f(8, 3, y2));
    EXPECT_EQ(w, 100640);
    EXPECT_EQ(h, 200480);
    EXPECT_FLOAT_EQ(x2, 10.0f);
    EXPECT_FLOAT_EQ(y1, -1.0f);
    EXPECT_FLOAT_EQ(y2, 1.5f);
    // 9 + 2 * 12 + 4 * 8 = 65, although the line has only 63 characters; the last field is padded
    // with two blanks.
    EXPECT_EQ(r.column(), 65);

    RecordReader atom("ATOM      1  C");
    std::string name, rest;
    // Starts at a nonzero value so that the 0 expected below must come from reading a blank field
    // beyond the end of the line.
    std::int32_t residue = 9;
    atom.x(12);
    ASSERT_TRUE(atom.a(2, name));
    atom.x(8);
    ASSERT_TRUE(atom.i(4, residue));
    ASSERT_TRUE(atom.a(3, rest));
    EXPECT_EQ(name, " C");
    EXPECT_EQ(residue, 0);
    EXPECT_EQ(rest, "   ");
}

}  // namespace
}  // namespace gittron
