// The file viewer through the edit command: the viewer window answered by dialog scripts,
// the file it creates, finding, saving, saving under another name, and the external editor.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "platform/dialog_state.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/text_viewer.hpp"
#include "shell/file_viewer.hpp"
#include "shell/write_failures.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/support/file_size_limit.hpp"

namespace gittron {
namespace {

class FileViewerTest : public testing_support::CommandSessionFixture {
protected:
    void SetUp() override {
        CommandSessionFixture::SetUp();
        const std::string folder = folder_.string() + "/";
        for (int row : {kSystemFolder, kUserFolder, kDataFolder, kCommandFolder}) {
            directory_table.rows[row].assign(folder);
            directory_table.lengths[row] = static_cast<int32_t>(folder.size());
        }
    }
    // The text area of the viewer being shown.
    static TextArea& area() {
        Dialog* viewer = open_dialogs().front();
        for (const DialogControl& c : viewer->controls()) {
            if (c.kind == ControlKind::text_area) return *c.area;
        }
        throw std::logic_error("the viewer has no text area");
    }
    std::string file(const std::string& name) const { return testing_support::read_file(path(name)); }
    // The lines shown since the last look hold `line`.
    bool shows(const std::string& line) {
        const std::vector<std::string> shown = shown_lines();
        for (const std::string& s : shown) {
            if (s == line) return true;
        }
        ADD_FAILURE() << "not shown: " << line << "\n" << testing::PrintToString(shown);
        return false;
    }
};

TEST_F(FileViewerTest, AMissingFileIsCreatedAndStaysAfterQuit) {
    const std::string name = path("new.gtm").string();
    headless::script_dialog().run([&] { EXPECT_EQ(area().text(), " \n"); }).press("Quit");
    type_session({"E C \"" + name + "\""});
    EXPECT_EQ(file("new.gtm"), " \n");
    EXPECT_EQ(headless::pending_dialog_scripts(), 0u);
    EXPECT_EQ(file_viewer.filter_pattern.str(), folder_.string() + "/*.gtm");
}

TEST_F(FileViewerTest, FindNextAndStringNotFound) {
    write("job.gtm", "X\nROT X 10\nX\nROT Y 20\n");
    std::vector<std::size_t> found;
    auto note = [&] { found.push_back(area().selection_start()); };
    headless::script_dialog()
        .press("Find")  // the find dialog below
        .run(note)
        .press("Next")
        .run(note)
        .press("Next")  // no third ROT: "String not found"
        .run(note)
        .press("Top")
        .run([&] { EXPECT_EQ(area().position(), 0u); })
        .press("Quit");
    headless::script_dialog().expect_caption("please specify string").set_text(1, "ROT").press("OK");
    headless::script_dialog().press("OK");
    type_session({"E C \"" + path("job.gtm").string() + "\""});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], 2u);
    EXPECT_EQ(found[1], 13u);
    EXPECT_EQ(headless::pending_dialog_scripts(), 0u);
    EXPECT_EQ(shell_words.find_string.str(), "ROT") << "the find string is kept";
    EXPECT_EQ(file("job.gtm"), "X\nROT X 10\nX\nROT Y 20\n") << "Quit saves nothing";
}

