// Shared helpers of the converter tests: foreign test files, a headless window with the
// shown lines collected, a temporary user folder, and a small expansion of card output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/character_table.hpp"
#include "shell/text_lines.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_messages.hpp"
#include "support/headless_session.hpp"

namespace gittron::converter_test {

namespace fs = std::filesystem;

inline fs::path shared_data() { return fs::path(GITTRON_SHARED_DATA); }
inline fs::path own_fixtures() { return fs::path(GITTRON_TEST_DATA) / "structure" / "fixtures" / "foreign"; }

// Path of a foreign test file such as "cif/thpp.cif": the project's copy, else the shared
// test data. Empty when neither holds it (the caller skips, see need_file).
inline fs::path foreign_file(const std::string& name) {
    if (fs::exists(own_fixtures() / name)) return own_fixtures() / name;
    if (fs::exists(shared_data() / name)) return shared_data() / name;
    return {};
}

// True when a missing shared file may be skipped: outside CI, with the folder absent.
inline bool may_skip_shared() { return !fs::exists(shared_data()) && std::getenv("CI") == nullptr; }

#define NEED_FOREIGN_FILE(path_var, name)                                               \
    const ::std::filesystem::path path_var = ::gittron::converter_test::foreign_file(name); \
    if (path_var.empty()) {                                                             \
        if (::gittron::converter_test::may_skip_shared()) GTEST_SKIP() << "no shared test data"; \
        FAIL() << "test file missing: " << (name);                                      \
    }

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Headless window, shown lines kept, a temporary user folder in the directory table.
class ConverterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::start_headless_session();
        char pattern[] = "/tmp/gittron-conv-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        const std::string user = folder_.string() + "/";
        directory_table.rows[kUserFolder] = user;
        directory_table.lengths[kUserFolder] = static_cast<int32_t>(user.size());
    }
    void TearDown() override {
        close_all_units();
        testing_support::stop_keeping_shown_lines();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::vector<std::string> shown_lines() { return split_lines(take_shown_text()); }
    fs::path path(const std::string& name) const { return folder_ / name; }
    void write(const std::string& name, const std::string& text) {
        std::ofstream out(folder_ / name, std::ios::binary);
        out << text;
    }
    // Opens a file on the foreign-file unit as the read command does.
    void open_foreign(const fs::path& file) {
        ASSERT_EQ(open_unit(control_block.foreign_file_unit, file.string(), OpenMode::read_only), Io::ok);
    }
    // The records of the work data-set unit from its current position.
    std::vector<std::string> work_records() {
        std::vector<std::string> records;
        std::string r;
        while (read_record(control_block.work_data_set_unit, r) == Io::ok) records.push_back(r);
        return records;
    }

    fs::path folder_;
};

// A converter fixture that reads foreign files through the data-set reader: the system
// folder of the source tree (space-group file), a card scratch file, and an empty file
// for the cards that follow a data set (never the keyboard).
class ReadPipelineFixture : public ConverterFixture {
protected:
    void SetUp() override {
        ConverterFixture::SetUp();
        prepare();
    }
    void TearDown() override {
        set_model_output_capture(false);
        ConverterFixture::TearDown();
    }
    // Fresh blocks and units for one read.
    void prepare() {
        close_all_units();
        reset_all_blocks();
        set_start_up_characters();
        testing_support::keep_shown_lines();
        const std::string user = folder_.string() + "/";
        directory_table.rows[kUserFolder] = user;
        directory_table.lengths[kUserFolder] = static_cast<int32_t>(user.size());
        testing_support::use_source_system_folder();
        set_model_output_capture(true);
        open_unit(control_block.card_scratch_unit, path("gtn99.sct").string(), OpenMode::unknown);
        write("more.dat", "");
        control_block.current_input_unit = 30;
        open_unit(30, path("more.dat").string(), OpenMode::old_file);
    }
    // Reads a foreign file with the call code (input format x 100) into the model as it
    // stands (units and blocks are not reset).
    void read_foreign(const fs::path& file, int32_t code) {
        open_foreign(file);
        READPD(code);
    }
};

