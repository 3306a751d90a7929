// Whole-program runs whose files cannot be written: a device that takes nothing (/dev/full),
// a file that cannot grow (a size limit, as on a full disk), a full 200 kB tmpfs where this
// test may mount one, a missing or read-only folder and a read-only file. The run must name
// the file with the reason, report the picture or the recording as failed, leave no
// zero-filled gaps, keep a file it would have replaced as it was, leave nothing under the
// name of a new file it could not finish, and end with status 2.
// A run stopped by SIGTERM or SIGINT finishes or keeps its files and ends by the signal.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

constexpr int kExitFilesNotWritten = 2;

std::string quartz() { return read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A 200 kB tmpfs in a mount namespace of this test process (the program, started from here,
// sees it too). Empty path when mounting is not allowed here.
class SmallTmpfs {
public:
    SmallTmpfs() {
        if (::unshare(CLONE_NEWNS) != 0) return;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=200k") != 0) return;
        mounted_ = true;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    fs::path path() const { return mounted_ ? folder_.path() : fs::path(); }
    // Fills the file system up to the last byte.
    void fill() const {
        std::ofstream out(folder_.path() / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 100 && out; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // Fills the file system up to `bytes` left free.
    void leave_free(std::uintmax_t bytes) const {
        struct statvfs st {};
        ASSERT_EQ(::statvfs(folder_.path().c_str(), &st), 0);
        const std::uintmax_t free = static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
        std::ofstream out(folder_.path() / "filler", std::ios::binary);
        const std::string block(1024, 'f');
        for (std::uintmax_t done = 0; done + bytes < free && out; done += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }

private:
    TempFolder folder_;
    bool mounted_ = false;
};

class WriteFailures : public ::testing::Test {
protected:
    void SetUp() override {
        GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    }

    // Draws the shaded quartz picture into `target` and checks what the run says.
    void expect_failed_picture(const std::string& target, RunOptions options) {
        SCOPED_TRACE(target);
        options.files["q.cif"] = quartz();
        const RunResult run = run_gittron({"U X 6 \"q.cif\"", "G D 6 \"" + target + "\"", "G S", "X", "Q"}, options);
        EXPECT_EQ(run.exit_code, kExitFilesNotWritten) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text, "Write ERROR on file " + target)) << run.describe();
        // The picture says it failed (the start-up replay may have said "Complete" before).
        const std::size_t picture = run.stdout_text.find(">>> X\n");
        ASSERT_NE(picture, std::string::npos) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text.substr(picture), "Failed  :")) << run.describe();
        EXPECT_FALSE(contains(run.stdout_text.substr(picture), "Complete")) << run.describe();
        EXPECT_TRUE(contains(run.stderr_text, "could not write " + target)) << run.stderr_text;
        if (target.rfind("/dev/", 0) == 0) return;
        expect_nothing_under(target);
    }

    // No file of that name, nor a hidden one beside it, is left.
    static void expect_nothing_under(const std::string& target) {
        EXPECT_FALSE(fs::exists(target)) << read_text_file(target).substr(0, 200);
        const std::string hidden = "." + fs::path(target).filename().string();
        for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path())) {
            EXPECT_NE(entry.path().filename().string().rfind(hidden, 0), 0u) << entry.path();
        }
    }

    // Records an Echo file into `target` and checks that the recording is reported stopped.
    void expect_failed_recording(const std::string& target, std::vector<std::string> answers) {
        SCOPED_TRACE(target);
        std::vector<std::string> lines = {"U E 0 \"" + target + "\""};
        lines.insert(lines.end(), answers.begin(), answers.end());
        lines.insert(lines.end(), {"G S", "ROT Y 10", "Q"});
        const RunResult run = run_gittron(lines);
        EXPECT_EQ(run.exit_code, kExitFilesNotWritten) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text, "Write ERROR on file " + target)) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text, "Echo recording stopped !!")) << run.describe();
        EXPECT_TRUE(contains(run.stderr_text, "could not write " + target)) << run.stderr_text;
        if (target.rfind("/dev/", 0) == 0) return;
        expect_nothing_under(target);
    }
};

TEST_F(WriteFailures, PictureFileOnAFullDeviceOrBeyondTheFileSizeLimit) {
    expect_failed_picture("/dev/full", {});
    // The picture is about 250 kB: a limit of 100 kB stops it in the middle.
    TempFolder out;
    RunOptions limited;
    limited.file_size_limit = 100 * 1024;
    expect_failed_picture((out.path() / "pic.ps").string(), limited);
}

TEST_F(WriteFailures, EchoRecordingOnAFullDevice) {
    // /dev/full exists: the overwrite question is answered first.
    expect_failed_recording("/dev/full", {"y"});
}

