/*
 * Keeps a text file in memory as records and moves a position over them the way a sequential file
 * does, so rewinding and stepping back cost no file access. The free functions cut fixed columns
 * out of a record, turn them into integers and write integers back at a fixed width.
 */
#include "manual/record_file.hpp"

#include <cctype>
#include <fstream>
#include <limits>

namespace gittron {

namespace {
// A manual file is a few thousand lines; beyond this the rest counts as missing.
constexpr std::size_t kMaxRecords = 1000000;
}  // namespace

bool RecordFile::open(const std::filesystem::path& path) {
    records_.clear();
    position_ = 0;
    open_ = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (records_.size() < kMaxRecords && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        records_.push_back(line);
    }
    // Reaching the end also stops getline, so only a real read error discards what was loaded.
    if (in.bad()) {
        records_.clear();
        return false;
    }
    open_ = true;
    return true;
}

bool RecordFile::read(std::string& record) {
    if (position_ >= records_.size()) {
        // With 3 records the position becomes 4; one step back gives 3, where a read reports the
        // end again, and a second step back gives the last record.
        position_ = records_.size() + 1;
        record.clear();
        return false;
    }
    record = records_[position_++];
    return true;
}

void RecordFile::backspace() {
    if (position_ > 0) --position_;
}

std::string record_field(const std::string& record, int first, int width) {
    std::string field(static_cast<std::size_t>(width), ' ');
    for (int i = 0; i < width; ++i) {
        const std::size_t at = static_cast<std::size_t>(first - 1 + i);
        if (at < record.size()) field[static_cast<std::size_t>(i)] = record[at];
    }
    return field;
}

bool read_integer_field(const std::string& field, int& value) {
    long long v = 0;
    bool negative = false, sign_seen = false, digit_seen = false;
    for (const char c : field) {
        if (c == ' ') continue;
        if ((c == '-' || c == '+') && !sign_seen && !digit_seen) {
            sign_seen = true;
            negative = c == '-';
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
        digit_seen = true;
        v = v * 10 + (c - '0');
        // Testing after each digit keeps v from overflowing on long fields. The magnitude is
        // limited before the sign is applied, so -2147483648 is refused too.
        if (v > std::numeric_limits<int>::max()) return false;
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
}

std::string integer_field(long long value, int width) {
    std::string digits = std::to_string(value);
    if (digits.size() > static_cast<std::size_t>(width)) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

}  // namespace gittron