// Atoms of the model that are not cell corners.
inline int32_t model_atoms() {
    int32_t n = 0;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) n += std::abs(atom_table.element_code[i]) == 1 ? 0 : 1;
    return n;
}

// Position of an expanded site: element and fractional coordinates in [0, 1).
struct Site {
    std::string element;
    std::array<double, 3> x{};
};

inline double reduced(double v) { return v - std::floor(v); }

inline double periodic_distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
        double t = std::fabs(a[static_cast<std::size_t>(k)] - b[static_cast<std::size_t>(k)]);
        t = std::min(t, 1.0 - t);
        d = std::max(d, t);
    }
    return d;
}

// Evaluates one row of a symmetry-card operator ("-x+y+1/3") at a position; written
// apart from the converter's own parser on purpose.
inline double evaluate_row(const std::string& row, const std::array<double, 3>& p, bool& ok) {
    double sum = 0.0;
    std::size_t i = 0;
    while (i < row.size()) {
        double sign = 1.0;
        if (row[i] == '+' || row[i] == '-') sign = row[i++] == '-' ? -1.0 : 1.0;
        if (i < row.size() && row[i] >= 'x' && row[i] <= 'z') {
            sum += sign * p[static_cast<std::size_t>(row[i] - 'x')];
            ++i;
            continue;
        }
        std::size_t used = 0;
        const double n = std::stod(row.substr(i), &used);
        i += used;
        double d = 1.0;
        if (i < row.size() && row[i] == '/') {
            ++i;
            d = std::stod(row.substr(i), &used);
            i += used;
        }
        if (used == 0 || d == 0.0) {
            ok = false;
            return 0.0;
        }
        sum += sign * n / d;
    }
    return sum;
}

// Expands the ATOM cards by the SYMM cards (and the identity) into one unit cell;
// images of one atom that coincide are merged.
inline std::vector<Site> expand_cards(const std::vector<std::string>& cards, bool& ok) {
    ok = true;
    std::vector<Site> atoms;
    std::vector<std::array<std::string, 3>> operators{{"x", "y", "z"}};
    for (const std::string& card : cards) {
        if (card.rfind("ATOM ", 0) == 0) {
            std::istringstream in(card.substr(5));
            std::string label;
            Site s;
            in >> label >> s.x[0] >> s.x[1] >> s.x[2];
            std::size_t n = 0;
            while (n < label.size() && std::isalpha(static_cast<unsigned char>(label[n]))) ++n;
            s.element = label.substr(0, n);
            atoms.push_back(s);
        } else if (card.rfind("SYMM ", 0) == 0) {
            std::array<std::string, 3> rows;
            std::istringstream in(card.substr(5));
            for (auto& r : rows) std::getline(in, r, ',');
            operators.push_back(rows);
        }
    }
    std::vector<Site> cell;
    for (const Site& a : atoms) {
        std::vector<Site> images;
        for (const auto& op : operators) {
            Site s{a.element, {}};
            for (int k = 0; k < 3; ++k) s.x[static_cast<std::size_t>(k)] = reduced(evaluate_row(op[static_cast<std::size_t>(k)], a.x, ok));
            bool seen = false;
            for (const Site& t : images) seen = seen || periodic_distance(t.x, s.x) < 0.002;
            if (!seen) images.push_back(s);
        }
        cell.insert(cell.end(), images.begin(), images.end());
    }
    return cell;
}

// One file's entry of cif_unit_cell_sites.txt (or shelx_unit_cell_sites.txt, whose block
// column holds the space group).
struct ExpectedCell {
    std::string file;
    std::string block;
    int sites = 0;
    std::vector<Site> cell;
};

