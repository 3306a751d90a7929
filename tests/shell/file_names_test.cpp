// File-name answers: prefixes and suffixes, '$', '#', '*' and '?', '=', empty answers,
// Command parameter words, complete paths, the file dialog, and names that do not fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/pen_words.hpp"
#include "common/file_name_block.hpp"
#include "platform/headless.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_names.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {
namespace {

// Gives typed answers to FNAME and checks the complete name it builds, with outcome 0 for a name,
// 1 for a wildcard pattern and -1 for no name or a refused one. DETFIL is tested on top of this,
// where a wildcard leads to the file dialog. Everything passes through file_name_block and its
// neighbours, so the last name, the last pattern and the stored prefixes of one answer affect the
// next. SetUp therefore rebuilds all of them, and some tests call it again between cases.
class FileNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        headless::reset();
        directory_table.rows[kSystemFolder] = "/sys/";
        directory_table.rows[kUserFolder] = "/u/";
        directory_table.rows[kDataFolder] = "/u/dat/";
        directory_table.rows[kCommandFolder] = "/u/gtm/";
        // The lengths are kept beside the texts and must agree with them, so they are filled in
        // after the rows.
        for (int r = 1; r <= 4; ++r) directory_table.lengths[r] = directory_table.rows[r].length();
        set_prefix(kInpData, "C:/D/", ".dat");
        set_prefix(kXtalDat, "/x/", ".res");
        set_prefix(kCommand, "/c/", ".gtm");
    }
    // Sets each text together with its length; "C:/D/" gets 5 and ".dat" gets 4.
    static void set_prefix(int k, const char* prefix, const char* suffix) {
        FileNameBlock& n = file_name_block;
        n.stored_names[k] = prefix;
        n.stored_name_lengths[k] = n.stored_names[k].length();
        n.stored_extensions[k] = suffix;
        n.stored_extension_lengths[k] = n.stored_extensions[k].length();
    }
    // Interprets an answer for category k; returns the complete name.
    static std::string answer(int k, const std::string& text, int m = 0) {
        file_name_block.requested_file_name = text;
        FNAME(k, m);
        return file_name_block.requested_file_name.str();
    }
    static int32_t outcome() { return file_name_block.name_outcome; }
};

TEST_F(FileNamesTest, AnswersCompletedWithPrefixAndSuffix) {
    struct Case {
        const char* answer;
        const char* name;
        int32_t outcome;
    };
    // A '$' takes the data folder in place of the prefix, '?' turns into '*', and a leading blank
    // marks a complete path that is left as it is. A lone n in either case means no name.
    const Case cases[] = {
        {"x", "C:/D/x.dat", 0},
        {"$x", "/u/dat/x.dat", 0},
        {"", "C:/D/gittron.dat", 0},  // no name chosen before
        {"*", "C:/D/*.dat", 1},
        {"a?c", "C:/D/a*c.dat", 1},
        {"n", "n", -1},
        {"N", "N", -1},
        {" /abs/path/file.xyz", "/abs/path/file.xyz", 0},
    };
    for (const auto& c : cases) {
        // Without a new start the empty answer would reuse the "x" of an earlier case and never
        // reach the default name.
        SetUp();
        EXPECT_EQ(answer(kInpData, c.answer), c.name) << "'" << c.answer << "'";
        EXPECT_EQ(outcome(), c.outcome) << "'" << c.answer << "'";
    }
}

TEST_F(FileNamesTest, EmptyAnswerReusesTheLastName) {
    answer(kInpData, "first");
    // The flag records that the category now has a name, which the empty answer below falls back
    // on.
    EXPECT_EQ(control_block.category_name_flags[kInpData], 1);
    EXPECT_EQ(answer(kInpData, ""), "C:/D/first.dat");
    EXPECT_EQ(answer(kInpData, "", -1), "C:/D/*.dat");  // m < 0: empty means all files
    EXPECT_EQ(outcome(), 1);
}

TEST_F(FileNamesTest, WildcardAnswerBecomesTheHashPattern) {
    EXPECT_EQ(answer(kInpData, "#"), "C:/D/*.dat");  // a lone '*' at first
    EXPECT_EQ(answer(kInpData, "a*b"), "C:/D/a*b.dat");
    // The pattern is stored without prefix and suffix, so '#' can complete it afresh: "C:/D/" +
    // "a*b" + ".dat".
    EXPECT_EQ(file_name_block.wildcard_name.view(), "a*b");
    EXPECT_EQ(answer(kInpData, "#"), "C:/D/a*b.dat");
    EXPECT_EQ(outcome(), 1);
}

