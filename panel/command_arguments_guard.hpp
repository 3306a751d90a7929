// The rotation panel changes parameters through the parameter changer, which reads the
// command reader's arguments: this keeps the arguments of the command that runs and puts
// them back afterwards.
#pragma once

#include <cstdint>

#include "shell/command_reader.hpp"

namespace gittron {

class CommandArgumentsGuard {
public:
    CommandArgumentsGuard() : saved_(command_reader) {}
    ~CommandArgumentsGuard() {
        CommandReaderBlock& r = command_reader;
        r.real_arguments = saved_.real_arguments;
        r.integer_arguments = saved_.integer_arguments;
        r.argument_operators = saved_.argument_operators;
        r.argument_count = saved_.argument_count;
        r.command_variant_flag = saved_.command_variant_flag;
        r.hide_mark = saved_.hide_mark;
    }
    CommandArgumentsGuard(const CommandArgumentsGuard&) = delete;
    CommandArgumentsGuard& operator=(const CommandArgumentsGuard&) = delete;

    // count arguments with these reals (integer arguments their truncations), no operators,
    // no selection, no '!'.
    void set(int32_t count, float r1, float r2 = 0.0f, float r3 = 0.0f) {
        CommandReaderBlock& r = command_reader;
        r.argument_count = count;
        const float v[3] = {r1, r2, r3};
        for (int i = 1; i <= 3; ++i) {
            r.real_arguments[i] = v[i - 1];
            const float t = v[i - 1];
            r.integer_arguments[i] = t > 2.0e9f ? 2000000000 : t < -2.0e9f ? -2000000000 : static_cast<int32_t>(t);
            r.argument_operators[i] = 0;
        }
        r.command_variant_flag = 0;
        r.hide_mark = 0;
    }

private:
    struct Saved {
        explicit Saved(const CommandReaderBlock& r)
            : real_arguments(r.real_arguments), integer_arguments(r.integer_arguments),
              argument_operators(r.argument_operators), argument_count(r.argument_count),
              command_variant_flag(r.command_variant_flag), hide_mark(r.hide_mark) {}
        FixedArray<float, 3> real_arguments;
        FixedArray<int32_t, 3> integer_arguments;
        FixedArray<int32_t, 3> argument_operators;
        int32_t argument_count;
        int32_t command_variant_flag;
        int32_t hide_mark;
    } saved_;
};

}  // namespace gittron