TEST_F(FileViewerTest, ExSavWritesTheEditAndSavasSetsTheCategoryName) {
    write("job.gtm", "X\n");
    headless::script_dialog()
        .run([&] {
            area().move_bof();
            text_clipboard() = "ROT X 90\n";
            area().paste();
        })
        .press("Ex/Sav");
    type_session({"E C \"" + path("job.gtm").string() + "\""});
    EXPECT_EQ(file("job.gtm"), "X\nROT X 90\n");

    const std::string copy = path("copy.gtm").string();
    headless::answer_file_dialog(copy);
    headless::script_dialog().press("Savas").run([&] { EXPECT_EQ(area().path(), copy); }).press("Quit");
    type_session({"E C \"" + path("job.gtm").string() + "\""});
    EXPECT_EQ(file("copy.gtm"), "X\nROT X 90\n");
    EXPECT_EQ(file_name_block.full_names[kCommand].str(), copy);

    // Open shows another file under its name.
    write("other.gtm", "ROT Y 5\n");
    headless::answer_file_dialog(path("other.gtm").string());
    headless::script_dialog()
        .press("Open")
        .run([&] { EXPECT_EQ(area().text(), "ROT Y 5\n"); })
        .press("Quit");
    type_session({"E C \"" + path("job.gtm").string() + "\""});
    EXPECT_EQ(file_name_block.full_names[kCommand].str(), path("other.gtm").string());
    EXPECT_EQ(headless::dialog_captions().back(), path("job.gtm").string()) << "the caption when the viewer opened";
    ASSERT_FALSE(headless::file_dialog_requests().empty());
    EXPECT_EQ(headless::file_dialog_requests().back().first_filter, folder_.string() + "/*.gtm");
}

// An edit that cannot be saved (its name now names a folder) is named with the reason and
// counted as a file not written, by Ex/Sav and by Savas alike; a later save that works
// counts nothing more.
TEST_F(FileViewerTest, AnEditThatCannotBeSavedIsNamedAndCounted) {
    write("job.gtm", "X\n");
    const std::string name = path("job.gtm").string();
    headless::script_dialog()
        .run([&] {
            std::filesystem::remove(name);
            std::filesystem::create_directory(name);
        })
        .press("Ex/Sav");
    type_session({"E C \"" + name + "\""});
    EXPECT_EQ(files_not_written(), 1);
    EXPECT_TRUE(shows("Cannot write " + name + ": is a folder"));

    const std::string folder = path("sub").string();
    std::filesystem::create_directory(folder);
    write("other.gtm", "ROT Y 5\n");
    headless::answer_file_dialog(folder);
    headless::answer_file_dialog(path("copy.gtm").string());
    headless::script_dialog().press("Savas").press("Savas").press("Quit");
    type_session({"E C \"" + path("other.gtm").string() + "\""});
    EXPECT_EQ(files_not_written(), 2);
    EXPECT_TRUE(shows("Cannot write " + folder + ": is a folder"));
    EXPECT_EQ(file("copy.gtm"), "ROT Y 5\n");
}

// An edit that outgrows the room left (a limit on the size of the files written stands for
// a full disk), saved by Ex/Sav over its own file or by Savas over another: the save is named
// with the reason and counted, the file keeps its earlier content byte for byte, and nothing
// set aside is left in the folder. The same edit saved with room enough is written whole.
TEST_F(FileViewerTest, ASaveThatRunsOutOfRoomLeavesTheFileAsItWas) {
    const std::string earlier(3000, 'e');
    const std::string edit = std::string(20000, 'n') + "\n";
    const std::string name = path("job.gtm").string();
    const std::string copy = path("copy.gtm").string();
    std::optional<testing_support::FileSizeLimit> limit;
    auto full_disk = [&] {
        area().set_text(edit);
        limit.emplace(8192);
    };
    for (const char* button : {"Ex/Sav", "Savas"}) {
        SCOPED_TRACE(button);
        write("job.gtm", earlier);
        write("copy.gtm", earlier);
        const bool save_as = std::string(button) == "Savas";
        if (save_as) headless::answer_file_dialog(copy);
        headless::DialogScript& script = headless::script_dialog().run(full_disk).press(button);
        if (save_as) script.run([&] { limit.reset(); }).press("Quit");
        const int32_t not_written = files_not_written();
        type_session({"E C \"" + name + "\""});
        limit.reset();
        EXPECT_EQ(files_not_written(), not_written + 1);
        EXPECT_TRUE(shows("Cannot write " + (save_as ? copy : name) + ": file too large"));
        EXPECT_TRUE(file("job.gtm") == earlier) << "job.gtm was changed";
        EXPECT_TRUE(file("copy.gtm") == earlier) << "copy.gtm was changed";
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            EXPECT_NE(entry.path().filename().string().rfind(".job.gtm", 0), 0u) << entry.path();
            EXPECT_NE(entry.path().filename().string().rfind(".copy.gtm", 0), 0u) << entry.path();
        }
    }
    headless::script_dialog().run([&] { area().set_text(edit); }).press("Ex/Sav");
    type_session({"E C \"" + name + "\""});
    EXPECT_TRUE(file("job.gtm") == edit);
}

