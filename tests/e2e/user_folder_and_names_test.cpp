// One program at a time in a user folder: a second program started on a folder in use is
// refused before it opens anything there, and a folder left by a killed program is taken
// over by the next one. A file name holding a tab, DEL or another control character is
// refused, never taken without it. A plot file named with an extension keeps it, and each
// device adds its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_program.hpp"
#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

std::string fixture(const std::string& name) {
    return read_text_file(fs::path(GITTRON_TEST_DATA) / "structure" / "fixtures" / name);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The line of standard error that names the folder and the program that has it. The folder
// is named as the second program found it (given, or the working folder, or made absolute),
// so only its last part is compared.
bool names_folder_and_holder(const std::string& text, const fs::path& folder, pid_t holder) {
    const std::string head = "User folder in use by process " + std::to_string(holder) + ": ";
    const std::string tail = "/" + folder.filename().string() + "/";
    for (const std::string& line : split_lines(text)) {
        if (line.rfind(head, 0) == 0 && line.size() >= head.size() + tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
            return true;
        }
    }
    return false;
}

TEST(UserFolderLock, ASecondProgramIsRefusedAndAfterTheFirstWasKilledANewOneStarts) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    RunOptions first_options;
    first_options.folder = std::make_shared<TempFolder>();
    first_options.keep_input_open = true;
    first_options.files["nacl.dat"] = fixture("nacl.dat");
    first_options.files["benzene.dat"] = fixture("benzene_p1.dat");
    RunningGittron first;
    ASSERT_TRUE(first.start(first_options));
    ASSERT_TRUE(first.type_line("U I \"nacl.dat\""));
    ASSERT_TRUE(first.wait_for_output("End of  Data Processing", 60)) << first.stdout_so_far();
    const fs::path folder = first.user_folder();
    const std::string log = read_text_file(folder / "gtn99.pro");
    const std::string scratch = read_text_file(folder / "gtn99.sct");

    // The same folder named in each way a second program may find it.
    struct Second {
        const char* how;
        bool user_switch;
        std::vector<std::string> args;
        fs::path working_folder;
    };
    const std::vector<Second> seconds = {
        {"named by -u", true, {}, {}},
        {"the working folder, no -u", false, {}, folder},
        {"named by -u relative to the working folder", false, {"-u" + folder.filename().string() + "/"},
         folder.parent_path()},
    };
    for (const Second& s : seconds) {
        SCOPED_TRACE(s.how);
        RunOptions options;
        options.folder = first_options.folder;
        options.user_switch = s.user_switch;
        options.args = s.args;
        options.working_folder = s.working_folder;
        const RunResult second = run_gittron({"U I \"benzene.dat\"", "Q"}, options);
        EXPECT_EQ(second.exit_code, kExitUserFolderInUse) << second.describe();
        EXPECT_TRUE(names_folder_and_holder(second.stderr_text, folder, first.pid())) << second.describe();
        EXPECT_EQ(second.stdout_text.find("atoms +"), std::string::npos) << second.describe();
    }
    // Nothing of the refused programs reached the first one's files, and it goes on.
    EXPECT_EQ(read_text_file(folder / "gtn99.pro"), log);
    EXPECT_EQ(read_text_file(folder / "gtn99.sct"), scratch);
    ASSERT_TRUE(first.type_line("U I \"benzene.dat\""));
    EXPECT_TRUE(first.wait_for_output("     12 atoms +   8 corners", 60)) << first.stdout_so_far();

    first.send(SIGKILL);
    const RunResult killed = first.wait(60);
    EXPECT_EQ(killed.term_signal, SIGKILL) << killed.describe();

    // The lock died with its program: the next one takes the folder over, and leaves no
    // lock behind when it ends.
    RunOptions next_options;
    next_options.folder = first_options.folder;
    const RunResult next = run_gittron({"U I \"benzene.dat\"", "Q"}, next_options);
    EXPECT_EQ(next.exit_code, 0) << next.describe();
    EXPECT_TRUE(has_line(next, "     12 atoms +   8 corners")) << next.describe();
    EXPECT_FALSE(next.has_file("gtn99.lck"));
}

// User and group of the programs that stand for another user's in a test run as root.
constexpr int kOtherUser = 65534;

