// FOLIAN, the manual printer: the menu dialogue, the walk through the items and the page
// layout, on a small fixture manual (reviewed output files in tests/golden/folian/) and
// on the program's real manual.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "manual/folian.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class FolianTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gittron-folian-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The fixture manual (default) or the program's own manual, under FOLIAN's names.
    void copy_manual(bool real = false) {
        for (int part : {1, 2}) {
            const fs::path source = real ? fs::path(GITTRON_SOURCE_DATA) / ("gtn99.mn" + std::to_string(part))
                                         : fs::path(GITTRON_TEST_DATA) / "manual/fixtures" / ("gtn97.mn" + std::to_string(part));
            fs::copy_file(source, folder_ / ("gtn97.mn" + std::to_string(part)), fs::copy_options::overwrite_existing);
        }
    }
    // Runs FOLIAN in the folder with the typed answers; returns its exit status.
    int run(const std::string& answers) {
        std::istringstream keyboard(answers);
        std::ostringstream screen;
        Folian folian(keyboard, screen, folder_);
        const int status = MANMAI(folian);
        screen_ = screen.str();
        return status;
    }
    std::string output(const std::string& name) const { return read_file(folder_ / name); }
    // Compares an output file with its reviewed copy (GITTRON_UPDATE_GOLDEN=1 writes it).
    void expect_golden(const std::string& name) {
        const fs::path golden = fs::path(GITTRON_TEST_DATA) / "golden/folian" / name;
        const std::string got = output(name);
        if (const char* write = std::getenv("GITTRON_UPDATE_GOLDEN"); write != nullptr && *write == '1') {
            fs::create_directories(golden.parent_path());
            std::ofstream(golden, std::ios::binary) << got;
        }
        EXPECT_EQ(got, read_file(golden)) << name << " differs from " << golden;
    }

    fs::path folder_;
    std::string screen_;
};

TEST_F(FolianTest, ChapterTablesAndWholeManualMatchTheReviewedFiles) {
    copy_manual();
    EXPECT_EQ(run("3\nt\na\n"), 0);
    expect_golden("gtn97.ch3");
    expect_golden("gtn97.tab");
    expect_golden("gtn97.man");
    EXPECT_NE(screen_.find(" Output will be written onto file  gtn97.ch3\n"), std::string::npos);
    EXPECT_NE(screen_.find(" Chapter 3: Graphics       \n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" Number of pages:"), std::string::npos);
    // The whole manual ends the program: the menu is not shown a fourth time.
    std::size_t menus = 0;
    for (std::size_t at = screen_.find("Enter character >>> "); at != std::string::npos;
         at = screen_.find("Enter character >>> ", at + 1)) {
        ++menus;
    }
    EXPECT_EQ(menus, 3u);
}

// The layout rules, read off the whole manual of the fixture.
TEST_F(FolianTest, PageLayoutOfTheFixture) {
    copy_manual();
    ASSERT_EQ(run("a\n"), 0);
    const std::vector<std::string> lines = lines_of(output("gtn97.man"));
    auto find = [&](const std::string& text, std::size_t from = 0) {
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) return i;
        }
        ADD_FAILURE() << "no line holds " << text;
        return lines.size();
    };
    auto blank = [&](std::size_t i) { return lines[i] == " "; };

    // Item -1000 under its own head, labelled as information and numbered 0.
    EXPECT_LT(find("   ++++  Info   0: Front page of the small manual"), lines.size());

    // The 10-line item 34 is padded to 29 lines; item -34 follows in the lower half.
    const std::size_t head34 = find("***  Table  34: Rotation: ten lines");
    const std::size_t head_info34 = find("++++  Info -34: Information on rotation");
    EXPECT_EQ(head_info34 - head34, 29u);
    EXPECT_EQ(lines[head34 + 2], "   345  Rotation about the axes") << "the item number prefixes a table line";
    for (std::size_t i = head34 + 11; i < head_info34; ++i) EXPECT_TRUE(blank(i)) << i;

    // Its ';2' line starts a new page whose first line is the continued heading, the
    // sub-page character in column 29 of the heading (column 34 of the written line).
    const std::size_t continued = find("(continued [.2])");
    EXPECT_EQ(lines[continued], "     ++++  Info -34 (continued [.2])");
    EXPECT_EQ(lines[continued][5 + 28], '2');
    EXPECT_EQ(lines[continued - 4], "\f");
    EXPECT_TRUE(blank(continued + 1) && blank(continued + 2));
    EXPECT_EQ(lines[continued + 3], "     The second sub-page starts a new page with a continued heading.");

    // The 40-line item 11 starts a page and item -11 follows it on the same page.
    const std::size_t head11 = find("***  Table  11: Forty lines in one item");
    EXPECT_EQ(lines[head11 - 4], "\f");
    const std::size_t head_info11 = find("++++  Info -11: Information on section 11");
    EXPECT_EQ(head_info11 - head11, 41u);
    for (std::size_t i = head11; i < head_info11; ++i) EXPECT_NE(lines[i], "\f");

    // The chapter title, cut at '(' and dotted, runs in the headers of chapter 3's pages.
    EXPECT_LT(find("    Graphics...............Graphics...............Graphics...............  34"), lines.size());

    // The flag-1 search reads on from the head that ended the item before: 345 after 341.
    EXPECT_LT(find("-- Command 345: Rotation about the axes", find("-- Command 341: Rotation commands")), lines.size());
    // A page inside another item's range prints nothing of its own.
    EXPECT_EQ(output("gtn97.man").find("-- Command 113"), std::string::npos);

    // Records as their layouts say: a blank line is one blank, the form feed stands alone.
    for (const auto& line : lines) {
        EXPECT_TRUE(line.find('\f') == std::string::npos || line == "\f") << line;
        EXPECT_NE(line, "");
    }
}