TEST_F(FileNamesTest, EqualsTakesTheRememberedNameOnce) {
    // The XtalDat prefix and suffix come from the format row of the command.
    file_name_block.format_prefixes[1] = "/x/";
    file_name_block.format_prefix_lengths[1] = 3;
    file_name_block.format_extensions[1] = ".res";
    file_name_block.format_extension_lengths[1] = 4;
    answer(kXtalDat, "y");
    EXPECT_EQ(file_name_block.requested_file_name.view(), "/x/y.res");
    // Only the bare name "y" is carried over; prefix and suffix come from the category that asks,
    // so "/x/y.res" turns into "C:/D/y.dat".
    EXPECT_EQ(answer(kInpData, "="), "C:/D/y.dat");
    EXPECT_EQ(answer(kInpData, "="), "C:/D/=.dat");  // the slot is empty now
}

TEST_F(FileNamesTest, CommandAnswerCarriesParameterWords) {
    EXPECT_EQ(answer(kCommand, "run a b cccc d"), "/c/run.gtm");
    EXPECT_EQ(file_name_block.echo_parameters[1].view(), "a");
    EXPECT_EQ(file_name_block.echo_parameters[2].view(), "b");
    // The fourth word is laid over the start of the third slot without clearing it: "cccc" and
    // then "d" leave "dccc".
    EXPECT_EQ(file_name_block.echo_parameters[3].view(), "dccc");
    EXPECT_EQ(answer(kCommand, "go longword7"), "/c/go.gtm");
    // A parameter keeps six characters, so "longword7" is cut to "longwo".
    EXPECT_EQ(file_name_block.echo_parameters[1].view(), "longwo");
    // There is no such file in the system folder, so '$' leads to the command folder and the
    // suffix is added.
    EXPECT_EQ(answer(kCommand, "$mine"), "/u/gtm/mine.gtm");
    EXPECT_EQ(answer(kCommand, " /abs/run.gtm p1"), "/abs/run.gtm");
    EXPECT_EQ(file_name_block.echo_parameters[1].view(), "p1");
    // Slot 2 held "b" after the first answer, so this shows that old parameters do not leak into a
    // later command.
    EXPECT_TRUE(file_name_block.echo_parameters[2].blank());
}

TEST_F(FileNamesTest, SystemCommandFilesAreFoundByLowerCaseName) {
    const auto folder = std::filesystem::temp_directory_path() / ("gtn-sys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "$reset") << "Y R\n";
    directory_table.rows[kSystemFolder] = folder.string() + "/";
    // The row was changed after SetUp, so its length has to be brought up to date before FNAME
    // uses it.
    directory_table.lengths[kSystemFolder] = directory_table.rows[kSystemFolder].length();
    // A file found in the system folder keeps its '$' and gets no ".gtm"; the typed capitals are
    // matched by the lower-case name.
    EXPECT_EQ(answer(kCommand, "$RESET 1"), (folder / "$reset").string());
    EXPECT_EQ(file_name_block.echo_parameters[1].view(), "1");
    std::filesystem::remove_all(folder);
}

TEST_F(FileNamesTest, NamesThatDoNotFitAreRefused) {
    // The prefix is 1 + 78 + 1 = 80 characters long, the longest this test stores.
    set_prefix(kInpData, ("/" + std::string(78, 'p') + "/").c_str(), ".dat");
    answer(kInpData, std::string(90, 'n'));
    EXPECT_EQ(outcome(), -1);  // 80 + 90 + 4 characters do not fit 164
    // 80 + 70 + 4 = 154 characters, which is within 164.
    EXPECT_EQ(answer(kInpData, std::string(70, 'n')).size(), 154u);
    EXPECT_EQ(outcome(), 0);

    // The short prefix is back, so the pattern below would make only 5 + 86 + 4 = 95 characters;
    // the refusal comes from the pattern's own limit.
    SetUp();
    answer(kInpData, std::string(85, 'a') + "*");  // a wildcard pattern longer than 80
    EXPECT_EQ(outcome(), -1);
    // The refused pattern is not stored, and '#' would still mean all files.
    EXPECT_EQ(file_name_block.wildcard_name.view(), "*");
}

TEST_F(FileNamesTest, PrefixAndSuffixAreStored) {
    // The text before the first blank is the prefix; the blanks inside the rest are dropped, so ".
    // d a t" is stored as ".dat".
    answer(kInpData, "/data/ . d a t", 1);
    EXPECT_EQ(file_name_block.stored_names[kInpData].view(), "/data/");
    EXPECT_EQ(file_name_block.stored_extensions[kInpData].view(), ".dat");
    EXPECT_EQ(answer(kInpData, "x"), "/data/x.dat");

    // Emptying the Command prefix makes the next one count as the first.
    file_name_block.stored_name_lengths[kCommand] = 0;
    file_name_block.stored_names[kCommand].clear();
    answer(kCommand, "/cmd/ .gtm", 1);
    EXPECT_EQ(directory_table.folder(kCommandFolder), "/cmd/");  // first prefix: command folder too

    answer(kInpData, std::string(81, 'q') + " .dat", 1);  // prefix does not fit: refused
    EXPECT_EQ(outcome(), -1);
    // A refusal leaves the earlier prefix in force instead of a cut one.
    EXPECT_EQ(file_name_block.stored_names[kInpData].view(), "/data/");
    answer(kInpData, "/d/ .abcdefghijk", 1);  // suffix of 11 characters: refused
    EXPECT_EQ(file_name_block.stored_extensions[kInpData].view(), ".dat");
}

TEST_F(FileNamesTest, ExtensionTableEntriesByArgument) {
    // The argument chooses the row of the extension table: -6 leads to row 4, and the category's
    // own suffix stays blank.
    command_reader.integer_arguments[1] = -6;
    answer(kPrinter, "/p/ .ps", 1);
    EXPECT_EQ(file_name_block.extension_table[4].view(), ".ps");
    EXPECT_TRUE(file_name_block.stored_extensions[kPrinter].blank());
    // This is the smallest 32-bit value, whose positive counterpart does not fit; it still has to
    // lead to a valid row, here 10.
    command_reader.integer_arguments[1] = -2147483647 - 1;  // no overflow on the absolute value
    answer(kSaveImg, "/p/ .pcx", 1);
    EXPECT_EQ(file_name_block.extension_table[10].view(), ".pcx");
}

// Plot file names: the printer's file gets ".wpr" without keeping it as the Printer suffix,
// so that the device chosen next adds none; a name typed with an extension keeps it; the
// file dialog of the printer's file looks for ".wpr" files.
TEST_F(FileNamesTest, PlotFileNamesTakeTheSuffixOfTheDeviceInForce) {
    const struct {
        bool printer;
        const char* answer;
        const char* name;
    } cases[] = {
        {true, "p", "p.wpr"}, {true, "p.hp2", "p.hp2"}, {false, "e", "e"}, {false, "e.ps", "e.ps"}, {false, "d/e.f/g", "d/e.f/g"},
    };
    pen.device_code = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        device_table.windows_printer = c.printer ? 8 : 0;
        EXPECT_EQ(answer(kPrinter, c.answer), c.name);
        EXPECT_EQ(file_name_block.stored_extension_lengths[kPrinter], 0);
    }
    device_table.windows_printer = 8;
    stand_in_parameters.quoted_text_flag = 1;
    file_name_block.requested_file_name = "*";
    // The reply is queued before DETFIL runs, because the dialog is answered while that call is
    // under way.
    headless::answer_file_dialog("/picked/p.wpr");
    DETFIL(kPrinter);
    ASSERT_EQ(headless::file_dialog_requests().size(), 1u);
    EXPECT_EQ(headless::file_dialog_requests()[0].first_filter, "*.wpr");
}

