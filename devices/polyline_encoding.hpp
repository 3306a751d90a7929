// HP-GL/2 polyline encoding (PE): numbers in base 64, lowest digit first, the sign in the
// lowest bit. A digit that is not the last is written as d + 63, the last as d + 191; the
// first digit is never the last, so every number takes at least two characters.
#pragma once

#include <cstdint>
#include <string>

namespace gittron {

// Appends the encoded form of v to out.
void append_pe_number(std::string& out, int64_t v);

// Decodes PE numbers one character at a time. Digits beyond the sixth are read over, so a
// number never exceeds 64^6.
class PeNumberReader {
public:
    static constexpr int kMaxDigits = 6;
    // Takes one character from 63 up; true when it ended a number, which is then in value.
    bool take(unsigned char c, int64_t& value);
    void clear();

private:
    int64_t sum_ = 0;
    int64_t weight_ = 1;
    int digits_ = 0;
};

}  // namespace gittron