TEST_F(FolianTest, TheMenuRepeatsOnOtherAnswersAndEndsOnBlankOrClosedInput) {
    copy_manual();
    struct Case {
        const char* answers;
        int menus;
    };
    const Case cases[] = {{"0\nx\n\n", 3}, {"", 1}, {"x\n", 2}, {"  a\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        EXPECT_EQ(run(c.answers), 0);
        std::size_t menus = 0;
        for (std::size_t at = screen_.find("Enter character"); at != std::string::npos; at = screen_.find("Enter character", at + 1)) {
            ++menus;
        }
        EXPECT_EQ(menus, static_cast<std::size_t>(c.menus));
        EXPECT_EQ(screen_.find("Output will be written"), std::string::npos);
    }
}

TEST_F(FolianTest, MissingManualFilesAndAnUnwritableOutputEndWithStatusOne) {
    EXPECT_EQ(run("a\n"), 1);
    EXPECT_NE(screen_.find(" Cannot find file gtn97.mn1\n"), std::string::npos);
    EXPECT_NE(screen_.find(" Cannot find file gtn97.mn2\n"), std::string::npos);
    EXPECT_EQ(screen_.find("Enter character"), std::string::npos);

    copy_manual();
    fs::remove(folder_ / "gtn97.mn2");
    EXPECT_EQ(run("a\n"), 1);
    EXPECT_EQ(screen_.find("gtn97.mn1\n"), std::string::npos);
    EXPECT_NE(screen_.find(" Cannot find file gtn97.mn2\n"), std::string::npos);

    copy_manual();
    fs::create_directory(folder_ / "gtn97.ch3");  // an output file that cannot be created
    EXPECT_EQ(run("3\n"), 1);
    EXPECT_NE(screen_.find(" Cannot create file gtn97.ch3\n"), std::string::npos);
    EXPECT_EQ(screen_.find("Number of pages"), std::string::npos);
}

TEST_F(FolianTest, APartOneWithoutItemHeadsIsAllDataCardTable) {
    std::ofstream(folder_ / "gtn97.mn1") << "TITL  the title\n;2\nEND   the end\n";
    std::ofstream(folder_ / "gtn97.mn2") << ". 9999\n";
    EXPECT_EQ(run("t\n\n"), 0);
    const std::string table = output("gtn97.tab");
    EXPECT_NE(table.find("     TITL  the title"), std::string::npos);
    EXPECT_NE(table.find("     END   the end"), std::string::npos);
    EXPECT_NE(screen_.find(" Number of pages:   1"), std::string::npos) << screen_;
}

// The built program in a folder of its own, on the real manual, with piped answers.
TEST_F(FolianTest, TheProgramPrintsTheRealManualAsItsBannerSays) {
    const fs::path program = fs::path(GITTRON_BINARY_DIR) / "folian";
    if (!fs::exists(program)) GTEST_SKIP() << "folian is not built";
    copy_manual(true);
    const fs::path answers = folder_ / "answers.txt";
    std::ofstream(answers) << "t\n1\n2\n3\n4\n5\n6\n7\n8\n9\na\n";
    const fs::path screen = folder_ / "screen.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, answers.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string folder = folder_.string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string name = program.string();
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string text = read_file(screen);
    std::vector<int> counts;
    static const std::regex count_line(R"( Number of pages: *(\d+))");
    for (std::sregex_iterator it(text.begin(), text.end(), count_line), end; it != end; ++it) {
        counts.push_back(std::stoi((*it)[1]));
    }
    ASSERT_EQ(counts.size(), 11u) << text;
    // The banner's counts (manual/folian.hpp) follow the manual.
    EXPECT_EQ(counts[0], kTablesOnlyPages) << "tables only";
    EXPECT_EQ(*std::min_element(counts.begin() + 1, counts.end() - 1), kFewestChapterPages);
    EXPECT_EQ(*std::max_element(counts.begin() + 1, counts.end() - 1), kMostChapterPages);
    EXPECT_EQ(counts[10], kWholeManualPages) << "whole manual";

    // Every item of both parts is printed, under its own heading.
    const std::string manual = read_file(folder_ / "gtn97.man");
    for (int part : {1, 2}) {
        std::istringstream file(read_file(folder_ / ("gtn97.mn" + std::to_string(part))));
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] != '.') continue;
            const int number = std::stoi(line.substr(1, 5));
            if (number == 9999) continue;
            const std::string shown = std::to_string(number == -1000 ? 0 : number);
            const std::string heading = std::string(4 - std::min<std::size_t>(4, shown.size()), ' ') + shown + ": ";
            EXPECT_NE(manual.find(heading), std::string::npos) << "item " << number << " is not printed";
        }
    }
}

}  // namespace
}  // namespace gittron
