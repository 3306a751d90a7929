// Reads back the lines a PostScript plot file of the program draws: its drawing text after
// the prolog and palette, with the moves P (absolute), M, W, S and the draws D, H, V
// (relative), in the file's units (device units of the PostScript device). A draw to the
// point the pen stands on is kept: PostScript paints it as a dot.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace gittron::e2e {

struct DrawnLine {
    long x1, y1, x2, y2;
};

inline std::vector<DrawnLine> postscript_lines(const std::string& ps) {
    std::vector<DrawnLine> lines;
    // The drawing text follows the last definition line (the palette).
    const size_t last_def = ps.rfind(" def");
    const size_t start = last_def == std::string::npos ? 0 : ps.find('\n', last_def);
    std::istringstream in(start == std::string::npos ? std::string() : ps.substr(start));
    std::vector<double> numbers;
    long x = 0, y = 0;
    for (std::string token; in >> token;) {
        if (token == "end") break;
        char* tail = nullptr;
        const double v = std::strtod(token.c_str(), &tail);
        if (tail != token.c_str() && *tail == '\0') {
            numbers.push_back(v);
            continue;
        }
        const long a = numbers.empty() ? 0 : static_cast<long>(numbers[0]);
        const long b = numbers.size() < 2 ? 0 : static_cast<long>(numbers[1]);
        const long x0 = x, y0 = y;
        if (token == "P") {
            x = a;
            y = b;
        } else if (token == "M" || token == "D") {
            x += a;
            y += b;
        } else if (token == "W" || token == "H") {
            x += a;
        } else if (token == "S" || token == "V") {
            y += a;
        }
        if (token == "D" || token == "H" || token == "V") lines.push_back({x0, y0, x, y});
        numbers.clear();
    }
    return lines;
}

}  // namespace gittron::e2e