// A file the program is still writing (a plot file being drawn into) is shown as far as it
// is written, whether it is new or replaces one: not empty, and not the earlier content.
TEST_F(FileViewerTest, AFileStillBeingWrittenIsShownAsFarAsItIsWritten) {
    const int unit = 8;
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "replacing a file" : "a new file");
        const std::string name = path("plot.ps").string();
        if (earlier) write("plot.ps", "%!PS earlier\n");
        ASSERT_EQ(open_unit(unit, name, OpenMode::unknown, Access::sequential, Keep::old_until_complete), Io::ok);
        ASSERT_EQ(write_record(unit, "%!PS-Adobe-3.0"), Io::ok);
        ASSERT_EQ(write_record(unit, "newpath"), Io::ok);
        std::string shown;
        headless::script_dialog().run([&] { shown = area().text(); }).press("Quit");
        type_session({"E C \"" + name + "\""});
        EXPECT_EQ(shown, "%!PS-Adobe-3.0\nnewpath\n");
        close_unit(unit);
        EXPECT_EQ(file("plot.ps"), "%!PS-Adobe-3.0\nnewpath\n") << "the viewer's Quit left the file to its unit";
        std::filesystem::remove(path("plot.ps"));
    }
}

TEST_F(FileViewerTest, TheExternalEditorGetsTheNameAsOneArgument) {
    // An editor that writes its arguments, one to a line.
    const std::string editor = path("editor.sh").string();
    write("editor.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + path("args.txt").string() + "\"\n");
    ::chmod(editor.c_str(), 0755);
    shell_words.editor_flag = 1;
    shell_words.editor_command.assign(editor + " -w");
    const std::string name = path("my cell;1.dat").string();
    write("my cell;1.dat", "TITL x\n");
    type_session({"E I \"" + name + "\""});
    EXPECT_EQ(file("args.txt"), "-w\n" + name + "\n");
    EXPECT_TRUE(headless::dialog_captions().empty()) << "no viewer window";

    // Editor command and name longer than 164 columns together: the built-in viewer.
    std::filesystem::remove(path("args.txt"));
    std::string command = editor + " -w";
    command.resize(78, ' ');
    shell_words.editor_command.assign(command + "-x");
    const std::string long_name = path(std::string(100, 'a') + ".gtm").string();
    write(std::string(100, 'a') + ".gtm", "X\n");
    file_name_block.requested_file_name.assign(long_name);
    headless::script_dialog().press("Quit");
    SEDIT(0);
    EXPECT_EQ(headless::dialog_captions().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path("args.txt")));
}

TEST_F(FileViewerTest, FilterPatternKeepsTheFolderAndTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/job.gtm", "/home/u/*.gtm"}, {"job", "*"},          {"dir.d/job", "dir.d/*"},
        {"a/b.c/d.tar.gz", "a/b.c/*.gz"},     {"/x/.hidden", "/x/*.hidden"}, {"job.", "*."},
    };
    for (const auto& [name, pattern] : cases) EXPECT_EQ(filter_pattern_of(name), pattern) << name;
    const std::string deep = std::string(90, 'f') + "/job.gtm";
    EXPECT_EQ(filter_pattern_of(deep), "*.gtm") << "a folder that does not fit is left out";
}

}  // namespace
}  // namespace gittron