inline std::vector<ExpectedCell> expected_cells(std::vector<std::string>& skipped,
                                                const std::string& fixture = "cif_unit_cell_sites.txt") {
    std::vector<ExpectedCell> out;
    std::ifstream in(own_fixtures() / fixture);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "skip") {
            std::string name;
            words >> name;
            skipped.push_back(name);
        } else if (first == "file") {
            ExpectedCell e;
            int count = 0;
            words >> e.file >> e.block >> e.sites >> count;
            out.push_back(e);
        } else if (!out.empty()) {
            Site s;
            s.element = first;
            words >> s.x[0] >> s.x[1] >> s.x[2];
            out.back().cell.push_back(s);
        }
    }
    return out;
}

// Sites of `expected` without a partner of the same element within tol in `actual`,
// and the sites of `actual` left over.
struct SiteDifference {
    std::vector<Site> missing;
    std::vector<Site> extra;
    bool empty() const { return missing.empty() && extra.empty(); }
    std::size_t size() const { return missing.size() + extra.size(); }
    std::string first() const {
        const bool m = !missing.empty();
        const Site* s = m ? &missing.front() : extra.empty() ? nullptr : &extra.front();
        if (s == nullptr) return "none";
        return std::string(m ? "missing " : "extra ") + s->element + " " + std::to_string(s->x[0]) + " " +
               std::to_string(s->x[1]) + " " + std::to_string(s->x[2]);
    }
};

inline SiteDifference multiset_difference(const std::vector<Site>& expected, std::vector<Site> actual,
                                          double tol = 0.0015) {
    SiteDifference d;
    for (const Site& e : expected) {
        bool found = false;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            if (actual[i].element == e.element && periodic_distance(actual[i].x, e.x) <= tol) {
                actual[i] = actual.back();
                actual.pop_back();
                found = true;
                break;
            }
        }
        if (!found) d.missing.push_back(e);
    }
    d.extra = std::move(actual);
    return d;
}

// Unit cell a, b, c (Angstrom) and alpha, beta, gamma (degrees) of a CELL card.
inline std::array<double, 6> cell_of_cards(const std::vector<std::string>& cards) {
    std::array<double, 6> cell{};
    for (const std::string& card : cards) {
        if (card.rfind("CELL ", 0) != 0) continue;
        std::istringstream in(card.substr(5));
        for (double& v : cell) in >> v;
    }
    return cell;
}

// Element symbol of an element code (letters in base 100, first letter lowest).
inline std::string element_symbol(int32_t code) {
    code = std::abs(code);
    std::string s;
    if (code % 100 >= 1 && code % 100 <= 26) s.push_back(static_cast<char>('A' + code % 100 - 1));
    const int32_t second = code / 100 % 100;
    if (second >= 1 && second <= 26) s.push_back(static_cast<char>('a' + second - 1));
    return s;
}

