#include "shell/unbuilt_services.hpp"

#include <cmath>

#include "common/blocks.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"

namespace gittron {

GITTRON_BLOCK(StandInParameterWords, stand_in_parameters);
GITTRON_BLOCK(StandInPanelWords, stand_in_panel);

void DECAST(int /*mode*/) {
    CommandReaderBlock& r = command_reader;
    r.argument_count = 0;
    r.extra_word_count = 0;
    for (int32_t i = r.first_argument_index; i >= 1 && i <= item_list.item_count; ++i) {
        const double value = item_list.item_values[i];
        const int32_t type = item_list.item_types[i];
        if (type < 0 || (type == 0 && std::fabs(value - std::trunc(value)) > 0.05 &&
                         std::fabs(std::fabs(value - std::trunc(value)) - kWordMark) < 1.0e-6)) {
            // A word: its code goes to the extra word codes.
            if (r.extra_word_count < 3) {
                r.extra_word_count += 1;
                r.extra_word_codes[r.extra_word_count] = static_cast<int32_t>(std::fabs(value));
            }
            continue;
        }
        if (r.argument_count >= 3) continue;
        r.argument_count += 1;
        const float real = static_cast<float>(value);
        r.real_arguments[r.argument_count] = real;
        const double rounded = value + (value < 0.0 ? -0.234 : 0.234);
        r.integer_arguments[r.argument_count] =
            std::fabs(rounded) < 2.0e9 ? static_cast<int32_t>(rounded) : (rounded < 0 ? -2000000000 : 2000000000);
        // The separator in front of the argument: the type of the item before it.
        int32_t op = 0;
        if (i > 1) {
            int32_t before = std::abs(item_list.item_types[i - 1]);
            op = before % 100 == 1 ? 0 : before % 100;
        }
        r.argument_operators[r.argument_count] = op;
    }
}

}  // namespace gittron
