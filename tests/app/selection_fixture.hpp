// Fixture of the selection tests: command lines run through the real command reader as a
// start-up command file (so that the searches' key polls read no typed line), and the marks
// of every selection are taken when the command acts on them (at its parameter-changer
// call), before the command reader takes them back.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/selection.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "app/commands/command_reader.hpp"
#include "shell/command_reader.hpp"
#include "app/commands/group_services.hpp"
#include "structure/atom_flags.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron::testing_support {

// The marks of one selection as the command saw them.
struct Marks {
    std::set<int32_t> atoms;  // atom numbers with a negative element code
    std::set<int32_t> bonds;  // bond numbers with a negative bond code
    int32_t state = 0;
    std::string line;  // the command line
};

class SelectionSession : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        set_group_call_observer([this](std::string_view routine, int32_t) {
            if (routine != "CHAPAR") return;
            Marks m;
            for (int32_t i = 1; i <= atoms_in_use(); ++i) {
                if (atom_table.element_code[i] < 0) m.atoms.insert(i);
            }
            for (int32_t b = 1; b <= bond_slots_in_use(); ++b) {
                if (bond_table.bond_code[b] < 0) m.bonds.insert(b);
            }
            m.state = command_reader.hide_mark;
            m.line = std::string(command_reader.card_line.slice(1, command_reader.card_line.length()));
            marks_.push_back(m);
        });
    }
    void TearDown() override {
        set_group_call_observer(nullptr);
        SessionFixture::TearDown();
    }

    // Runs the lines as the start-up command file (every line is shown as it is read).
    void session(const std::vector<std::string>& lines) {
        std::string text = "L E 0\n";
        for (const auto& line : lines) text += line + "\n";
        write("gtn99.ini", text + "Q X\n");
        // A further session of the same test starts from the keyboard again.
        close_unit(25);
        control_block.next_replay_unit = 25;
        control_block.current_input_unit = control_block.keyboard_unit;
        open_unit(25, path("gtn99.ini").string(), OpenMode::old_file);
        marks_.clear();
        echoed_ = {"L E 0", "Q X"};
        for (const auto& line : lines) echoed_.insert(line);
        READCO();
        shown_ = shown_lines();
    }

    // The lines shown after a command line (up to the next line read).
    std::vector<std::string> answer_to(const std::string& line) const {
        std::vector<std::string> out;
        auto at = std::find(shown_.begin(), shown_.end(), line);
        if (at == shown_.end()) return {"<line not shown>"};
        for (++at; at != shown_.end() && echoed_.count(*at) == 0; ++at) out.push_back(*at);
        return out;
    }

    // Atom label text, trimmed ("C1", "H6").
    static std::string label(int32_t atom) {
        std::string t = atom_label_text(atom_table.element_code[atom], atom_table.label_code[atom]);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    static std::string names(const std::set<int32_t>& atoms) {
        std::string out;
        for (int32_t a : atoms) out += (out.empty() ? "" : " ") + label(a);
        return out;
    }
    static std::string bond_names(const std::set<int32_t>& bonds) {
        std::vector<std::string> parts;
        for (int32_t b : bonds) {
            const int32_t code = bond_table.bond_code[b];
            parts.push_back(label(bond_first_atom(code)) + "-" + label(bond_second_atom(code)));
        }
        std::sort(parts.begin(), parts.end());
        std::string out;
        for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
        return out;
    }

    std::vector<Marks> marks_;
    std::vector<std::string> shown_;
    std::set<std::string> echoed_;  // the session's lines (shown as they are read)
};

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::filesystem::path source_tests_folder() {
    return std::filesystem::path(GITTRON_SOURCE_DATA).parent_path() / "tests";
}

}  // namespace gittron::testing_support