// The model's atoms as sites of one unit cell, once for every frame the corner
// pseudo-atoms allow: a corner whose three edges have the cell's lengths and angles and
// form a right-handed frame (with equal lengths several frames fit, turned against each
// other). Every other atom is put into fractional coordinates reduced into [0, 1), and
// copies at the same reduced position (cell faces, edges, corners) are merged. Empty
// when no frame fits.
inline std::vector<std::vector<Site>> model_cell_sites(const std::array<double, 6>& cell) {
    using Vec = std::array<double, 3>;
    std::vector<std::vector<Site>> out;
    const AtomTable& t = atom_table;
    std::vector<Vec> corners;
    for (int32_t i = 1; i <= t.atom_count; ++i) {
        if (std::abs(t.element_code[i]) == 1) corners.push_back({t.x[i], t.y[i], t.z[i]});
    }
    const auto sub = [](const Vec& a, const Vec& b) { return Vec{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    const auto dot = [](const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const auto cross = [](const Vec& p, const Vec& q) {
        return Vec{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    const auto angle = [&](const Vec& a, const Vec& b) {
        return std::acos(std::clamp(dot(a, b) / std::sqrt(dot(a, a) * dot(b, b)), -1.0, 1.0)) * 180.0 / std::numbers::pi;
    };
    const double length_tol = 0.01, angle_tol = 0.1;
    const std::size_t n = corners.size();
    for (std::size_t o = 0; o < n; ++o) {
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                for (std::size_t k = 0; k < n; ++k) {
                    if (i == o || j == o || k == o || i == j || i == k || j == k) continue;
                    const Vec u = sub(corners[i], corners[o]), v = sub(corners[j], corners[o]), w = sub(corners[k], corners[o]);
                    if (std::fabs(std::sqrt(dot(u, u)) - cell[0]) > length_tol ||
                        std::fabs(std::sqrt(dot(v, v)) - cell[1]) > length_tol ||
                        std::fabs(std::sqrt(dot(w, w)) - cell[2]) > length_tol) {
                        continue;
                    }
                    if (std::fabs(angle(v, w) - cell[3]) > angle_tol || std::fabs(angle(u, w) - cell[4]) > angle_tol ||
                        std::fabs(angle(u, v) - cell[5]) > angle_tol) {
                        continue;
                    }
                    const double det = dot(u, cross(v, w));
                    if (det <= 0.0) continue;
                    // Rows of the inverse of the axis matrix: the reciprocal vectors.
                    const std::array<Vec, 3> reciprocal = {cross(v, w), cross(w, u), cross(u, v)};
                    std::vector<Site> sites;
                    for (int32_t a = 1; a <= t.atom_count; ++a) {
                        if (std::abs(t.element_code[a]) == 1) continue;
                        const Vec d = sub({t.x[a], t.y[a], t.z[a]}, corners[o]);
                        Site s{element_symbol(t.element_code[a]), {}};
                        for (std::size_t c = 0; c < 3; ++c) s.x[c] = reduced(dot(reciprocal[c], d) / det + 1e-7);
                        bool seen = false;
                        for (const Site& q : sites) seen = seen || (q.element == s.element && periodic_distance(q.x, s.x) < 0.002);
                        if (!seen) sites.push_back(s);
                    }
                    out.push_back(std::move(sites));
                }
            }
        }
    }
    return out;
}

// The model's unit cell compared with the wanted sites: the smallest difference over the
// frames the corners allow (equal cell lengths allow several). No frame at all gives every
// wanted site as missing.
inline SiteDifference best_cell_difference(const std::vector<Site>& wanted, const std::array<double, 6>& cell) {
    SiteDifference best;
    best.missing = wanted;
    bool first = true;
    const std::vector<Site> probe(wanted.begin(),
                                  wanted.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(wanted.size(), 12)));
    for (const std::vector<Site>& sites : model_cell_sites(cell)) {
        // A quick test of the frame on a few sites before the whole comparison.
        if (!first && !multiset_difference(probe, sites, 0.002).missing.empty()) continue;
        SiteDifference d = multiset_difference(wanted, sites, 0.002);
        if (first || d.size() < best.size()) best = std::move(d);
        first = false;
        if (best.empty()) break;
    }
    return best;
}

// The cards that begin with a word, in order.
inline std::vector<std::string> cards_starting(const std::vector<std::string>& cards, const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& card : cards) {
        if (card.rfind(word, 0) == 0) out.push_back(card);
    }
    return out;
}

// The missing sites of a difference whose position no wanted site of another element
// holds (two elements on one site: the reader keeps the first atom of the position).
inline std::vector<Site> missing_sites_not_shared(const SiteDifference& d, const std::vector<Site>& wanted) {
    std::vector<Site> out;
    for (const Site& m : d.missing) {
        bool shared = false;
        for (const Site& w : wanted) shared = shared || (w.element != m.element && periodic_distance(w.x, m.x) < 0.002);
        if (!shared) out.push_back(m);
    }
    return out;
}

}  // namespace gittron::converter_test