// A process id that has ended.
pid_t ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// A lock file left by a program that ended, which the next program may not write: another
// user's (as root, the next program runs as another user), or one made read-only (not as
// root). The next program takes the folder with a lock file of its own, so a third one is
// told which program runs there, not the one that ended; the lock file goes with it. Where
// the file left cannot be removed either (another user's in a folder with the sticky bit,
// only as root), the third is not told the ended program.
TEST(UserFolderLock, ALockFileLeftThatTheNextProgramMayNotWriteNamesNoEndedProgram) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* how;
        bool removable;
    };
    std::vector<Case> cases = {{"the file left can be removed", true}};
    if (root) cases.push_back({"the file left cannot be removed", false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RunOptions options;
        options.folder = std::make_shared<TempFolder>();
        options.keep_input_open = true;
        const fs::path folder = options.folder->path();
        const pid_t ended = ended_process();
        write_text_file(folder / "gtn99.lck", std::to_string(ended) + "\n");
        fs::copy_file(source_data_folder() / "gtn99.ini", folder / "gtn99.ini");
        if (root) {
            options.user = kOtherUser;
            fs::permissions(folder, fs::perms::all | (c.removable ? fs::perms::none : fs::perms::sticky_bit));
        } else {
            fs::permissions(folder / "gtn99.lck", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        RunningGittron second;
        ASSERT_TRUE(second.start(options));
        ASSERT_TRUE(second.type_line("# the second program runs"));
        ASSERT_TRUE(second.wait_for_output("the second program runs", 60)) << second.stdout_so_far();

        RunOptions third_options;
        third_options.folder = options.folder;
        const RunResult third = run_gittron({"Q"}, third_options);
        EXPECT_EQ(third.exit_code, kExitUserFolderInUse) << third.describe();
        EXPECT_EQ(third.stderr_text.find("process " + std::to_string(ended)), std::string::npos) << third.describe();
        if (c.removable) {
            EXPECT_TRUE(names_folder_and_holder(third.stderr_text, folder, second.pid())) << third.describe();
        } else {
            EXPECT_TRUE(contains(third.stderr_text, "User folder in use by another program: ")) << third.describe();
        }
        ASSERT_TRUE(second.type_line("Q"));
        EXPECT_EQ(second.wait(60).exit_code, 0);
        EXPECT_EQ(fs::exists(folder / "gtn99.lck"), !c.removable);
    }
}

// A user folder where the lock file cannot be made (one the program may not write: as root
// it runs as another user in a folder of root's, otherwise the folder is made read-only):
// the program names the folder and the reason, and ends with status 1.
TEST(UserFolderLock, AFolderWhereTheLockFileCannotBeMadeIsNamedWithTheReason) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    RunOptions options;
    options.folder = std::make_shared<TempFolder>();
    const fs::path folder = options.folder->path();
    fs::copy_file(source_data_folder() / "gtn99.ini", folder / "gtn99.ini");
    const auto read_and_enter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder, read_and_enter);
    if (::geteuid() == 0) options.user = kOtherUser;
    const RunResult run = run_gittron({"Q"}, options);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(run.exit_code, kExitFailed) << run.describe();
    const std::vector<std::string> said = split_lines(run.stderr_text);
    for (const std::string& line : {std::string("System file gtn99.lck cannot be created !!"),
                                    "Lock file cannot be made, not allowed: " + folder.string() + "/"}) {
        EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line << "\n" << run.describe();
    }
    EXPECT_FALSE(fs::exists(folder / "gtn99.pro"));
}

// A folder too long to share a line with the head of the message is named on a line of its
// own, whole.
TEST(UserFolderLock, ALongFolderIsNamedOnALineOfItsOwn) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    auto base = std::make_shared<TempFolder>();
    const std::string base_text = base->path().string();
    if (base_text.size() + 2 + 45 > 76) GTEST_SKIP() << "the temporary folder leaves no room for a long folder in it";
    const fs::path folder = base->path() / std::string(76 - base_text.size() - 2, 'f');
    fs::create_directories(folder);
    fs::copy_file(source_data_folder() / "gtn99.ini", folder / "gtn99.ini");
    RunOptions options;
    options.folder = base;
    options.user_switch = false;
    options.copy_startup_file = false;
    options.args = {"-u" + folder.string() + "/"};
    RunOptions first_options = options;
    first_options.keep_input_open = true;
    RunningGittron first;
    ASSERT_TRUE(first.start(first_options));
    ASSERT_TRUE(first.type_line("# the first program runs"));
    ASSERT_TRUE(first.wait_for_output("# the first program runs", 60)) << first.stdout_so_far();

    const RunResult second = run_gittron({"Q"}, options);
    EXPECT_EQ(second.exit_code, kExitUserFolderInUse) << second.describe();
    const std::vector<std::string> lines = split_lines(second.stderr_text);
    const auto head = std::find(lines.begin(), lines.end(), "User folder in use by process " + std::to_string(first.pid()) + ":");
    ASSERT_NE(head, lines.end()) << second.describe();
    ASSERT_NE(head + 1, lines.end()) << second.describe();
    EXPECT_EQ(*(head + 1), folder.string() + "/");
    EXPECT_EQ(first.wait(60).exit_code, 0);
}

