// The floor of reading a PDB file: what a plain program needs for the same work, to compare
// the program's read + bonds with. It reads the file, parses the coordinates and the element
// of every ATOM and HETATM record (fixed columns, no cards), then finds the bonds with a
// uniform grid and the program's covalent criterion ((|ri| + |rj|)^2 x (ti + tj) / 2 >= d^2,
// radii and factors from the element table).
//
//     read_floor FILE.pdb
//
// Prints the seconds of the parse (file read included) and of the bond search, as wall and as
// processor time, then the atom and bond counts: "0.0041 0.0032 0.0040 0.0031 22194 22711".
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "common/element_table.hpp"
#include "structure/element_data.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the whole file into memory, turns its atom records into a flat array and counts the bonded
// pairs without storing them. The element lookup happens during parsing, so the bond search works
// on the array alone. That search sorts the atoms into grid cells by counting, then compares each
// atom with those in its own and the adjacent cells. Both clocks are read before the file is
// opened, after the parse and after the search, which gives the two intervals that are printed.
double processor_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Radius and tolerance factor are copied into each atom so that the inner loop of the bond search
// needs no table access.
struct Atom {
    float x, y, z;
    float radius, factor;
};

// A fixed-width decimal field such as " -12.345".
float field(const char* p, int width) {
    int k = 0;
    while (k < width && p[k] == ' ') ++k;
    bool negative = false;
    if (k < width && p[k] == '-') {
        negative = true;
        ++k;
    }
    // scale stays 0 until the point is met, then grows tenfold with each digit: "-12.345" gives v
    // = 12345 and scale = 1000, hence -12.345. Without a point the digits are taken as a whole
    // number, and a blank field gives 0.
    double v = 0, scale = 0;
    for (; k < width; ++k) {
        const char c = p[k];
        if (c == '.') {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            scale *= 10;
        }
    }
    if (scale > 1) v /= scale;
    return static_cast<float>(negative ? -v : v);
}

int32_t element_of(const char* line, std::size_t length) {
    char symbol[3] = {0, 0, 0};
    auto letters = [&](std::size_t from) {
        int n = 0;
        for (std::size_t c = from; c < from + 2 && c < length; ++c) {
            const char ch = line[c];
            // Skipping blanks and digits lets " C" give "C" and "1H" give "H".
            if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) continue;
            // The second letter is lowered, so "FE" becomes "Fe".
            symbol[n] = n == 0 ? ch : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            ++n;
        }
        symbol[n] = 0;
        return n;
    };
    // The element columns 77-78 come first. When they hold no letter or the line is too short, the
    // start of the atom name in columns 13-14 is used, where " CA" gives carbon and "CA" gives
    // calcium.
    if (letters(76) == 0) letters(12);
    return gittron::element_code_of_symbol(symbol);
}

std::vector<Atom> parse(const std::string& text) {
    std::vector<Atom> atoms;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline; it then ends with the text.
        if (end == std::string::npos) end = text.size();
        const char* line = text.data() + start;
        const std::size_t length = end - start;
        // The last coordinate field covers offsets 46 to 53, so 54 characters are the least that
        // keep all three reads inside the line.
        if (length >= 54 && (std::memcmp(line, "ATOM", 4) == 0 || std::memcmp(line, "HETA", 4) == 0)) {
            const int32_t n = gittron::element_entry(element_of(line, length));
            const int32_t packed = n > 0 ? gittron::element_table.packed_radii[n] : 0;
            // An element without a table entry still becomes an atom, with radius 2.2.
            const float radius = n > 0 ? gittron::vdw_radius_of(packed) : 2.2f;
            atoms.push_back({field(line + 30, 8), field(line + 38, 8), field(line + 46, 8), radius,
                             gittron::tolerance_factor_of_entry(n)});
        }
        start = end + 1;
    }
    return atoms;
}

