/*
 * Turns signed integers into base-64 characters and back; the reader carries its partial sum from
 * call to call and resets itself after each finished number.
 */
#include "devices/polyline_encoding.hpp"

namespace gittron {

void append_pe_number(std::string& out, int64_t v) {
    const uint64_t a = v >= 0 ? static_cast<uint64_t>(v) : static_cast<uint64_t>(-(v + 1)) + 1u;
    // For v = -5, n is 11, written as codes 74 and 191.
    uint64_t n = v >= 0 ? a * 2u : a * 2u + 1u;
    out += static_cast<char>(n % 64 + 63);
    n /= 64;
    while (n >= 64) {
        out += static_cast<char>(n % 64 + 63);
        n /= 64;
    }
    out += static_cast<char>(static_cast<unsigned char>(n + 191));
}

bool PeNumberReader::take(unsigned char c, int64_t& value) {
    const bool last = c >= 191;
    const int64_t digit = last ? c - 191 : c - 63;
    if (digits_ < kMaxDigits) {
        sum_ += digit * weight_;
        weight_ *= 64;
    }
    ++digits_;
    if (!last) return false;
    // A sum of 11 is odd, so 11 / 2 = 5 becomes -5.
    value = (sum_ % 2 != 0) ? -(sum_ / 2) : sum_ / 2;
    clear();
    return true;
}

void PeNumberReader::clear() {
    sum_ = 0;
    weight_ = 1;
    digits_ = 0;
}

}  // namespace gittron
