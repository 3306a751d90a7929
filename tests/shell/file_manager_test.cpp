// The file manager: standard files, fixed system files, category files and the end of
// a recorded Echo file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

// Calls MACH with service numbers and checks the result in the status word, in the units left open
// and in the files on disk. Each test has its own system and user folder below one temporary
// folder, and MACH finds them through directory_table. Names of category files travel through
// shared blocks: open_named sets the quoted-text flag and the requested name, then calls MACH.
// SetUp resets the blocks before it enters the folders, and TearDown closes the units before it
// deletes the files under them.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        headless::reset();
        close_all_units();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("gtn-files-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "sys");
        fs::create_directories(root_ / "user");
        folder(kSystemFolder, (root_ / "sys").string() + "/");
        folder(kUserFolder, (root_ / "user").string() + "/");
        // Not typed: no repeated asking, no overwrite question.
        control_block.command_input_unit = control_block.next_replay_unit;
    }
    void TearDown() override {
        close_all_units();
        fs::remove_all(root_);
    }
    // Text and length are separate fields of the table and have to be set together. The path ends
    // in a slash because file names are appended to it directly.
    static void folder(int row, const std::string& path) {
        directory_table.rows[row] = path;
        directory_table.lengths[row] = static_cast<int32_t>(path.size());
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next MACH call.
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Opens a category file with the name given as if in quotes.
    void open_named(int n, const fs::path& path) {
        stand_in_parameters.quoted_text_flag = 1;
        // The leading blank marks a complete path, so no prefix or suffix of the category is
        // added.
        file_name_block.requested_file_name = " " + path.string();
        MACH(n);
    }
    fs::path root_;
};

