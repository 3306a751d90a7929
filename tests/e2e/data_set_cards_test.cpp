// Whole-program reads of data sets whose cards carry numbers at and beyond their limits: the
// connection card's pair codes are read exactly, the limit lines show counts of any size, and
// the ZPAR and CONN cards' values are bounded as the commands that set the same words bound
// them (the written data set shows what was taken).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

class DataSetCardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    }
};

// `count` atom cards with explicit values (##, which also lets CONN cards be read), each at a
// position of its own (serials stay within the four digits a label holds).
std::string atom_cards(int count) {
    std::string text;
    char card[96];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(card, sizeof card, "ATOM C%d %.2f %.2f %.2f ## 0.3 3001 90064 0 0\n", i % 9999 + 1, (i % 100) * 0.01,
                      (i / 100 % 100) * 0.01, (i / 10000) * 0.01);
        text += card;
    }
    return text;
}

// The words of every line of text that starts with `start`.
std::vector<std::vector<std::string>> cards_of(const std::string& text, const std::string& start) {
    std::vector<std::vector<std::string>> cards;
    for (const std::string& line : split_lines(text)) {
        if (line.rfind(start, 0) != 0) continue;
        std::istringstream words(line);
        std::vector<std::string> card;
        for (std::string w; words >> w;) card.push_back(w);
        cards.push_back(card);
    }
    return cards;
}

// The fields of the first bond of each CONN card the data-set writer wrote, by its columns
// ('CONN',2(I11,I7,F7.3,I3)): bond code, style code and radius, blanks left out.
std::vector<std::vector<std::string>> written_bonds(const std::string& text) {
    std::vector<std::vector<std::string>> bonds;
    const auto field = [](const std::string& line, std::size_t from, std::size_t width) {
        std::string f = line.size() > from ? line.substr(from, width) : "";
        f.erase(0, f.find_first_not_of(' '));
        return f;
    };
    for (const std::string& line : split_lines(text)) {
        if (line.rfind("CONN", 0) != 0) continue;
        bonds.push_back({field(line, 4, 11), field(line, 15, 7), field(line, 22, 7)});
        if (line.size() > 32) bonds.push_back({field(line, 32, 11), field(line, 43, 7), field(line, 50, 7)});
    }
    return bonds;
}

