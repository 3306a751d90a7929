// The command reader's block and the services that act on it alone.
#include "shell/command_reader.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(CommandReaderBlock, command_reader);

bool line_was_typed() { return command_reader.line_source == kLineTyped; }

void queue_command(std::string_view text) {
    command_reader.pending_command.assign(text);
    command_reader.pending_length = static_cast<int32_t>(std::min<std::size_t>(text.size(), kCardLineWidth));
}

void park_kept_rest() { command_reader.kept_rest_index = -std::abs(command_reader.kept_rest_index); }

}  // namespace gittron
