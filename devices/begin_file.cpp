#include "devices/begin_file.hpp"

#include <string_view>

#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/messages.hpp"

namespace gittron {

namespace {

constexpr std::size_t kBlockLineLimit = 1000;  // lines of one block kept at most

bool is_text(std::string_view s, bool escape_allowed) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\t' || (escape_allowed && u == 27)) continue;
        if (u < 32 || u == 127) return false;
    }
    return true;
}

}  // namespace

BeginBlock read_begin_block(bool escape_allowed) {
    BeginBlock b;
    const int unit = control_block.begin_file_unit;
    if (!unit_is_open(unit)) return b;
    bool text = true;
    std::string line;
    while (read_record(unit, line) == Io::ok) {
        if (line.size() > 80) line.resize(80);
        if ((!line.empty() && line[0] == '#') || (line.size() >= 2 && line[1] == '#')) continue;
        ++b.counted;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (line.size() < 3) break;
        if (!is_text(line, escape_allowed)) text = false;
        if (b.lines.size() < kBlockLineLimit) b.lines.push_back(line);
    }
    // A begin file that is not text is not copied: the program's own lines are used.
    if (!text) {
        WRITS(kMessageInappropriateFile);
        return {};
    }
    return b;
}

}  // namespace gittron