TEST_F(FileManagerTest, StandardFilesNeedTheStartUpFile) {
    MACH(1);
    EXPECT_EQ(status_word(), 1);
    bool shown = false;
    // The message may stand in any row of the buffer, so all are searched; rows count from 1.
    for (int row = 1; row <= kLineBufferRows; ++row) {
        shown = shown || text_lines.line_buffer[row].view() == " Missing system file gtn99.ini !!";
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(unit_is_open(18));

    // The same call succeeds once the start-up file exists, which shows that the earlier failure
    // left nothing behind that blocks a retry.
    write(root_ / "user" / "gtn99.ini", "Y R\n");
    MACH(1);
    EXPECT_EQ(status_word(), 0);
    for (int unit : {25, 18, 14, 23}) EXPECT_TRUE(unit_is_open(unit)) << unit;
    EXPECT_TRUE(fs::exists(root_ / "user" / "gtn99.pro"));
}

TEST_F(FileManagerTest, MissingSystemFileRefusesOnlyTheCommand) {
    MACH(3);
    EXPECT_EQ(status_word(), 1);
    EXPECT_FALSE(unit_is_open(13));
    // The failure of MACH(3) must not stick: a later call for another file that exists sets the
    // status back to 0.
    write(root_ / "sys" / "gtn99.spg", "P 1\n");
    MACH(6);
    EXPECT_EQ(status_word(), 0);
    EXPECT_TRUE(unit_is_open(15));
}

TEST_F(FileManagerTest, BeginFilesAreReadOnlyAndMissingOnesAreEmpty) {
    // Selector 5 stands for gtn99.hp2 on unit 16. Without the file the status is still 0 and the
    // unit stays closed, so a caller has to look at the unit as well.
    shell_words.file_part_selector = 5;
    MACH(4);
    EXPECT_EQ(status_word(), 0);
    EXPECT_FALSE(unit_is_open(16));
    EXPECT_FALSE(fs::exists(root_ / "sys" / "gtn99.hp2"));  // nothing created in the system folder
    write(root_ / "sys" / "gtn99.hp2", "IN;\n");
    MACH(4);
    EXPECT_EQ(status_word(), 0);
    std::string line;
    ASSERT_EQ(read_record(16, line), Io::ok);
    EXPECT_EQ(line, "IN;");
    // Unlike a missing file for selector 5, selector 9 gives status 1.
    shell_words.file_part_selector = 9;
    MACH(4);
    EXPECT_EQ(status_word(), 1);
}

TEST_F(FileManagerTest, MenuFileZeroComesFromTheUserFolder) {
    write(root_ / "user" / "gtn99.mn0", "menu\n");
    shell_words.file_part_selector = 0;
    MACH(5);
    EXPECT_EQ(status_word(), 0);
    EXPECT_EQ(unit_path(19), (root_ / "user" / "gtn99.mn0").string());
    // The user folder still holds a gtn99.mn0 here, so status 1 proves that it is not used in
    // place of the system one.
    shell_words.file_part_selector = 7;  // any other selector: gtn99.mn0 of the system folder
    MACH(5);
    EXPECT_EQ(status_word(), 1);
}

TEST_F(FileManagerTest, CategoryFilesOpenOrReportMissing) {
    MACH(10);
    MACH(20);
    EXPECT_EQ(status_word(), 0);

    // The plain number 11 needs an existing file; a missing one gives status 1 and creates no open
    // unit.
    open_named(11, root_ / "user" / "missing.dat");
    EXPECT_EQ(status_word(), 1);
    EXPECT_FALSE(unit_is_open(11));

    open_named(-11, root_ / "user" / "new.dat");  // the variant opens UNKNOWN
    EXPECT_EQ(status_word(), 0);
    EXPECT_TRUE(unit_is_open(11));

    open_named(13, root_ / "user" / "out.dat");  // opening unit 10 closes unit 11
    EXPECT_EQ(status_word(), 0);
    EXPECT_TRUE(unit_is_open(10));
    EXPECT_FALSE(unit_is_open(11));
}

// The unit starts empty; the old file keeps its name until the new one is complete.
TEST_F(FileManagerTest, SaveImageFileIsErasedAndOpenedForDirectAccess) {
    write(root_ / "user" / "pic.gtr", std::string(3000, 'x'));
    open_named(17, root_ / "user" / "pic.gtr");
    EXPECT_EQ(status_word(), 0);
    EXPECT_TRUE(unit_is_open(12));
    std::array<std::uint8_t, 1024> record{};
    // Record 1 cannot be read although the old file still has 3000 bytes on disk: the unit does
    // not see the old contents.
    EXPECT_EQ(read_direct(12, 1, record), Io::error);
    EXPECT_EQ(fs::file_size(root_ / "user" / "pic.gtr"), 3000u);
    close_unit(12);
    // Closing puts the new contents under the name. Nothing was written, so the size falls from
    // 3000 to 0.
    EXPECT_EQ(fs::file_size(root_ / "user" / "pic.gtr"), 0u);
}

TEST_F(FileManagerTest, ReplayErrorSkipsOpensWithFailure) {
    write(root_ / "user" / "x.gtm", "Y R\n");
    command_reader.replay_error_state = 1;
    // The file exists, so the refusal comes from replay_error_state alone.
    open_named(14, root_ / "user" / "x.gtm");
    EXPECT_EQ(status_word(), 1);  // callers must skip their work
    EXPECT_FALSE(unit_is_open(25));
    write(root_ / "user" / "in.dat", "TITL\n");
    open_named(11, root_ / "user" / "in.dat");
    EXPECT_EQ(status_word(), 0);  // the data-set units still open
    EXPECT_TRUE(unit_is_open(11));
}

TEST_F(FileManagerTest, NoNameGivesMinusOne) {
    stand_in_parameters.quoted_text_flag = 1;
    // There is no leading blank, so the lone "n" counts as the answer for no name. Status -1 keeps
    // this apart from 1, a file that could not be opened.
    file_name_block.requested_file_name = "n";
    MACH(11);
    EXPECT_EQ(status_word(), -1);
}

// The recording ends with the return line; the command that ended it is dropped before it.
TEST_F(FileManagerTest, EchoFileLosesOnlyTheEndingCommand) {
    const fs::path echo = root_ / "user" / "rec.gtm";
    struct Case {
        const char* last;
        bool dropped;
    };
    // The argument decides as well as the letters: "U E 1" is dropped, "U E -1" stays in the
    // recording.
    for (const Case& c : {Case{"Q", true}, Case{"R X 30", false}, Case{"U E 1", true}, Case{"U E -1", false}}) {
        const char* last = c.last;
        ASSERT_EQ(open_unit(22, echo.string(), OpenMode::unknown), Io::ok);
        write_record(22, "# A GITTRON 99 echo file;");
        write_record(22, "U C \"$reset 1\"");
        write_record(22, last);
        // MACH(2) is to end a recording, so the flag is raised first; afterwards it must be 0 and
        // unit 22 closed.
        control_block.recording_flag = 1;
        MACH(2);
        EXPECT_EQ(control_block.recording_flag, 0);
        EXPECT_FALSE(unit_is_open(22));
        std::ifstream in(echo);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // At least two lines are needed before size() - 2 is used as an index below.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), "Y R") << last;
        // With "Q" the file ends in the $reset line and "Y R"; with "R X 30" it ends in "R X 30"
        // and "Y R".
        EXPECT_EQ(lines[lines.size() - 2], c.dropped ? std::string("U C \"$reset 1\"") : std::string(last)) << last;
    }
}

}  // namespace
}  // namespace gittron
