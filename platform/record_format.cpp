// Fixed-column fields: integers, fixed-point and exponent reals, texts.
#include "platform/record_format.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <limits>
#include <utility>

namespace gittron {
namespace {

// Appends s right-aligned in w columns, or w asterisks when it does not fit.
void append_right_aligned(std::string& out, int w, std::string_view s) {
    if (w <= 0) return;
    const auto width = static_cast<std::size_t>(w);
    const std::size_t at = out.size();
    if (s.size() > width) {
        out.append(width, '*');
        return;
    }
    out.resize(at + width, ' ');
    std::copy(s.begin(), s.end(), out.begin() + static_cast<std::ptrdiff_t>(at + width - s.size()));
}

// The same for a text s within a buffer that starts at room, with room before s: the
// blanks go there, so the field is appended in one piece.
constexpr int kPaddedWidth = 40;  // widest field padded in place
void append_right_aligned(std::string& out, int w, char* room, std::string_view s) {
    if (w <= 0) return;
    const auto width = static_cast<std::size_t>(w);
    if (s.size() > width) {
        out.append(width, '*');
        return;
    }
    if (w > kPaddedWidth || s.data() - room < kPaddedWidth) {
        append_right_aligned(out, w, s);
        return;
    }
    char* const text = room + (s.data() - room);
    char* const begin = text - (width - s.size());
    std::fill(begin, text, ' ');
    out.append(begin, width);
}

// "0.50" -> ".50" and "-0.50" -> "-.50" when the text is too wide for w.
std::string_view drop_leading_zero(char* s, std::size_t size, int w) {
    if (size > static_cast<std::size_t>(w)) {
        const std::size_t z = (s[0] == '-') ? 1 : 0;
        if (size > z + 1 && s[z] == '0' && s[z + 1] == '.') {
            // Shift the sign over the zero.
            if (z == 1) s[1] = '-';
            return {s + 1, size - 1};
        }
    }
    return {s, size};
}

constexpr double two_to_52 = 4503599627370496.0;
constexpr double two_to_53 = 9007199254740992.0;
constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool all_zero_digits(std::string_view s) {
    for (const char c : s) {
        if (c >= '1' && c <= '9') return false;
    }
    return true;
}

}  // namespace

void append_i(std::string& out, int w, std::int64_t v) {
    char buffer[kPaddedWidth + 24];
    char* const digits = buffer + kPaddedWidth;
    const auto result = std::to_chars(digits, buffer + sizeof buffer, v);
    append_right_aligned(out, w, buffer, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void append_f(std::string& out, int w, int d, double v) {
    if (w <= 0) return;
    if (d < 0) d = 0;
    if (d > 60) d = 60;
    if (!std::isfinite(v) || std::fabs(v) >= 1e200) {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }
    const double scaled = std::fabs(v) * (d <= 22 ? powers_of_ten[d] : std::pow(10.0, d));
    if (scaled < two_to_52) {
        // Round the scaled value half away from zero (floor and fraction are exact
        // below 2^52), then write it from the right: d decimals, the point, and at least
        // one digit before it.
        auto n = static_cast<std::uint64_t>(scaled);  // the floor: scaled is not negative
        if (scaled - static_cast<double>(n) >= 0.5) ++n;
        const bool minus = v < 0 && n != 0;
        char buffer[kPaddedWidth + 96];
        char* const end = buffer + sizeof buffer;
        char* p = end;
        if (d == 0) *--p = '.';
        for (int k = 0; k < d; ++k) {
            *--p = static_cast<char>('0' + n % 10);
            n /= 10;
        }
        if (d > 0) *--p = '.';
        do {
            *--p = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        if (minus) *--p = '-';
        append_right_aligned(out, w, buffer, drop_leading_zero(p, static_cast<std::size_t>(end - p), w));
        return;
    }
    char buffer[320];
    const int n = std::snprintf(buffer, sizeof buffer, "%#.*f", d, v);
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (size > 0 && buffer[0] == '-' && all_zero_digits({buffer, size})) {  // no "-0.00"
        append_right_aligned(out, w, drop_leading_zero(buffer + 1, size - 1, w));
        return;
    }
    append_right_aligned(out, w, drop_leading_zero(buffer, size, w));
}

namespace {

void append_e(std::string& out, int w, int d, double v) {
    if (w <= 0) return;
    if (d < 1) d = 1;
    if (d > 40) d = 40;
    if (!std::isfinite(v)) {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }
    char digits[64];
    std::size_t count = 0;
    int exponent = 0;
    if (v == 0.0) {
        count = static_cast<std::size_t>(d);
        for (std::size_t k = 0; k < count; ++k) digits[k] = '0';
    } else {
        // "d.ddde+XX": the digits without the point, and the exponent of the 0.ddd form.
        char t[96];
        std::snprintf(t, sizeof t, "%.*e", d - 1, std::fabs(v));
        std::size_t k = 0;
        for (; t[k] != 'e'; ++k) {
            if (t[k] != '.') digits[count++] = t[k];
        }
        exponent = std::atoi(t + k + 1) + 1;
    }
    char buffer[128];
    std::size_t size = 0;
    if (v < 0.0) buffer[size++] = '-';
    buffer[size++] = '0';
    buffer[size++] = '.';
    for (std::size_t k = 0; k < count; ++k) buffer[size++] = digits[k];
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const char sign = exponent < 0 ? '-' : '+';
    int n = 0;
    if (magnitude <= 99) {
        n = std::snprintf(buffer + size, sizeof buffer - size, "E%c%02d", sign, magnitude);
    } else if (magnitude <= 999) {
        n = std::snprintf(buffer + size, sizeof buffer - size, "%c%03d", sign, magnitude);
    } else {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }
    size += static_cast<std::size_t>(n);
    append_right_aligned(out, w, drop_leading_zero(buffer, size, w));
}

}  // namespace

std::string format_i(int w, std::int64_t v) {
    std::string s;
    append_i(s, w, v);
    return s;
}

std::string format_f(int w, int d, double v) {
    std::string s;
    append_f(s, w, d, v);
    return s;
}

std::string format_e(int w, int d, double v) {
    std::string s;
    append_e(s, w, d, v);
    return s;
}

RecordWriter& RecordWriter::i(int w, std::int64_t v) {
    append_i(line_, w, v);
    return *this;
}

RecordWriter& RecordWriter::f(int w, int d, double v) {
    append_f(line_, w, d, v);
    return *this;
}

RecordWriter& RecordWriter::e(int w, int d, double v) {
    append_e(line_, w, d, v);
    return *this;
}

RecordWriter& RecordWriter::a(std::string_view s) {
    line_ += s;
    return *this;
}

RecordWriter& RecordWriter::a(int w, std::string_view s) {
    if (w <= 0) return *this;
    const auto width = static_cast<std::size_t>(w);
    const std::string_view part = s.substr(0, width);
    line_ += part;
    line_.append(width - part.size(), ' ');
    return *this;
}

RecordWriter& RecordWriter::x(int n) {
    if (n > 0) line_.append(static_cast<std::size_t>(n), ' ');
    return *this;
}

RecordWriter& RecordWriter::lit(std::string_view s) {
    line_ += s;
    return *this;
}

RecordWriter& RecordWriter::slash() {
    done_.push_back(std::move(line_));
    line_.clear();
    return *this;
}

const std::string& RecordWriter::str() const {
    return line_;
}

std::string RecordWriter::take() {
    std::string line = std::move(line_);
    line_.clear();
    return line;
}

std::vector<std::string> RecordWriter::lines() const {
    std::vector<std::string> all = done_;
    all.push_back(line_);
    return all;
}

Io write_lines(int unit, const RecordWriter& w) {
    for (const std::string& line : w.lines()) {
        const Io io = write_record(unit, line);
        if (io != Io::ok) return io;
    }
    return Io::ok;
}

RecordReader::RecordReader(std::string_view line) : line_(line) {}

std::string_view RecordReader::field(int w) {
    if (w <= 0) return {};
    const auto start = static_cast<std::size_t>(column_);
    column_ += w;
    if (start >= line_.size()) return {};
    return line_.substr(start, static_cast<std::size_t>(w));
}

bool RecordReader::i(int w, std::int32_t& v) {
    const std::string_view s = field(w);
    std::int64_t value = 0;
    bool negative = false;
    bool seen = false;  // a sign or a digit
    for (const char c : s) {
        if (c == ' ') continue;  // blanks inside a field are ignored
        if ((c == '+' || c == '-') && !seen) {
            negative = (c == '-');
            seen = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
            seen = true;
        } else {
            return false;
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    v = static_cast<std::int32_t>(value);
    return true;
}

namespace {

// The usual short field: blanks, a sign, digits with at most one point, no exponent, and
// a value that one exact multiplication or division gives. False leaves the field to
// parse_real (which gives the same value for every field this takes).
bool quick_real(std::string_view s, int d, double& v) {
    if (s.size() > 18) return false;  // at most 18 digits: no digit is dropped
    std::size_t k = 0;
    const std::size_t n = s.size();
    while (k < n && s[k] == ' ') ++k;
    bool negative = false;
    if (k < n && (s[k] == '+' || s[k] == '-')) negative = (s[k++] == '-');
    std::uint64_t digits = 0;
    int after = 0;
    bool point = false;
    bool any_digit = false;
    for (; k < n; ++k) {
        const char c = s[k];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            any_digit = true;
            if (point) ++after;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c != ' ') {
            return false;
        }
    }
    double value = 0.0;
    if (any_digit) {
        const int power = point ? after : std::max(d, 0);  // value = digits / 10^power
        if (power > 22 || static_cast<double>(digits) >= two_to_53) return false;
        value = static_cast<double>(digits) / powers_of_ten[power];
    }
    v = (negative && value != 0.0) ? -value : value;
    return true;
}

// Any real field: the full form.
bool parse_real(std::string_view s, int d, double& v) {
    // One pass over the field; blanks are ignored. Form: [sign] digits [. digits]
    // [exponent], the exponent a letter E or D with an optional sign, or a sign alone.
    std::size_t k = 0;
    const auto skip_blanks = [&] {
        while (k < s.size() && s[k] == ' ') ++k;
    };
    skip_blanks();
    bool negative = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = (s[k++] == '-');
    std::uint64_t digits = 0;   // significant digits, up to 19
    int significant = 0;
    bool too_many = false;      // more than 19 significant digits: strtod decides
    bool any_digit = false;
    bool point = false;
    long power = 0;             // value = digits * 10^power * 10^exponent
    const std::size_t mantissa_begin = k;  // digits and point up to mantissa_end, blanks
                                            // left out, are the text for the strtod path
    for (skip_blanks(); k < s.size(); ++k, skip_blanks()) {
        const char c = s[k];
        if (c >= '0' && c <= '9') {
            any_digit = true;
            if (significant < 19) {
                digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
                if (digits != 0) ++significant;
                if (point) --power;
            } else {
                too_many = true;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const std::size_t mantissa_end = k;
    long exponent = 0;
    if (k < s.size()) {
        const char c = s[k];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++k;
        else if (c != '+' && c != '-') return false;
        skip_blanks();
        bool exponent_negative = false;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) exponent_negative = (s[k++] == '-');
        skip_blanks();
        if (k == s.size()) return false;
        for (; k < s.size(); ++k, skip_blanks()) {
            if (s[k] < '0' || s[k] > '9') return false;
            if (exponent < 100000) exponent = exponent * 10 + (s[k] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    double value = 0.0;
    if (any_digit) {
        if (!point) exponent -= (d > 0 ? d : 0);  // d implied decimals
        power += exponent;
        if (!too_many && static_cast<double>(digits) < two_to_53 && power >= -22 && power <= 22) {
            // Exact: one correctly rounded multiplication or division.
            const double m = static_cast<double>(digits);
            value = power < 0 ? m / powers_of_ten[-power] : m * powers_of_ten[power];
        } else {
            std::string text;
            for (std::size_t m = mantissa_begin; m < mantissa_end; ++m) {
                if (s[m] != ' ') text.push_back(s[m]);
            }
            text += "e" + std::to_string(exponent);
            value = std::strtod(text.c_str(), nullptr);
        }
        if (!std::isfinite(value)) return false;
    }
    v = (negative && value != 0.0) ? -value : value;
    return true;
}

}  // namespace

bool RecordReader::f(int w, int d, double& v) {
    const std::string_view s = field(w);
    return quick_real(s, d, v) || parse_real(s, d, v);
}

bool RecordReader::f(int w, int d, float& v) {
    double value = 0.0;
    if (!f(w, d, value)) return false;
    if (std::fabs(value) > FLT_MAX) return false;
    v = static_cast<float>(value);
    return true;
}

bool RecordReader::a(int w, std::string& s) {
    const std::string_view part = field(w);
    s.assign(part);
    if (w > 0) s.append(static_cast<std::size_t>(w) - part.size(), ' ');
    return true;
}

RecordReader& RecordReader::x(int n) {
    if (n > 0) column_ += n;
    return *this;
}

int RecordReader::column() const {
    return column_;
}

}  // namespace gittron
