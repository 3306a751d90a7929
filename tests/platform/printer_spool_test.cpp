// Handing a printed page to the spooler: `lp` is found on the PATH and gets the page's file
// as its one argument; a missing lp and one that fails are told apart from a page it took.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/printer.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

class SpoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gittron_spool_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        const char* path = std::getenv("PATH");
        saved_path_ = path != nullptr ? path : "";
        ::setenv("PATH", (dir_ / "bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path_.c_str(), 1);
        fs::remove_all(dir_);
    }
    // An lp that notes its arguments and keeps a copy of the page, then exits with `status`.
    void fake_lp(int status) {
        const fs::path lp = dir_ / "bin" / "lp";
        std::ofstream(lp) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << (dir_ / "args").string() << "'\n/bin/cat \"$1\" > '"
                          << (dir_ / "page.ps").string() << "'\nexit " << status << "\n";
        ::chmod(lp.c_str(), 0755);
    }
    std::string slurp(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    fs::path dir_;
    std::string saved_path_;
};

TEST_F(SpoolTest, LpGetsThePagesFileAsItsOnlyArgument) {
    fake_lp(0);
    const std::string page = "%!PS-Adobe-3.0\n% a name with blanks; $(and) `marks`\nshowpage\n";
    ASSERT_EQ(spool_postscript(page), PrintOutcome::spooled);
    EXPECT_EQ(slurp("page.ps"), page);
    std::istringstream args(slurp("args"));
    std::string count, file;
    std::getline(args, count);
    std::getline(args, file);
    EXPECT_EQ(count, "1");
    EXPECT_FALSE(fs::exists(file)) << "the page's file is removed once lp has it";
}

TEST_F(SpoolTest, AMissingOrFailingSpoolerIsToldApart) {
    EXPECT_EQ(spool_postscript("%!PS\n"), PrintOutcome::no_spooler);
    fake_lp(1);
    EXPECT_EQ(spool_postscript("%!PS\n"), PrintOutcome::not_taken);
}

}  // namespace
}  // namespace gittron
