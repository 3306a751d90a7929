// Fuzz target of the command reader: the input is replayed as a command file (the start-up
// file of a session) through READCO and every command group, then the session quits.
// Each run starts from fresh blocks in a headless window; files the commands write go to a
// private user folder. The letter Z is replaced (its D command runs its answer line as a
// program), and the input is cut to 2000 bytes so the typed Q lines that end the session
// outnumber the commands that could read from the keyboard. A command that takes every key
// (picking with the cursor) may still use them all up: the next line read then finds no
// input left, which ends the run through the failure handler. fuzz/seeds/command_line holds
// inputs that once ran into such ends, and lines with numbers beyond what their commands
// take; fuzz/command_line.dict gives every command of the table and such numbers. The user
// folder holds the quartz crystal ("q.cif") and rock salt ("nacl.dat"), so that commands
// have a model to draw.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "common/build_paths.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/character_table.hpp"
#include "app/commands/command_reader.hpp"
#include "shell/text_lines.hpp"

namespace {

struct StopRun {};

const std::string& user_folder() {
    static const std::string folder = [] {
        std::string f = "/tmp/gittron_fuzz_commands_" + std::to_string(::getpid()) + "/";
        std::error_code ec;
        std::filesystem::create_directories(f, ec);
        const std::filesystem::path samples = std::filesystem::path(GITTRON_SOURCE_DATA) / "samples";
        const auto copy = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(samples / "SiO2-Quartz-alpha.cif", f + "q.cif", copy, ec);
        std::filesystem::copy_file(samples / "nacl.dat", f + "nacl.dat", copy, ec);
        return f;
    }();
    return folder;
}

void set_row(int row, const std::string& text) {
    gittron::directory_table.rows[row].assign(text);
    gittron::directory_table.lengths[row] = static_cast<int32_t>(text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    const std::string folder = user_folder();
    std::string input(reinterpret_cast<const char*>(data), std::min<size_t>(size, 2000));
    for (char& c : input) {
        if (c == 'Z' || c == 'z') c = 'Y';
    }
    const std::string startup = folder + "gtn99.ini";
    if (FILE* f = std::fopen(startup.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }

    install_program_hooks();

    reset_all_blocks();
    headless::reset();
    // A dialog or file dialog without an answer ends this run.
    headless::set_failure_handler([](const std::string&) { throw StopRun{}; });
    set_start_up_characters();
    set_text_echo_to_stdout(false);
    GraphicsWindowSpec spec;
    spec.width = 640;
    spec.height = 480;
    open_graphics_window(spec);
    shell_words.input_enable = 1;
    set_row(kSystemFolder, GITTRON_SOURCE_DATA + std::string("/"));
    set_row(kUserFolder, folder);
    set_row(kDataFolder, folder);
    set_row(kCommandFolder, folder);
    open_unit(control_block.log_unit, folder + "gtn99.pro", OpenMode::unknown);
    open_unit(control_block.next_replay_unit, startup, OpenMode::old_file);
    for (int i = 0; i < 400; ++i) headless::type_line("Q");
    try {
        READCO();
    } catch (const StopRun&) {
    }
    close_all_units();
    take_shown_text();
    return 0;
}
