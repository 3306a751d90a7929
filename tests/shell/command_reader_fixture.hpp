// Shared fixture of the shell tests: headless window, a log file in a temporary folder,
// and the lines shown in the graphics window collected as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/system_services.hpp"
#include "platform/window.hpp"
#include "shell/character_table.hpp"
#include "shell/text_lines.hpp"
#include "support/headless_session.hpp"

namespace gittron::testing_support {

namespace fs = std::filesystem;

inline std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        set_test_date(2026, 12, 16, 5, 30, 0);
        start_headless_session();
        char pattern[] = "/tmp/gittron-shell-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        open_unit(control_block.log_unit, (folder_ / "gtn99.pro").string(), OpenMode::unknown);
    }
    void TearDown() override {
        if (!saved_cwd_.empty()) fs::current_path(saved_cwd_);
        close_all_units();
        stop_keeping_shown_lines();
        use_real_clock();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::vector<std::string> log_lines() {
        flush_all_units();
        return split(read_file(folder_ / "gtn99.pro"));
    }
    std::vector<std::string> shown_lines() { return split(take_shown_text()); }
    fs::path path(const std::string& name) const { return folder_ / name; }
    void write(const std::string& name, const std::string& text) {
        std::ofstream out(folder_ / name, std::ios::binary);
        out << text;
    }

    // Every file of a whole session goes to the temporary folder, which becomes the working
    // folder; the system files (device set-up file, space-group file) come from the source tree.
    void use_session_folders() {
        use_one_session_folder(folder_.string() + "/");
        saved_cwd_ = fs::current_path();
        fs::current_path(folder_);
    }

    fs::path folder_;
    fs::path saved_cwd_;
};

}  // namespace gittron::testing_support
