// The window settings file gtn99win.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "platform/runtime_units.hpp"
#include "shell/window_settings.hpp"

namespace gittron {
namespace {

// Points the user folder at a temporary folder of this process, so that WININI reads the settings
// file a test wrote there. Without a call to write() the file does not exist.
class WindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        folder_ = std::filesystem::temp_directory_path() / ("gtn-wininit-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        directory_table.rows[kUserFolder] = folder_.string() + "/";
        // The length of a folder row is kept apart from its text, so both must be set together.
        directory_table.lengths[kUserFolder] = directory_table.rows[kUserFolder].length();
    }
    void TearDown() override {
        // Units are closed before the folder they may have files in is removed.
        close_all_units();
        std::filesystem::remove_all(folder_);
    }
    void write(const std::string& text) {
        // Binary mode keeps the bytes as given, which the garbage test relies on.
        std::ofstream(folder_ / "gtn99win.ini", std::ios::binary) << text;
    }
    // A value line: 8 columns of label, the value in columns 9-16.
    static std::string value(const char* label, const char* number) {
        std::string line(label);
        line.resize(8, ' ');
        // The number is set flush right, so "800" gets five blanks before it. It may have at most
        // 8 characters: a longer one would make 8 - n.size() wrap round to a huge count.
        std::string n(number);
        return line + std::string(8 - n.size(), ' ') + n + "\n";
    }
    std::filesystem::path folder_;
};

TEST_F(WindowSettingsTest, MissingFileOrOnlyCommentsChangeNothing) {
    WININI();
    EXPECT_EQ(shell_words.start_width, 0);
    write("# comment\n# another\n");
    WININI();
    EXPECT_EQ(shell_words.start_width, 0);
    EXPECT_EQ(shell_words.window_mode, 3);
    EXPECT_EQ(shell_words.sleeper_state, -1);
    EXPECT_FALSE(unit_is_open(control_block.next_replay_unit));
}

TEST_F(WindowSettingsTest, AllValuesAndTheEditorLine) {
    // The order of the lines decides what a value means; the other tests use different labels for
    // the same five values. The line after the fifth value is the editor command.
    write("# settings\n" + value("width", "800") + value("height", "600") + value("mode", "1") + value("res", "7") +
          value("sleep", "5") + "gedit --new-window\n" + value("extra", "3"));
    WININI();
    EXPECT_EQ(shell_words.start_width, 800);
    EXPECT_EQ(shell_words.start_height, 600);
    // The file's mode 1 becomes window mode 4, and 0 becomes 3. The sleep value is multiplied by
    // 1000, so 5 gives 5000.
    EXPECT_EQ(shell_words.window_mode, 4);
    EXPECT_EQ(shell_words.sleeper_time, 5000);
    EXPECT_EQ(shell_words.idle_limit, 5000);
    EXPECT_EQ(shell_words.sleeper_state, 0);
    EXPECT_EQ(shell_words.editor_flag, 1);
    EXPECT_EQ(shell_words.editor_command.view(), "gedit --new-window");
    EXPECT_FALSE(unit_is_open(control_block.next_replay_unit));
}

TEST_F(WindowSettingsTest, SmallValuesMeanAutomaticAndSleeperCodes) {
    // A width set beforehand shows that a small value in the file really puts it back to 0.
    shell_words.start_width = 500;
    write(value("w", "99") + value("h", "66") + value("m", "0") + value("r", "0") + value("s", "-1") + "# no editor\n");
    WININI();
    EXPECT_EQ(shell_words.start_width, 0);
    EXPECT_EQ(shell_words.start_height, 0);
    EXPECT_EQ(shell_words.window_mode, 3);
    EXPECT_EQ(shell_words.sleeper_state, -2);
    EXPECT_EQ(shell_words.sleeper_time, -1001);
    EXPECT_EQ(shell_words.editor_flag, 0);

    SetUp();
    write(value("w", "0") + value("h", "0") + value("m", "0") + value("r", "0") + value("s", "0"));
    WININI();
    EXPECT_EQ(shell_words.sleeper_time, 0);
    EXPECT_EQ(shell_words.sleeper_state, -1);
}

TEST_F(WindowSettingsTest, GarbageStopsReadingWithoutHarm) {
    std::string garbage;
    // 37 is odd, so each 256 steps run through all byte values once, line ends and null bytes
    // included.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
    write(garbage);
    WININI();
    write(value("w", "1e30") + value("h", "600"));
    WININI();
    EXPECT_EQ(shell_words.start_height, 0);  // reading stopped at the bad first value
    write(value("w", "800") + value("h", "6x0") + value("m", "1"));
    WININI();
    // The width read before the bad height is kept, while the mode line after it is no longer
    // reached.
    EXPECT_EQ(shell_words.start_width, 800);
    EXPECT_EQ(shell_words.window_mode, 3);
    // The largest value that fills the 8 columns; times 1000 it would pass the int32_t range.
    write(value("w", "1") + value("h", "1") + value("m", "0") + value("r", "0") + value("s", "99999999"));
    WININI();
    EXPECT_GT(shell_words.sleeper_time, 0);  // large but no overflow
    EXPECT_FALSE(unit_is_open(control_block.next_replay_unit));
}

}  // namespace
}  // namespace gittron
