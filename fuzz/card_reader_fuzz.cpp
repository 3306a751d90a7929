// Fuzz target of the data-set reader: the input is a structure data set read with READPD
// as the read command would, fresh or appended (first byte odd), into the model.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/character_table.hpp"
#include "shell/text_lines.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_messages.hpp"

namespace {

std::string temp_name(const char* what) {
    return "/tmp/gittron_fuzz_" + std::to_string(::getpid()) + "_" + what;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gittron;
    static const std::string input = temp_name("input.dat");
    static const std::string scratch = temp_name("gtn99.sct");
    install_program_hooks();
    reset_all_blocks();
    set_start_up_characters();
    set_text_echo_to_stdout(false);
    set_model_output_capture(true);
    if (FILE* f = std::fopen(input.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    open_unit(control_block.card_scratch_unit, scratch, OpenMode::unknown);
    open_unit(control_block.work_data_set_unit, input, OpenMode::old_file);
    control_block.card_input_unit = control_block.work_data_set_unit;
    // Cards after the end of the file come from a unit that is not open: a read error ends.
    control_block.current_input_unit = 40;
    int32_t code = 0;
    READPD(code);
    // A second data set appended to the first.
    rewind_unit(control_block.work_data_set_unit);
    control_block.card_input_unit = control_block.work_data_set_unit;
    code = 1;
    READPD(code);
    take_model_lines();
    take_shown_text();
    close_all_units();
    return 0;
}