TEST_F(FileNamesTest, SplitsPaths) {
    struct Case {
        const char* path;
        const char* base;
        int32_t folder;
    };
    // The base name ends at the first dot after the last slash, so "y.tar.gz" gives "y", while the
    // dot in "/a.b/c" belongs to the folder. The folder length includes the closing slash: 5 for
    // "/a/b/".
    const Case cases[] = {{"/a/b/c.dat", "c", 5}, {"c", "c", 0}, {"/a.b/c", "c", 5}, {"/x/y.tar.gz", "y", 3},
                          {"/only/", "", 6}, {"", "", 0}};
    for (const auto& c : cases) {
        // Both start at -1, so an expected 0 proves that EXTFNC has set the value.
        int32_t base = -1, folder = -1;
        EXTFNC(c.path, base, folder);
        EXPECT_EQ(file_name_block.requested_file_name.view(), c.base) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(base, static_cast<int32_t>(std::string(c.base).size())) << c.path;
    }
}

TEST_F(FileNamesTest, WildcardOpensTheFileDialog) {
    stand_in_parameters.quoted_text_flag = 1;
    file_name_block.requested_file_name = "s*";
    headless::answer_file_dialog("/picked/structure.dat");
    DETFIL(kInpData);
    EXPECT_EQ(file_name_block.name_outcome, 0);
    EXPECT_EQ(file_name_block.requested_file_name.view(), "/picked/structure.dat");
    ASSERT_EQ(headless::file_dialog_requests().size(), 1u);
    // The filter is the typed pattern with the suffix but without the folder prefix.
    EXPECT_EQ(headless::file_dialog_requests()[0].first_filter, "s*.dat");
    EXPECT_TRUE(headless::file_dialog_requests()[0].must_exist);

    stand_in_parameters.quoted_text_flag = 1;
    file_name_block.requested_file_name = "*";
    // An empty reply stands for a cancelled dialog, which counts as no name.
    headless::answer_file_dialog("");  // cancelled
    DETFIL(kInpData);
    EXPECT_EQ(file_name_block.name_outcome, -1);
}

}  // namespace
}  // namespace gittron