TEST_F(WriteFailures, PictureAndRecordingOnASmallTmpfs) {
    const SmallTmpfs tmpfs;
    if (tmpfs.path().empty()) GTEST_SKIP() << "no tmpfs can be mounted here (needs CAP_SYS_ADMIN)";
    expect_failed_picture((tmpfs.path() / "pic.ps").string(), {});
    std::error_code ec;
    fs::remove(tmpfs.path() / "pic.ps", ec);
    tmpfs.fill();
    expect_failed_recording((tmpfs.path() / "rec.gtm").string(), {});
}

// A text of about 40 kB that no writer of the program produces.
std::string earlier_file() {
    std::string text;
    for (int k = 1; text.size() < 40 * 1024; ++k) text += "an earlier file, line " + std::to_string(k) + "\n";
    return text;
}

// A rock-salt box whose output data set (30 to 55 kB) is larger than what is left free.
const char* kSaltBox = "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBOX 0 4 0 4 0 4\nEND\n";

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every writer, over an earlier file of the same name on a disk with less room left than it
// needs: the earlier file is the same afterwards, byte for byte, the run names the file with
// the reason and ends with status 2, and nothing set aside is left on the disk. The disk is a
// 200 kB tmpfs where this test may mount one, else a limit on the size of the files the
// program writes stands for it.
TEST_F(WriteFailures, EveryWriterKeepsTheFileItReplacesOnAFullDisk) {
    const SmallTmpfs tmpfs;
    const TempFolder elsewhere;
    const bool on_tmpfs = !tmpfs.path().empty();
    const fs::path folder = on_tmpfs ? tmpfs.path() : elsewhere.path();
    const std::string reason = on_tmpfs ? "disk full" : "file too large";
    const std::string target = (folder / "out.x").string();
    const std::string quoted = "\"" + target + "\"";
    struct Writer {
        std::string command;
        std::vector<std::string> lines;
        long room;  // bytes left for the file (free on the disk, or the file size limit)
    };
    auto plot = [&](int device) {
        return Writer{"G D " + std::to_string(device), {"U X 6 \"q.cif\"", "G D " + std::to_string(device) + " " + quoted, "G S", "X"}, 20 * 1024};
    };
    auto data_set = [&](int form) {
        return Writer{"U O " + std::to_string(form), {"U I \"salt.dat\"", "U O " + std::to_string(form) + " " + quoted, "y"}, 20 * 1024};
    };
    auto raster = [&](int type) {
        return Writer{"U S " + std::to_string(type), {"U X 6 \"q.cif\"", "G S", "X", "U S " + std::to_string(type) + " " + quoted, "y"}, 20 * 1024};
    };
    // An Echo recording writes a line at a time: the disk is full to the last byte, or the
    // recording of 300 lines outgrows a limit of 1 kB.
    Writer recording{"U E", {"U E 0 " + quoted, "y", "U X 6 \"q.cif\""}, on_tmpfs ? 0 : 1024};
    recording.lines.insert(recording.lines.end(), 300, "G S");
    const std::vector<Writer> writers = {
        plot(3), plot(4), plot(5), plot(6), plot(7),
        data_set(0), data_set(1), data_set(2), data_set(3),
        raster(0), raster(1), raster(2),
        recording,
    };
    const std::string earlier = earlier_file();
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.command + (on_tmpfs ? " on a full tmpfs" : " beyond the file size limit"));
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        write_text_file(target, earlier);
        RunOptions options;
        if (on_tmpfs) {
            tmpfs.leave_free(static_cast<std::uintmax_t>(w.room));
        } else {
            options.file_size_limit = w.room;
        }
        options.files["q.cif"] = quartz();
        options.files["salt.dat"] = kSaltBox;
        std::vector<std::string> lines = w.lines;
        lines.push_back("Q");
        const RunResult run = run_gittron(lines, options);
        EXPECT_EQ(run.exit_code, kExitFilesNotWritten) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text, "Write ERROR on file " + target + ": " + reason)) << run.describe();
        EXPECT_TRUE(contains(run.stderr_text, "could not write " + target + ": " + reason)) << run.stderr_text;
        EXPECT_TRUE(read_text_file(target) == earlier) << "the earlier file was changed";
        std::vector<std::string> left = names_in(folder);
        std::erase(left, "filler");
        EXPECT_EQ(left, std::vector<std::string>{"out.x"}) << "nothing set aside is left";
    }
}