// A tab or DEL in a file name, typed in quotes, typed at the prompt or replayed from a
// command file, for a file read or written: the name is refused with its message, and
// neither the name without the character nor the name with it is read or made. Outside
// quotes a tab parts words as a blank does.
TEST(FileNameCharacters, ANameHoldingATabIsRefused) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    struct Case {
        const char* how;
        std::vector<std::string> lines;
    };
    for (const std::string c : {"\t", "\x7f"}) {
        SCOPED_TRACE(c == "\t" ? "tab" : "DEL");
        const std::string name = "tab" + c + "x";
        const std::vector<Case> cases = {
            {"read, in quotes", {"U I \"" + name + ".dat\""}},
            {"read, typed at the prompt", {"U I", name + ".dat"}},
            {"read, from a command file", {"U C \"tab.gtm\""}},
            {"written, in quotes", {"U E 0 \"" + name + ".gtm\""}},
            {"data set written, in quotes", {"U I \"nacl.dat\"", "U O 0 \"" + name + ".gtm\""}},
            {"data set written, from a command file", {"U I \"nacl.dat\"", "U C \"out.gtm\""}},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.how);
            RunOptions options;
            options.files["tabx.dat"] = fixture("nacl.dat");
            options.files["nacl.dat"] = fixture("nacl.dat");
            options.files["tab.gtm"] = "U I \"" + name + ".dat\"\n";
            options.files["out.gtm"] = "U O 0 \"" + name + ".gtm\"\n";
            std::vector<std::string> lines = k.lines;
            lines.push_back("Q");
            const RunResult run = run_gittron(lines, options);
            EXPECT_EQ(run.exit_code, 0) << run.describe();
            EXPECT_EQ(count_of(run.stdout_text, "Tab or control character in a name: not taken !!"), 1u) << run.describe();
            const bool read_first = k.lines.front() == "U I \"nacl.dat\"";
            EXPECT_EQ(count_of(run.stdout_text, "atoms +"), read_first ? 1u : 0u) << "tabx.dat was read\n" << run.describe();
            EXPECT_FALSE(run.has_file("tabx.gtm"));
            EXPECT_FALSE(run.has_file(name + ".gtm"));
        }
    }

    RunOptions options;
    options.files["benzene.dat"] = fixture("benzene_p1.dat");
    const RunResult run = run_gittron({"U\tI \"benzene.dat\"", "Q"}, options);
    EXPECT_TRUE(has_line(run, "     12 atoms +   8 corners")) << run.describe();
}

// Plot file names after the printer (device 8, whose files end in ".wpr") was chosen: a name
// typed with an extension keeps it, and a name without one gets the extension of the device
// it is for, none for the devices that have none.
TEST(FileNameCharacters, APlotFileNameKeepsItsExtensionAfterThePrinter) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const struct {
        std::vector<std::string> lines;
        const char* file;
        const char* begins;
    } cases[] = {
        {{"G D 8", "G D 1", "G D 6 \"e.ps\""}, "e.ps", "%!PS"},
        {{"G D 8", "G D 1", "G D 3 \"h.hpg\""}, "h.hpg", "\x1b.("},
        {{"G D 8", "G D 1", "G D 6 \"e\""}, "e", "%!PS"},
        {{"G D 8 \"p\""}, "p.wpr", ""},
        {{"G D 8 \"p.hp2\""}, "p.hp2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> lines = c.lines;
        lines.push_back("Q");
        const RunResult run = run_gittron(lines);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_NE(run.stdout_text.find(std::string("Printer file: ") + c.file + "\n"), std::string::npos) << run.describe();
        EXPECT_TRUE(run.has_file(c.file));
        EXPECT_EQ(run.file(c.file).rfind(c.begins, 0), 0u);
        EXPECT_FALSE(run.has_file(std::string(c.file) + ".wpr"));
    }
}

// The prefix and extension of a foreign structure file come from the row of the format table
// that its format names: "U X n" reads with code 10 (n + 1), whose row is the code's tens
// digit less one (at least 1; 4 shares row 3), and "U X -n" sets row n, as "U I -10-n"
// does. Each name is shown as it was completed; the quartz file is found and read.
TEST(FileNameCharacters, AForeignFileTakesThePrefixAndExtensionOfItsFormat) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const std::vector<std::string> rows = {"U X -1 \"r1/ .res\"", "U I -13 \"r3/ .ics\"", "U X -6 \"r6/ .cif\""};
    const struct {
        const char* read;
        const char* shown;
    } cases[] = {
        {"U X 6 \"SiO2-Quartz-alpha\"", "r6/SiO2-Quartz-alpha.cif"},
        {"U I 70 \"q\"", "r6/q.cif"},
        {"U X 0 \"q\"", "r1/q.res"},
        {"U X 1 \"q\"", "r1/q.res"},
        {"U X 3 \"q\"", "r3/q.ics"},
        {"U X 4 \"q\"", "r3/q.ics"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        RunOptions options;
        options.files["r6/SiO2-Quartz-alpha.cif"] = read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif");
        std::vector<std::string> lines = rows;
        lines.push_back(c.read);
        const RunResult run = run_gittron(lines, options);  // the end of the input cancels a prompt
        EXPECT_NE(run.stdout_text.find(std::string("\n") + c.shown + "\n"), std::string::npos) << run.describe();
        if (std::string(c.shown).ends_with("Quartz-alpha.cif")) {
            EXPECT_TRUE(has_line(run, "     12 atoms +   8 corners")) << run.describe();
        }
    }
}

}  // namespace
}  // namespace gittron::e2e