std::size_t bonds(const std::vector<Atom>& atoms) {
    // Without atoms the bounds below would keep their inverted start values and give a meaningless
    // grid size.
    if (atoms.empty()) return 0;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    float widest = 0;
    for (const Atom& a : atoms) {
        const float p[3] = {a.x, a.y, a.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
        // This is the squared bonding reach of two atoms of the same kind: radius 0.7 and factor 1
        // give 1.96, a reach of 1.4.
        widest = std::max(widest, 4 * a.radius * a.radius * a.factor);
    }
    // The search goes only one cell to each side, so a smaller cell could lose bonds. The added
    // constant keeps the divisor above zero even when widest is 0.
    const float cell = std::sqrt(widest) * 1.001f + 1e-4f;
    int dims[3];
    // The added 1 gives a flat or single-atom model one cell per axis; a span of 10 with cells of
    // 3 gives 4.
    for (int k = 0; k < 3; ++k) dims[k] = static_cast<int>((hi[k] - lo[k]) / cell) + 1;
    auto coord = [&](float v, int k) { return std::min(static_cast<int>((v - lo[k]) / cell), dims[k] - 1); };
    const std::size_t cells = static_cast<std::size_t>(dims[0]) * dims[1] * dims[2];
    std::vector<int32_t> start(cells + 1, 0), order(atoms.size());
    std::vector<int32_t> cell_of(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const Atom& a = atoms[i];
        // x varies fastest, so cells adjacent in x are also adjacent in the sorted order; the row
        // scan below relies on this.
        cell_of[i] = (coord(a.z, 2) * dims[1] + coord(a.y, 1)) * dims[0] + coord(a.x, 0);
        // Counting one place further on lets the running sum produce start positions: cell counts
        // 2, 0, 3 become 0, 2, 2, 5, and cell c occupies start[c] up to start[c + 1].
        ++start[static_cast<std::size_t>(cell_of[i]) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    // Filling advances these positions, so it works on a copy and leaves the cell ranges in start
    // intact.
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < atoms.size(); ++i) order[static_cast<std::size_t>(fill[static_cast<std::size_t>(cell_of[i])]++)] = static_cast<int32_t>(i);
    std::size_t found = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const Atom& a = atoms[i];
        const int cx = coord(a.x, 0), cy = coord(a.y, 1), cz = coord(a.z, 2);
        for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, dims[2] - 1); ++z) {
            for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, dims[1] - 1); ++y) {
                const std::size_t row = (static_cast<std::size_t>(z) * dims[1] + y) * dims[0];
                // Up to three neighbouring cells of a row form one unbroken range, cut off at the
                // grid edges.
                const int32_t from = start[row + std::max(cx - 1, 0)], to = start[row + std::min(cx + 1, dims[0] - 1) + 1];
                for (int32_t m = from; m < to; ++m) {
                    const auto j = static_cast<std::size_t>(order[static_cast<std::size_t>(m)]);
                    // Counts each pair once, from its lower index, and skips the atom itself.
                    if (j <= i) continue;
                    const Atom& b = atoms[j];
                    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
                    const float d2 = dx * dx + dy * dy + dz * dz;
                    const float sum = a.radius + b.radius;
                    // Radii 0.8 and 0.7 with factors of 1 bond up to a distance of 1.5. Atoms
                    // closer than 0.01, such as duplicates at one position, are not counted.
                    if (sum * sum * (a.factor + b.factor) / 2.0f >= d2 && d2 >= 0.0001f) ++found;
                }
            }
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_floor FILE.pdb\n");
        return 2;
    }
    const auto t0 = Clock::now();
    const double p0 = processor_seconds();
    std::string text;
    if (std::FILE* f = std::fopen(argv[1], "rb")) {
        std::fseek(f, 0, SEEK_END);
        // ftell returns -1 on failure, which is taken as an empty file instead of a huge size.
        text.resize(static_cast<std::size_t>(std::max(0L, std::ftell(f))));
        std::fseek(f, 0, SEEK_SET);
        // The text is cut to the bytes actually read, so a short read leaves no zero bytes to
        // parse.
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
    } else {
        std::fprintf(stderr, "read_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<Atom> atoms = parse(text);
    const auto t1 = Clock::now();
    const double p1 = processor_seconds();
    const std::size_t found = bonds(atoms);
    const auto t2 = Clock::now();
    const double p2 = processor_seconds();
    std::printf("%.6f %.6f %.6f %.6f %zu %zu\n", std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count(), p1 - p0, p2 - p1, atoms.size(), found);
    return 0;
}