// Files that cannot be written at all: a missing folder, a read-only folder, a read-only file.
// Each writer names the file with the reason, says it on standard error and ends the run with
// status 2; nothing is made in the folders and the read-only file is as it was.
TEST_F(WriteFailures, UnwritableTargetsAreNamedWithTheReason) {
    struct Target {
        std::string name;
        std::string reason;
        bool exists;
    };
    const std::vector<Target> targets = {
        {"nodir/p.x", "no such folder", false},
        {"locked/p.x", "not allowed", false},
        {"kept.x", "not allowed", true},
    };
    const std::vector<std::string> writers = {"G D 6", "G D 7", "U O 0", "U E 0", "U S 0"};
    for (const Target& t : targets) {
        for (const std::string& writer : writers) {
            SCOPED_TRACE(writer + " \"" + t.name + "\"");
            RunOptions options;
            options.files["q.cif"] = quartz();
            options.folder = std::make_shared<TempFolder>();
            const fs::path user = options.folder->path();
            fs::create_directories(user / "locked");
            fs::permissions(user / "locked", fs::perms::owner_read | fs::perms::owner_exec);
            std::vector<std::string> lines = {"U X 6 \"q.cif\""};
            if (writer == "U S 0") lines.insert(lines.end(), {"G S", "X"});
            lines.push_back(writer + " \"" + t.name + "\"");
            if (t.exists && writer[0] == 'U') lines.push_back("y");  // the overwrite question
            if (writer[0] == 'G') lines.insert(lines.end(), {"G S", "X"});
            lines.push_back("Q");
            write_text_file(user / "kept.x", "an earlier file\n");
            fs::permissions(user / "kept.x", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            const RunResult run = run_gittron(lines, options);
            EXPECT_EQ(run.exit_code, kExitFilesNotWritten) << run.describe();
            EXPECT_TRUE(contains(run.stdout_text, "Cannot write " + t.name + ": " + t.reason)) << run.describe();
            EXPECT_TRUE(contains(run.stderr_text, "could not write " + t.name + ": " + t.reason)) << run.stderr_text;
            fs::permissions(user / "locked", fs::perms::owner_all);
            EXPECT_TRUE(fs::is_empty(user / "locked"));
            EXPECT_FALSE(fs::exists(user / "nodir"));
            EXPECT_EQ(read_text_file(user / "kept.x"), "an earlier file\n");
        }
    }
}

// Files a writer refuses for what it would have to write, or cannot finish from what it
// reads: each run says why in the window and on standard error, writes nothing under the
// name (a file there stays as it was), and ends with status 2.
TEST_F(WriteFailures, RefusedFilesEndTheRunWithStatusTwo) {
    // A radius too large for the F8.3 field of a written ATOM card (cards read in columns).
    const std::string huge_radius =
        "TITL huge\nCELL 5 5 5\nJVRS 96\n"
        "ATOM   C1       0.1000   0.0000   0.0000 1.0E+30   1026  90067         0\nEND\n";
    // 12,167 atoms (and the cell corners behind them): too many for layout 92.
    const std::string big_box = "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\n"
                                "BOX 0 11 0 11 0 11\nEND\n";
    const std::string no_cell = "TITL no cell\nATOM C1 0.1 0 0\nATOM C2 1.5 0 0\nEND\n";
    const std::string garbage = std::string("\x1b%-1B\nPE") + std::string(300, 'x') + "\n";
    // A merge of 2 x 2 tiles into `target`, from a command file, beside the tiles `tiles`.
    auto merge = [](const std::string& target, std::map<std::string, std::string> tiles) {
        tiles["m.gtm"] = "G D 1 2\nY J \"" + target + "\"\nY R\n";
        return tiles;
    };
    std::map<std::string, std::string> no_pictures;
    for (const char* t : {"00", "10", "01", "11"}) no_pictures[std::string("gtn99_") + t + ".tif"] = "no picture\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> lines;
        std::string shown;   // the window's line
        std::string target;  // the file not written, as standard error names it
        std::string reason;
        std::string absent;  // a file that must not be made ("" when the target was there before)
    };
    const std::vector<Case> cases = {
        {"U O 0, a radius too large for its card field", {{"a.dat", huge_radius}}, {"U I \"a.dat\"", "U O 0 \"o.dat\""},
         "Value too large for its card field: nothing written !!", "the output data set",
         "value too large for its card field", "o.dat"},
        {"U O 10, atom numbers above 9999", {{"salt.dat", big_box}}, {"U I \"salt.dat\"", "U O 10 \"o.dat\""},
         "Atom numbers above 9999: layout 92 refused !!", "the output data set", "atom numbers above 9999 in layout 92",
         "o.dat"},
        {"U O 1, crystal coordinates without a unit cell", {{"n.dat", no_cell}}, {"U I \"n.dat\"", "U O 1 \"o.dat\""},
         "No information available !!", "the output data set", "no unit cell for crystal coordinates", "o.dat"},
        {"U P 1, continuing a file that is no plot file", {{"garbage.x", garbage}},
         {"G D 6 \"other.x\"", "U P 1 \"garbage.x\""}, "Inappropriate file !!", "garbage.x",
         "not a plot file of this device to continue", ""},
        {"Y J, a tile missing", merge("big.tif", {}), {"U C \"m.gtm\""}, "Missing file gtn99_00.tif !", "big.tif",
         "a tile is missing", "big.tif"},
        {"Y J, tiles that are no pictures", merge("big.tif", no_pictures), {"U C \"m.gtm\""},
         "File  gtn99_00.tif is no TIFF file !!", "big.tif", "the tiles cannot be merged", "big.tif"},
        // The extension is added to the target's name.
        {"Y J onto one of its tiles", merge("gtn99_00", no_pictures), {"U C \"m.gtm\""}, "Inappropriate file !!",
         "gtn99_00.tif", "it is one of the tiles", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.files = c.files;
        std::vector<std::string> lines = c.lines;
        lines.push_back("Q");
        const RunResult run = run_gittron(lines, options);
        EXPECT_EQ(run.exit_code, kExitFilesNotWritten) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text, c.shown)) << run.describe();
        const std::string said = "could not write " + c.target + ": " + c.reason;
        EXPECT_TRUE(contains(run.stderr_text, said)) << said << "\n" << run.stderr_text;
        if (!c.absent.empty()) {
            EXPECT_FALSE(run.has_file(c.absent));
        }
        for (const auto& [name, text] : c.files) EXPECT_EQ(run.file(name), text) << name;
    }
}

