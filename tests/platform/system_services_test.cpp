/*
 * Checks the process-level services: command-line words, running other programs, splitting a
 * command into words, clock and date, the beep counter and the ordered stop. The clock setting and
 * the open units outlive a single test, so the fixture resets them around each one. Tests that
 * touch files judge the result from the file system, reading back what a child process created or
 * left behind.
 */
#include "platform/system_services.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cctype>

#include "platform/runtime_units.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

class SystemServicesTest : public ::testing::Test {
protected:
    // The process id and test name keep concurrent runs apart; the directory is removed first
    // because a reused id could find old files there.
    void SetUp() override {
        use_real_clock();
        dir_ = fs::temp_directory_path() /
               ("gittron_sys_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        use_real_clock();
        close_all_units();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(SystemServicesTest, CommandLineWordsInOrderThenBlank) {
    const char* words[] = {"gittron", "-s", "/opt/gittron sys", "/U", "home"};
    // The count includes the program name, which CMNAM never returns. Setting the line again with
    // a count of 1 therefore leaves no words.
    set_command_line(5, const_cast<char**>(words));
    EXPECT_EQ(CMNAM(), "-s");
    EXPECT_EQ(CMNAM(), "/opt/gittron sys");
    EXPECT_EQ(CMNAM(), "/U");
    EXPECT_EQ(CMNAM(), "home");
    EXPECT_EQ(CMNAM(), "");
    EXPECT_EQ(CMNAM(), "");
    set_command_line(1, const_cast<char**>(words));
    EXPECT_EQ(CMNAM(), "");
}

TEST_F(SystemServicesTest, CissuePassesShellSyntaxVerbatim) {
    // Through a shell, ';' would end the command and $(...) would run one.
    const std::string name = "a;b $(touch injected) `touch injected2` |x& > y";
    const fs::path target = dir_ / name;
    EXPECT_EQ(CISSUE({"touch", target.string()}), 0);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_FALSE(fs::exists(dir_ / "injected"));
    // A single entry shows that the name was not split at its blanks or cut at the ';', which
    // would have left a file such as "a".
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(SystemServicesTest, CissueExitStatus) {
    EXPECT_EQ(CISSUE({"true"}), 0);
    EXPECT_EQ(CISSUE({"false"}), 1);
    // A negative result means that no program ran, which keeps it distinct from a program's own
    // exit status such as the 1 from false.
    EXPECT_LT(CISSUE({"/no/such/program"}), 0);
    EXPECT_LT(CISSUE({"no-such-program-gittron"}), 0);
    EXPECT_LT(CISSUE({}), 0);
}

TEST_F(SystemServicesTest, CissueSeesRecordsStillBufferedOnAUnit) {
    const fs::path p = dir_ / "listing.txt";
    const fs::path copy = dir_ / "copy.txt";
    ASSERT_EQ(open_unit(10, p.string(), OpenMode::unknown), Io::ok);
    ASSERT_EQ(write_record(10, "CELL 1 2 3"), Io::ok);
    // Unit 10 is still open here, so cp sees the record only if CISSUE writes out buffered units
    // before starting it.
    EXPECT_EQ(CISSUE({"cp", p.string(), copy.string()}), 0);
    std::ifstream in(copy);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "CELL 1 2 3");
}

TEST_F(SystemServicesTest, SplitCommandWords) {
    struct Case { const char* line; std::vector<std::string> words; };
    // Quotes keep blanks and are dropped, even inside a word: a"b c"d gives ab cd. An empty pair
    // still makes one empty word, while an empty line makes none.
    const std::vector<Case> cases = {
        {"notepad \"my file.txt\"", {"notepad", "my file.txt"}},
        {"  a   b  ", {"a", "b"}},
        {"x;y $(z) `w`", {"x;y", "$(z)", "`w`"}},
        {"\"\"", {""}},
        {"", {}},
        {"ed a\"b c\"d", {"ed", "ab cd"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_command_words(c.line), c.words) << c.line;
}

// 'n' stands for a digit.
bool has_form(const std::string& text, const std::string& form) {
    if (text.size() != form.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // The cast matters because isdigit is undefined for negative char values.
        if (form[k] == 'n' ? !std::isdigit(static_cast<unsigned char>(text[k])) : text[k] != form[k]) return false;
    }
    return true;
}

TEST_F(SystemServicesTest, InjectedClockAndDate) {
    set_test_clock(12.5);
    EXPECT_DOUBLE_EQ(CLOCK(), 12.5);
    // Arguments run year, month, day, but EDATE puts the day first: 2026, 1, 2 gives 02/01/26.
    set_test_date(2026, 1, 2, 3, 4, 5);
    EXPECT_EQ(EDATE(), "02/01/26");
    EXPECT_EQ(TIME(), "03:04:05");
    set_test_date(1999, 12, 31, 23, 59, 58);
    EXPECT_EQ(EDATE(), "31/12/99");
    EXPECT_EQ(TIME(), "23:59:58");

    use_real_clock();
    const double t1 = CLOCK();
    const double t2 = CLOCK();
    EXPECT_GE(t1, 0.0);
    EXPECT_GE(t2, t1);
    EXPECT_TRUE(has_form(EDATE(), "nn/nn/nn")) << EDATE();
    EXPECT_TRUE(has_form(TIME(), "nn:nn:nn")) << TIME();
}

TEST_F(SystemServicesTest, BeepCounts) {
    const int before = beep_count();
    BEEP();
    EXPECT_EQ(beep_count(), before + 1);
}

TEST_F(SystemServicesTest, StopWritesOutUnitsAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test may run in a new process: a name that does not depend on the process.
    const fs::path p = fs::temp_directory_path() / "gittron_stop_test.sct";
    fs::remove(p);
    // STOP ends its process, so it runs in a child while the parent reads the file afterwards. The
    // block never closes unit 14, leaving STOP to get the record to disk.
    EXPECT_EXIT(
        {
            open_unit(14, p.string(), OpenMode::unknown);
            write_record(14, "last card");
            STOP(" ");
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "last card");
    fs::remove(p);
}

}  // namespace
}  // namespace gittron
