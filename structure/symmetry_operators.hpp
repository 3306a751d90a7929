// Symmetry operators as 3x4 matrices (rotation row by row, then the translation) and
// their packed operator codes. The routines work on the card matrix (card values 1-12),
// the result matrix (card values 13-24), the second matrix and the setting matrix, and
// on the operator list, cyclic list and error word of the data-set block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gittron {

// result := card o second (second applied first).
void M4M4M();
// operator code word := code of the result matrix; error word 4 (rotation) or 5 (translation).
void M4ENC();
// result matrix := operator of the operator code word.
void M4DEC();
// cyclic list := powers g, g^2, ... of the card matrix's operator; error word 1, 4 or 5.
void M4EXP();
// Adds the card matrix's operator as a generator to the operator list and closes the list
// into a group; error word 1, 2, 4 or 5.
void M4GEN();
// card matrix := S^-1 o card o S reduced to its code (S the setting matrix); error 3, 4, 5.
void M4TRN();
// Transposes the card matrix's rotation part.
void M4TRP();
// card matrix := inverse of the setting matrix; error word 3 when |det| is not 1.
void M4INV();
// Writes the operator list to the card scratch file.
void M4WRT(int32_t& setting_flag);

// The lines M4WRT writes, in order.
std::vector<std::string> operator_listing_lines(bool setting_flag);

// Pure helpers on 3x4 operators.
using Operator34 = std::array<float, 12>;
// Code of an operator, or -4 / -5 for the errors of M4ENC.
int32_t encode_operator(const Operator34& m);
Operator34 decode_operator(int32_t code);
// a o b (b applied first), single precision as M4M4M.
Operator34 compose_operators(const Operator34& a, const Operator34& b);

// The code of a o b for coded operators a and b, as encode_operator(compose_operators(
// decode_operator(a), decode_operator(b))) gives it, in whole numbers; negative when the
// product has no code.
int32_t compose_operator_codes(int32_t a, int32_t b);

// The last step of M4GEN: appends every product of two listed operators that is not yet
// listed (nor the identity) until the list is closed; error word 2 when it would exceed
// the capacity. The plain form composes every pair on every pass (the test oracle).
void close_operator_list();
void close_operator_list_plain();

}  // namespace gittron