// The end of a PostScript file written by the program: its trailer.
bool ends_complete(const std::string& text) {
    return text.rfind("%!PS", 0) == 0 && (text.ends_with("%%EOF\n") || text.ends_with(" quit\n"));
}

// SIGTERM or SIGINT while a large picture goes into a file that replaces an earlier one: the
// run stops as Esc stops it, the file is the earlier one or a complete new one, nothing set
// aside is left, and the run ends by the signal (exit status 128 + the signal).
TEST_F(WriteFailures, AStopSignalDuringALargePictureKeepsOrFinishesTheFile) {
    const fs::path protein = fs::path(GITTRON_SHARED_DATA) / "pdb" / "4JSV_22194-atoms.pdb";
    GITTRON_NEEDS(fs::exists(protein), protein.string() + " missing");
    const std::string earlier = earlier_file();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        RunOptions options;
        options.folder = std::make_shared<TempFolder>();
        const fs::path user = options.folder->path();
        fs::copy_file(protein, user / "big.pdb");
        write_text_file(user / "pic.ps", earlier);
        options.signal = signal;
        // The picture is being written (the whole file is about 1.8 MB) into the hidden file
        // beside the name.
        options.signal_when = [&](const std::string&) {
            for (const auto& entry : fs::directory_iterator(user)) {
                std::error_code ec;
                const auto size = fs::file_size(entry.path(), ec);
                if (entry.path().filename().string().rfind(".pic.ps.part-", 0) == 0 && !ec && size > 100 * 1024) return true;
            }
            return false;
        };
        const RunResult run = run_gittron({"USE XTALDATAF 5 \"big.pdb\"", "G D 6 \"pic.ps\"", "G S", "X", "Q"}, options);
        EXPECT_EQ(run.term_signal, signal) << run.describe();
        const std::string written = read_text_file(user / "pic.ps");
        EXPECT_TRUE(written == earlier || ends_complete(written)) << written.substr(written.size() > 200 ? written.size() - 200 : 0);
        for (const std::string& name : names_in(user)) EXPECT_NE(name.front(), '.') << name;
    }
}

// A stop signal while the program waits for its next line: it finishes the picture file and
// the Echo recording it has open (as at its end) and ends by the signal.
TEST_F(WriteFailures, AStopSignalWhileWaitingForInputFinishesTheOpenFiles) {
    RunOptions options;
    options.files["q.cif"] = quartz();
    options.keep_input_open = true;
    // The picture's own "Complete" (the start-up replay may have said it before the first
    // line was read; a signal then would stop the run before any file was opened).
    options.signal_when = [](const std::string& out) {
        const std::size_t picture = out.find(">>> X\n");
        return picture != std::string::npos && contains(out.substr(picture), "Complete");
    };
    const RunResult run = run_gittron({"U E 0 \"rec.gtm\"", "U X 6 \"q.cif\"", "G D 6 \"pic.ps\"", "G S", "X"}, options);
    EXPECT_EQ(run.term_signal, SIGTERM) << run.describe();
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(ends_complete(run.file("pic.ps"))) << run.file("pic.ps").substr(0, 200);
    const std::string recorded = run.file("rec.gtm");
    EXPECT_TRUE(contains(recorded, "G D 6 \"pic.ps\"") && contains(recorded, "\nX")) << recorded;
}

}  // namespace
}  // namespace gittron::e2e
