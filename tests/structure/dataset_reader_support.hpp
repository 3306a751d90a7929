// Runs READPD on a data set held in a string: the data set goes to a temporary file on the
// work data-set unit, the card scratch file to another, and every line the reader and the
// model builder show is captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/character_table.hpp"
#include "shell/text_lines.hpp"
#include "shell/tokenizer.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_messages.hpp"

namespace gittron::testing_support {

namespace fs = std::filesystem;

// Fixtures are found by the source tree's test folder, wherever the test program runs.
inline fs::path fixture_path(const std::string& name) {
    return fs::path(GITTRON_TEST_DATA) / "structure" / "fixtures" / name;
}

inline std::string read_fixture(const std::string& name) {
    std::ifstream in(fixture_path(name), std::ios::binary);
    if (!in) ADD_FAILURE() << "no fixture " << fixture_path(name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        set_start_up_characters();
        set_model_output_capture(true);
        set_text_echo_to_stdout(false);
        set_keep_shown_text(true);
        take_shown_text();
        folder_ = fs::temp_directory_path() / ("gittron_cards_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        open_unit(control_block.card_scratch_unit, (folder_ / "gtn99.sct").string(), OpenMode::unknown);
        // Cards after the end of the data file come from here, never from the keyboard.
        control_block.current_input_unit = 30;
        write_file("more.dat", "");
        open_unit(30, (folder_ / "more.dat").string(), OpenMode::old_file);
    }
    void TearDown() override {
        close_all_units();
        set_model_output_capture(false);
        set_keep_shown_text(false);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    void write_file(const std::string& name, const std::string& text) {
        std::ofstream out(folder_ / name, std::ios::binary);
        out << text;
    }

    // Reads the data set text with the call code; returns the captured lines.
    std::vector<std::string> read(const std::string& text, int32_t call_code = 0) {
        write_file("input.dat", text);
        open_unit(control_block.work_data_set_unit, (folder_ / "input.dat").string(), OpenMode::old_file);
        control_block.card_input_unit = control_block.work_data_set_unit;
        int32_t code = call_code;
        READPD(code);
        lines_ = take_model_lines();
        for (std::string& l : lines_) {
            while (!l.empty() && l.back() == ' ') l.pop_back();
        }
        shown_ = take_shown_text();
        if (std::getenv("CARDS_DEBUG") != nullptr) {
            for (const std::string& l : lines_) std::fprintf(stderr, "|%s|\n", l.c_str());
            std::fprintf(stderr, "shown: %s\n", shown_.c_str());
        }
        return lines_;
    }

    // Cards that follow the end of the data file (the current input unit).
    void more_cards(const std::string& text) {
        write_file("more.dat", text);
        open_unit(30, (folder_ / "more.dat").string(), OpenMode::old_file);
    }

    bool shown(const std::string& line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    int count_of(const std::string& line) const {
        return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
    }

    std::vector<std::string> scratch_lines() {
        flush_unit(control_block.card_scratch_unit);
        std::ifstream in(folder_ / "gtn99.sct");
        std::vector<std::string> out;
        std::string s;
        while (std::getline(in, s)) out.push_back(s);
        return out;
    }

    fs::path folder_;
    std::vector<std::string> lines_;
    std::string shown_;
};

}  // namespace gittron::testing_support
