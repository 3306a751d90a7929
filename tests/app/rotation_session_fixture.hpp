// Fixture of the rotation tests: a NaCl cell read and drawn, then lines and rotation keys
// typed into the real command reader. Typed lines reach only line reads (as in a batch
// run), so the rotation's key polls take only the keys typed for it.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/commands/command_reader.hpp"
#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "devices/device_layer.hpp"
#include "panel/rotation_words.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "tests/analysis/parameter_fixture.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron::testing_support {

// One typed line, or keys typed while a rotation runs.
struct Typed {
    std::string line;
    std::vector<int> keys;
    Typed(const char* text) : line(text) {}  // NOLINT: lines are written as plain strings
    Typed(std::string text) : line(std::move(text)) {}  // NOLINT
    Typed(std::initializer_list<int> k) : keys(k) {}
};

inline constexpr const char* kNaClCell =
    "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBDIS Na Cl 2.5 3.0\nEND\n";

using Position = std::array<double, 3>;

class RotationSession : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        headless::keep_typed_lines_for_line_reads(true);
        write("nacl.dat", kNaClCell);
        // The screen selected as at start-up.
        select_screen_as_at_start_up();
        GRAFTM(GraphicsService::background);
    }

    // Types the entries, then Q (unless quit is false), into a session whose start-up file
    // only returns.
    void session(const std::vector<Typed>& typed, bool quit = true) {
        write("gtn99.ini", "Y R\n");
        close_unit(25);
        control_block.next_replay_unit = 25;
        control_block.current_input_unit = control_block.keyboard_unit;
        open_unit(25, path("gtn99.ini").string(), OpenMode::old_file);
        for (const Typed& t : typed) {
            if (t.keys.empty()) {
                headless::type_line(t.line);
            } else {
                for (int k : t.keys) headless::type_keys({k});
            }
        }
        if (quit) headless::type_line("Q");
        READCO();
    }

    static std::vector<Position> positions() {
        std::vector<Position> out;
        for (int32_t i = 1; i <= atom_table.count(); ++i) out.push_back({atom_table.x[i], atom_table.y[i], atom_table.z[i]});
        return out;
    }

    // The lines the last session left in the log, without its header, window line and Q.
    std::vector<std::string> last_session_lines() {
        std::vector<std::string> all = log_lines();
        std::vector<std::string> out;
        for (std::string& l : all) {
            while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
            if (l.rfind("# A GITTRON", 0) == 0) {
                out.clear();
                continue;
            }
            if (l.rfind("Y Window", 0) == 0 || l == "Q") continue;
            out.push_back(l);
        }
        return out;
    }
};

// p turned by angle (radians) about screen axis 1, 2 or 3, as the program turns.
inline Position turned(Position p, int axis, double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double x = p[0], y = p[1], z = p[2];
    if (axis == 3) return {x * c - y * s, x * s + y * c, z};
    if (axis == 2) return {z * s + x * c, y, z * c - x * s};
    return {x, y * c - z * s, y * s + z * c};
}

}  // namespace gittron::testing_support
