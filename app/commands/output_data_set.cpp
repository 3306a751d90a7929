#include "app/commands/output_data_set.hpp"

#include <algorithm>

#include "analysis/crystal_data_set_writer.hpp"
#include "analysis/model_listings.hpp"
#include "analysis/own_data_set_writer.hpp"
#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

namespace {

// Why the model was refused, for standard error (the window shows the refusal's message).
std::string_view refusal_reason(int32_t refusal) {
    if (refusal == -kMessageDataSetRefused) return "value too large for its card field";
    if (refusal == kMessageDataSetRefused) return "atom numbers above 9999 in layout 92";
    return "no unit cell for crystal coordinates";
}

}  // namespace

void output_data_set_command() {
    const int32_t argument = command_reader.integer_arguments[1];
    if (argument < 0) {
        MACH(20 + kOutData);
        return;
    }
    const bool own = argument == 0 || argument >= 9;
    const bool old_layout = argument > 9;
    int32_t dump_mode = std::min(argument - 1, 2);
    // A model that cannot be written is refused before the file is opened, so an existing
    // file of that name is kept and nothing is written in part.
    const int32_t refusal = own ? own_data_set_refusal(old_layout) : crystal_data_set_refusal(dump_mode);
    if (refusal != 0) {
        WRITS(refusal);
        report_file_refused("the output data set", refusal_reason(refusal));
        return;
    }
    status_word() = 0;
    MACH(10 + kOutData);
    if (status_word() != 0) {
        if (status_word() == kStatusCommandTyped) SAFIP(1, 0);  // the typed command runs next
        return;
    }
    if (own) {
        int32_t atoms = old_layout ? -1 : 1;
        int32_t bonds = old_layout ? -4 : 4;
        LIST(atoms);
        LIST(bonds);
    } else {
        DUMP(dump_mode);
    }
}

}  // namespace gittron
