// Shared between the parts of the parameter changer.
#pragma once

#include <cstdint>

namespace gittron::changer {

// Argument operators.
inline constexpr int32_t kOpPlus = 2;
inline constexpr int32_t kOpTimes = 3;
inline constexpr int32_t kOpDivide = 4;

// Private copy of the command arguments for one call.
struct Arguments {
    int32_t code = 0;
    int32_t n = 0;                 // argument count
    float r1 = 0, r2 = 0, r3 = 0;
    int32_t i1 = 0, i2 = 0, i3 = 0;
    int32_t typed_i1 = 0;          // integer argument 1 as the command gave it
    int32_t op = 0;                // operator in front of argument 1 (absolute value)
    int32_t op2 = 0;               // operator in front of argument 2
    bool command_form = false;     // '!' behind the command word
    int32_t selection = 0;         // 0 none, 1 atoms, 2 bonds, 3 both
    float a = 0.0001f;             // scaling argument max(r1, 0.0001)
};

Arguments current_arguments(int code);

// int64 to int32, clamped.
int32_t clamp32(int64_t v);
int64_t abs64(int32_t v);

// Shade of a colour code from three integer arguments (steps of 240, 20 and 1).
int32_t shade_formula(int32_t i1, int32_t i2, int32_t i3);

// Handlers of the parameter words: groups 2 to 6 and 9.
void change_parameter_words(Arguments& c);

}  // namespace gittron::changer
