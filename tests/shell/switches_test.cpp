// Command-line switches and the directory table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "platform/system_services.hpp"
#include "shell/switches.hpp"

namespace gittron {
namespace {

// Each test starts from cleared blocks and a 1280 by 1024 screen, the limits that the size
// switches are clamped to. Tests that parse several command lines call SetUp() again between them,
// so that no result is left over from the line before.
class SwitchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        shell_words.screen_width = 1280;
        shell_words.screen_depth = 1024;
    }
    // Takes the words by value because argv needs writable strings. The pointers in argv point
    // into words, so ARGCHK has to run before this function returns. "gittron" stands in as
    // argv[0], and the count passed on leaves out the closing null pointer.
    void run(std::vector<std::string> words) {
        words.insert(words.begin(), "gittron");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        set_command_line(static_cast<int>(words.size()), argv.data());
        ARGCHK();
    }
    std::string row(int r) { return std::string(directory_table.folder(r)); }
};

TEST_F(SwitchesTest, NoWordsGiveTheDataFolderAndTheCurrentFolder) {
    run({});
    EXPECT_EQ(status_word(), 0);
    EXPECT_EQ(row(kSystemFolder), std::string(GITTRON_SOURCE_DATA) + "/");
    // An empty user folder stands for the current folder, which is why the two folders derived
    // from it start with "./".
    EXPECT_EQ(directory_table.lengths[kUserFolder], 0);
    EXPECT_EQ(row(kDataFolder), "./dat/");
    EXPECT_EQ(row(kCommandFolder), "./gtm/");
    EXPECT_EQ(directory_table.lengths[kDataFolder], 6);
}

TEST_F(SwitchesTest, UserFolderStarCopiesTheSystemFolder) {
    run({"-s:/opt/gittron/", "-u*"});
    EXPECT_EQ(row(kSystemFolder), "/opt/gittron/");
    EXPECT_EQ(row(kUserFolder), "/opt/gittron/");
    EXPECT_EQ(row(kDataFolder), "/opt/gittron/dat/");
    EXPECT_EQ(row(kCommandFolder), "/opt/gittron/gtm/");
    // 13 characters of "/opt/gittron/" and 4 of "gtm/" make 17.
    EXPECT_EQ(directory_table.lengths[kCommandFolder], 17);
}

TEST_F(SwitchesTest, SwitchLettersInEitherCaseAndWithSlash) {
    // Only the first character marks a switch, and the colon after the letter is optional:
    // "/U/home/me/" gives the value "/home/me/".
    run({"/U/home/me/", "-W640", "/h:480"});
    EXPECT_EQ(row(kUserFolder), "/home/me/");
    EXPECT_EQ(shell_words.start_width, 640);
    EXPECT_EQ(shell_words.start_height, 480);
}

TEST_F(SwitchesTest, KeyPresetCountsOnlyAsTheLastWord) {
    run({"-v", "-w800"});
    EXPECT_EQ(shell_words.key_code, 0);
    SetUp();
    run({"-w800", "-v"});
    EXPECT_EQ(shell_words.key_code, 1);
}

struct SizeCase {
    const char* word;
    int32_t width;
    int32_t mode;
};

TEST_F(SwitchesTest, WidthSwitchDigitsMarksAndLimits) {
    // One star gives mode 1, one exclamation mark gives mode 2, and both together give 0; a width
    // without marks leaves mode 3. Blanks between digits are dropped, so "-w 8 0 0" is 800.
    const SizeCase cases[] = {
        {"-w1024*", 1024, 1},
        {"-w1024!", 1024, 2},
        {"-w1024*!", 1024, 0},
        {"-w 8 0 0", 800, 3},
        {"-w99999999999999999999", 1280, 3},  // clamped to the screen, no overflow
        {"-w12a4", 0, 3},                     // not digits: ignored
        {"-w-5", 0, 3},
        {"-w", 0, 3},
    };
    for (const auto& c : cases) {
        // Without a fresh start, the 1280 of the clamped case could pass for the result of the
        // ignored words after it, which must show 0.
        SetUp();
        run({c.word});
        EXPECT_EQ(shell_words.start_width, c.width) << c.word;
        EXPECT_EQ(shell_words.window_mode, c.mode) << c.word;
    }
    SetUp();
    run({"-h77777777777777"});
    EXPECT_EQ(shell_words.start_height, 1024);
}

TEST_F(SwitchesTest, UserFolderThatDoesNotFitIsRefused) {
    const std::string fits = "/" + std::string(74, 'a') + "/";       // 76 characters
    const std::string too_long = "/" + std::string(75, 'a') + "/";   // 77 characters
    // The row holds 80 characters: 76 and the 4 of "dat/" fill it exactly, while 77 would need 81
    // and sets the status word to 1.
    run({"-u" + fits});
    EXPECT_EQ(status_word(), 0);
    EXPECT_EQ(row(kDataFolder), fits + "dat/");
    EXPECT_EQ(directory_table.lengths[kDataFolder], 80);
    SetUp();
    run({"-u" + too_long});
    EXPECT_EQ(status_word(), 1);
    SetUp();
    run({"-u" + std::string(90, 'b') + "/"});  // longer than a command-line word
    EXPECT_EQ(status_word(), 1);
}

// The program works in the user folder. Relative folders given on the command line are
// made absolute first, so that the system folder and the user folder's own files are still
// found from there; a missing user folder leaves everything as it was.
TEST_F(SwitchesTest, TheUserFolderBecomesTheWorkingFolderWithItsFoldersAbsolute) {
    namespace fs = std::filesystem;
    const fs::path started = fs::current_path();
    const fs::path base = fs::temp_directory_path() / ("gittron_user_" + std::to_string(::getpid()));
    fs::create_directories(base / "user");
    fs::create_directories(base / "system");
    // The temporary folder may be reached through a symbolic link, while the working folder is
    // reported with links resolved, so the expected paths are built from the canonical form.
    const std::string canonical_base = fs::canonical(base).string();
    fs::current_path(base);
    run({"-ssystem/", "-uuser/"});
    enter_user_folder();
    const fs::path now = fs::current_path();
    // The old working folder comes back before the temporary one is deleted; the second half also
    // compares against it.
    fs::current_path(started);
    fs::remove_all(base);
    EXPECT_EQ(status_word(), 0);
    EXPECT_EQ(now.string(), canonical_base + "/user");
    EXPECT_EQ(row(kSystemFolder), canonical_base + "/system/");
    EXPECT_EQ(row(kUserFolder), canonical_base + "/user/");
    EXPECT_EQ(row(kDataFolder), canonical_base + "/user/dat/");

    SetUp();
    run({"-u/no/such/folder/"});
    enter_user_folder();
    EXPECT_EQ(fs::current_path(), started);
    EXPECT_EQ(row(kUserFolder), "/no/such/folder/");
}

TEST(SizeSwitch, ParsesDigitsOnly) {
    EXPECT_EQ(parse_size_switch("640", 1280).value, 640);
    EXPECT_FALSE(parse_size_switch("6x", 1280).valid);
    // 2147483648 is one more than an int32_t can hold and must still end at the limit.
    EXPECT_EQ(parse_size_switch("2147483648", 1280).value, 1280);
    const SizeSwitch marks = parse_size_switch("900**!", 1280);
    EXPECT_EQ(marks.stars, 2);
    EXPECT_EQ(marks.bangs, 1);
}

}  // namespace
}  // namespace gittron