// Pair codes above 2^24 with the atom-number factor 1000 (no layout card): 16778001 joins
// atoms 16778 and 1, 17000999 atoms 17000 and 999. The written data set holds them as bond
// codes (first x 40000 + second).
TEST_F(DataSetCardsTest, ConnectionPairCodesAboveTwoToTheTwentyFourAreExact) {
    RunOptions options;
    options.files["many.dat"] =
        "TITL many atoms\nCELL 100\n" + atom_cards(17001) + "CONN 16778001 1011 0.1 17000999 1011 0.1\nEND\n";
    const RunResult run = run_gittron({"U I \"many.dat\"", "U O 0 \"out.dat\"", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(has_line(run, "  17001 atoms +   0 corners")) << answer_to(run.stdout_text, "U I \"many.dat\"");
    EXPECT_TRUE(has_line(run, "      2 bonds +   0  edges")) << answer_to(run.stdout_text, "U I \"many.dat\"");
    const auto bonds = written_bonds(run.file("out.dat"));
    ASSERT_EQ(bonds.size(), 2u) << run.file("out.dat").substr(0, 2000);
    EXPECT_EQ(bonds[0][0], std::to_string(16778LL * 40000 + 1));
    EXPECT_EQ(bonds[1][0], std::to_string(17000LL * 40000 + 999));
}

// A group card's number is its value + 0.1 truncated; a negative one is taken too and gives
// the atoms no group part. The listing shows each atom's group after the apostrophe.
TEST_F(DataSetCardsTest, GroupCardTakesItsValuePlusOneTenthTruncated) {
    struct Case {
        const char* value;
        const char* group;
    };
    const Case cases[] = {{"2.8", "2"}, {"2.9", "3"}, {"0.85", "0"}, {"5", "5"}, {"-3", "0"}};
    std::string data = "CELL 9\n";
    int atom = 0;
    for (const Case& c : cases) {
        ++atom;
        data += std::string("GRUP ") + c.value + "\nATOM C" + std::to_string(atom) + " 0." + std::to_string(atom) +
                " 0.1 0.1\n";
    }
    RunOptions options;
    options.files["g.dat"] = data + "END\n";
    const RunResult run = run_gittron({"U I \"g.dat\"", "L A", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(run.stdout_text.find("Syntax ERROR"), std::string::npos) << run.describe();
    const std::string listing = answer_to(run.stdout_text, "L A");
    atom = 0;
    for (const Case& c : cases) {
        ++atom;
        char row[40];
        std::snprintf(row, sizeof row, "%5d C%-5d' %s ", atom, atom, c.group);
        EXPECT_NE(listing.find(row), std::string::npos) << "GRUP " << c.value << "\n" << listing;
    }
}

// More than 99,999 atoms or bonds attempted: the limit line shows the whole count.
TEST_F(DataSetCardsTest, LimitLinesShowCountsAboveNinetyNineThousand) {
    std::string atoms = "CELL 100\nJVRS 96\n";
    char card[96];
    for (int i = 1; i <= 100000; ++i) {
        std::snprintf(card, sizeof card, "ATOM   C%-5d%9.4f%9.4f%9.4f%8.3f%7d%7d%10d\n", i % 10000, (i % 200) * 0.5,
                      (i / 200 % 200) * 0.5, (i / 40000) * 0.5, 0.3, 3001, 91064, 0);
        atoms += card;
    }
    atoms += "END\n";
    std::string bonds = "CELL 10\n" + atom_cards(2);
    for (int i = 0; i < 50001; ++i) bonds += "CONN 1002 6004 0.068 1002 6004 0.068\n";
    bonds += "END\n";
    const struct {
        const char* file;
        std::string text;
        const char* line;
    } cases[] = {
        {"atoms.dat", atoms, "***100000 atoms: (Maximum: 39999) ***"},
        {"bonds.dat", bonds, "***100002 bonds: (Maximum: 39999) ***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RunOptions options;
        options.files[c.file] = c.text;
        const RunResult run = run_gittron({"U I \"" + std::string(c.file) + "\"", "Q"}, options);
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_TRUE(has_line(run, c.line)) << answer_to(run.stdout_text, "U I \"" + std::string(c.file) + "\"");
    }
}

// A ZPAR 5 field that B B, B S or B W refuses (a line-width factor above 1000) is refused
// when the data set is read: the message, the word keeps its value (the written data set
// shows it), and the shaded picture that used to run for ever is drawn.
TEST_F(DataSetCardsTest, ZparLineWidthsAboveTheCommandsLimitAreRefused) {
    RunOptions first;
    first.files["q.cif"] = read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif");
    const RunResult written = run_gittron({"U X 6 \"q.cif\"", "U O 0 \"x.dat\"", "Q"}, first);
    ASSERT_EQ(written.exit_code, 0) << written.describe();
    const std::string data_set = written.file("x.dat");
    const auto zpar5 = cards_of(data_set, "ZPAR 5");
    ASSERT_EQ(zpar5.size(), 1u) << data_set;

    const struct {
        int field;        // of ZPAR 5
        const char* value;
        bool depth_cue;   // the line-width depth cue on (ZPAR 1 field 7), which reads fields 3 and 4
    } cases[] = {
        {2, "100000", false},
        {1, "2147483648", false},
        {3, "-5000", true},
        {4, "1000.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ZPAR 5 field " + std::to_string(c.field) + " = " + c.value);
        std::string edited;
        for (const std::string& line : split_lines(data_set)) {
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            if (line.rfind("ZPAR 5", 0) == 0) {
                words[static_cast<std::size_t>(c.field) + 1] = c.value;
            } else if (line.rfind("ZPAR 1", 0) == 0 && c.depth_cue) {
                words[8] = "1";
            } else {
                edited += line + "\n";
                continue;
            }
            std::string card;
            for (const std::string& w : words) card += (card.empty() ? "" : " ") + w;
            edited += card + "\n";
        }
        RunOptions options;
        options.folder = written.folder;
        options.files["y.dat"] = edited;
        options.timeout_seconds = 30;
        const RunResult run = run_gittron({"U I \"y.dat\"", "G S", "X", "U O 0 \"z.dat\"", "Q"}, options);
        ASSERT_FALSE(run.timed_out) << "the picture did not end";
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_NE(answer_to(run.stdout_text, "U I \"y.dat\"").find("Line-width factor above 1000: not taken !!\n"),
                  std::string::npos)
            << run.describe();
        EXPECT_EQ(answer_to(run.stdout_text, "X").rfind("Complete", 0), 0u) << run.describe();
        EXPECT_EQ(cards_of(run.file("z.dat"), "ZPAR 5"), zpar5);
    }
}

// A CONN card's style code and radius are bounded as C C (main colour at most 999), C T (at
// most 99 dashes) and C B (a stick radius from 0.001 to 0.5) bound them, the same as the
// stick style count typed with C T: the model is drawn, and its data set can be written
// (values beyond the card fields used to refuse it).
TEST_F(DataSetCardsTest, ConnectionValuesAreBoundedAsTheBondCommandsBoundThem) {
    const std::string atoms = "TITL two atoms\nCELL 10\nATOM C1 0 0 0 ## 0.3 3001 90064 0 0\n"
                              "ATOM C2 1.5 0 0 ## 0.3 3001 90064 0 0\n";
    const struct {
        const char* conn;
        const char* command;  // typed after the read
        std::vector<std::string> written;  // bond code, style code, radius of the written bond
    } cases[] = {
        {"CONN 1002 2147483648 0.068", "", {"40002", "999000", "0.068"}},
        {"CONN 1002 6004 2147483648", "", {"40002", "6004", "99.001"}},
        {"CONN 1002 -6004 -1000.25", "", {"40002", "-6004", "-99.250"}},
        {"CONN 1002 1234567 0.9", "", {"40002", "999567", "0.500"}},
        {"CONN 1002 6004 0.068", "C T 2147483648", {"40002", "6004", "99.068"}},
        {"CONN 1002 6004 0.068", "C T -150", {"40002", "6004", "98.932"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.conn) + " " + c.command);
        RunOptions options;
        options.files["b.dat"] = atoms + c.conn + "\nEND\n";
        options.timeout_seconds = 30;
        std::vector<std::string> lines = {"U I \"b.dat\""};
        if (*c.command != '\0') lines.push_back(c.command);
        for (const char* line : {"G S", "X", "U O 0 \"o.dat\"", "Q"}) lines.push_back(line);
        const RunResult run = run_gittron(lines, options);
        ASSERT_FALSE(run.timed_out) << "the picture did not end";
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_EQ(answer_to(run.stdout_text, "X").rfind("Complete", 0), 0u) << run.describe();
        EXPECT_EQ(answer_to(run.stdout_text, "U O 0 \"o.dat\""), "o.dat\n");
        const auto bonds = written_bonds(run.file("o.dat"));
        ASSERT_EQ(bonds.size(), 1u) << run.describe();
        EXPECT_EQ(bonds[0], c.written);
    }
}

}  // namespace
}  // namespace gittron::e2e
