// Whole-program runs whose picture file or Echo recording cannot be written: a device that
// takes nothing (/dev/full), a file that cannot grow (a size limit, as on a full disk) and,
// where this test may mount one, a full 200 kB tmpfs. The run must name the file, report
// the picture or the recording as failed, leave no zero-filled gaps and end with status 2.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        const std::string written = read_text_file(target);
        EXPECT_EQ(written.find('\0'), std::string::npos) << "zero-filled gap in " << target;
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), '\n') << "the file ends in the middle of a record";
        EXPECT_FALSE(contains(written, "showpage")) << "a page end was written behind the failure";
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
        EXPECT_EQ(read_text_file(target).find('\0'), std::string::npos) << "zero-filled gap in " << target;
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

}  // namespace
}  // namespace gittron::e2e
