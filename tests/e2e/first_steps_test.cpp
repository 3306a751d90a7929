// README's "First steps" as a new user runs them on a fresh clone: the shell line that makes
// the user folder runs as written (with HOME in a temporary folder), the program starts from
// the clone with the switch the README gives, and the commands of the numbered steps are
// typed as written. The quartz must be read, drawn, and quartz.ps left in the user folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"
#include "support/postscript_drawing.hpp"

namespace gittron::e2e {
namespace {

// The text of README.md between "## First steps" and the next heading of its level.
std::string first_steps_section() {
    const std::string readme = read_text_file(source_data_folder().parent_path() / "README.md");
    const std::size_t start = readme.find("\n## First steps");
    if (start == std::string::npos) return {};
    const std::size_t end = readme.find("\n## ", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Lines of the section's indented code block (the shell lines), without their indent.
std::vector<std::string> shell_lines(const std::string& section) {
    std::vector<std::string> out;
    for (const std::string& line : split_lines(section)) {
        if (line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos) out.push_back(line.substr(4));
    }
    return out;
}

// Runs a shell line as written, in `folder`, with HOME set; returns its exit status.
int run_shell_line(const std::string& line, const fs::path& folder, const fs::path& home) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0 || ::setenv("HOME", home.c_str(), 1) != 0) ::_exit(126);
        ::execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FirstSteps, RunAsWrittenReadTheQuartzDrawItAndLeaveThePictureInTheUserFolder) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const std::string section = first_steps_section();
    ASSERT_FALSE(section.empty()) << "README.md has no First steps";
    // What the steps tell the user to type, each written in the steps as it is typed here.
    const std::vector<std::string> typed = {"U X 6 \"SiO2-Quartz-alpha.cif\"", "G S", "K S 1", "X", "ROT Y 30: X",
                                            "G D 6 \"quartz.ps\"", "X", "Q"};
    for (const std::string& line : typed) {
        EXPECT_NE(section.find("`" + line + "`"), std::string::npos) << "the steps do not say to type: " << line;
    }
    const std::vector<std::string> shell = shell_lines(section);
    ASSERT_EQ(shell.size(), 2u) << section;
    const std::regex start_line(R"(build/gittron (-u\$HOME/\S+/))");
    std::smatch start;
    ASSERT_TRUE(std::regex_match(shell[1], start, start_line)) << shell[1];

    // A fresh clone holds the files the shell line copies; the program runs from there.
    TempFolder clone, home;
    for (const char* file : {"gtn99.ini", "samples/SiO2-Quartz-alpha.cif"}) {
        std::error_code ec;
        fs::create_directories((clone.path() / "data" / file).parent_path(), ec);
        fs::copy_file(source_data_folder() / file, clone.path() / "data" / file, ec);
        ASSERT_FALSE(ec) << file;
    }
    ASSERT_EQ(run_shell_line(shell[0], clone.path(), home.path()), 0) << shell[0];

    std::string user_switch = start[1].str();
    user_switch.replace(user_switch.find("$HOME"), 5, home.path().string());
    const fs::path user = user_switch.substr(2);
    RunOptions options;
    options.user_switch = false;
    options.copy_startup_file = false;
    options.args = {user_switch};
    options.working_folder = clone.path();
    const RunResult run = run_gittron(typed, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string log = read_text_file(user / "gtn99.pro");
    const std::string shown = run.stdout_text + log;
    EXPECT_EQ(shown.find("not found"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ERROR"), std::string::npos) << shown;

    // The picture is in the user folder, and nothing was written into the clone.
    EXPECT_FALSE(fs::exists(clone.path() / "quartz.ps"));
    const std::string ps = read_text_file(user / "quartz.ps");
    ASSERT_EQ(ps.rfind("%!PS", 0), 0u) << "no quartz.ps in " << user << "\n" << shown;
    EXPECT_GT(postscript_lines(ps).size(), 100u) << "the quartz is not drawn";
    const std::string gs = find_program("gs");
    GITTRON_NEEDS(!gs.empty(), "Ghostscript (gs) is missing");
    const fs::path out = home.path() / "gs.txt";
    EXPECT_EQ(run_program({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", (user / "quartz.ps").string()}, out), 0)
        << read_text_file(out);
}

// Step 5's picture on the screen (saved with "U S"): after K S 1 it is the turned quartz
// alone, as on a fresh screen; without it the turned quartz is drawn over the first picture.
TEST(FirstSteps, AfterKS1ThePictureOfTheTurnedModelStandsAloneOnTheScreen) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    RunOptions options;
    options.files["SiO2-Quartz-alpha.cif"] = read_text_file(source_data_folder() / "samples/SiO2-Quartz-alpha.cif");
    auto screen_after = [&](const std::vector<std::string>& before) {
        std::vector<std::string> typed = {"U X 6 \"SiO2-Quartz-alpha.cif\"", "G S"};
        typed.insert(typed.end(), before.begin(), before.end());
        // P C takes the drawing time off the screen: it differs from run to run.
        typed.insert(typed.end(), {"ROT Y 30: X", "P C", "U S 0 \"screen.gtr\"", "Q"});
        const RunResult run = run_gittron(typed, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        // The file's header carries the time it was written.
        static const std::regex written_at(R"(\d{4}:\d\d:\d\d \d\d:\d\d:\d\d)");
        return std::regex_replace(run.file("screen.gtr"), written_at, "time");
    };
    const std::string alone = screen_after({});
    ASSERT_GT(alone.size(), 1000u);
    EXPECT_TRUE(screen_after({"K S 1", "X"}) == alone) << "K S 1 clears the screen before each picture";
    EXPECT_FALSE(screen_after({"X"}) == alone) << "without it the pictures are drawn over each other";
}

}  // namespace
}  // namespace gittron::e2e
