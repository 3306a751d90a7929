// Whole-program reads of CIF files with faults of the syntax, "Use Xtaldataf 6": a fault in
// items the conversion does not use, or an incomplete last row of a loop it uses, is read
// past with a note naming its line and " CIF file probably not OK !!", and the model is
// built; a fault inside the atom or operator rows, or rows out of step, is refused, naming
// the line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

// The project's copy of a foreign test file, else the shared test data's ("" when neither).
std::string cif_text(const std::string& name) {
    for (const fs::path& folder : {fs::path(GITTRON_TEST_DATA) / "structure" / "fixtures" / "foreign",
                                   fs::path(GITTRON_SHARED_DATA)}) {
        if (fs::exists(folder / name)) return read_text_file(folder / name);
    }
    return {};
}

// Shown lines without their leading and trailing blanks.
std::vector<std::string> shown(const RunResult& run) {
    std::vector<std::string> out;
    for (const std::string& line : run.stdout_lines()) {
        const auto from = line.find_first_not_of(' ');
        if (from == std::string::npos) continue;
        out.push_back(line.substr(from, line.find_last_not_of(" \r") + 1 - from));
    }
    return out;
}

// The lines one read command showed: from its echo up to the next command.
std::vector<std::string> lines_of(const std::vector<std::string>& lines, const std::string& file) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : lines) {
        if (l.rfind(">>>", 0) == 0) in = l.find("\"" + file + "\"") != std::string::npos;
        else if (in) out.push_back(l);
    }
    return out;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

constexpr const char* kCell =
    "_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\n";
constexpr const char* kAtomTags =
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";

TEST(CifSyntaxFaults, ReadPastWhereTheConversionDoesNotNeedTheItems) {
    struct Case {
        std::string file;
        std::string text;        // "" reads the file of that name from the test data
        std::vector<std::string> fault;  // the note lines naming the fault
        std::string report;      // the model's report; "" when refused
        std::string reason;      // the line that says why it was refused
    };
    const std::string operator_tags = "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n";
    const std::string nacl = std::string("data_nacl\n_chemical_formula_sum 'Cl Na'\n") + kCell + kAtomTags +
                             "Na1 0 0 0\nCl1 0.5 0.5 0.5\n";
    const std::vector<Case> cases = {
        // A stray tag inside the atom loop ends it; its values have no tag.
        {"cif-bad/Er-Erbium_parse-error.cif", "",
         {"+++ CIF: syntax error on line 82 read past +++", "3 values without a tag, from '0.33333'"},
         "2 atoms +   8 corners", ""},
        // The incomplete last row of the atom loop is dropped; the 8 rows before it stay.
        {"cif-bad/Se-Selenium_loop-count.cif", "",
         {"+++ CIF: syntax error on line 67 read past +++", "loop of _atom_site_label: 34 values for 4 columns"},
         "32 atoms +   8 corners", ""},
        // A loop of scattering factors that is never read: the block is still refused, but
        // for its superspace symmetry.
        {"cif-bad/drawxtl-cszn_mod_loop-count.cif", "",
         {"+++ CIF: syntax error on line 304 read past +++", "loop of _atom_type_symbol: 38 values for 13 columns"},
         "", "*** CIF: superspace symmetry (modulated structure) not supported ***"},
        // The same fault in a file of our own that converts.
        {"type_loop.cif", nacl + "loop_\n_atom_type_symbol\n_atom_type_oxidation_number\nNa 1\nCl -1\nO\n",
         {"+++ CIF: syntax error on line 22 read past +++", "loop of _atom_type_symbol: 5 values for 2 columns"},
         "27 atoms +   8 corners", ""},
        // A quote left open in a text the conversion does not read.
        {"open_quote.cif", "data_nacl\n_publ_section_title 'Rock salt\n" + nacl.substr(10),
         {"+++ CIF: syntax error on line 2 read past +++", "quoted value not closed on its line"},
         "27 atoms +   8 corners", ""},
        // A value missing in the middle of the atom rows: every later row would be shifted.
        {"shifted.cif", std::string("data_nacl\n") + kCell + kAtomTags + "Na1 0 0 0\nCl1 0.5 0.5\nNa2 0.25 0.25 0.25\n",
         {}, "", "*** CIF: syntax error on line 15, rows out of step ***"},
        // Quotes left open at the end of atom row 2 and the start of row 5: each takes the
        // rest of its line as one value, so rows 3 and 4 would be read one column late.
        {"cif-bad/atom_rows_open_quotes.cif", "", {"quoted value not closed on its line"}, "",
         "*** CIF: syntax error on line 23 in the atom rows ***"},
        // Quartz's two atom rows on one line, a value missing: Si1 would take O1's label.
        {"cif-bad/quartz_rows_joined.cif", "", {"loop of _atom_site_label: 19 values for 10 columns"}, "",
         "*** CIF: syntax error on line 71, rows out of step ***"},
        // A value missing from the Si1 row and one too many in the O1 row: a whole count, but
        // the second row starts within the first row's line.
        {"cif-bad/quartz_value_moved.cif", "", {"loop of _atom_site_label: row 2 starts within a line"}, "",
         "*** CIF: syntax error on line 72, rows out of step ***"},
        // A quote left open in the operator rows.
        {"operator_quote.cif",
         std::string("data_nacl\n") + kCell + operator_tags + "1 'x,y,z'\n2 '-x,-y,-z\n3 'x,-y,z'\n" + kAtomTags +
             "Na1 0 0 0\n",
         {"quoted value not closed on its line"}, "", "*** CIF: syntax error on line 13 in the symmetry operators ***"},
        // Rows that wrap unevenly, each starting a line, and operators all on one line: no fault.
        {"wrapped_rows.cif",
         std::string("data_nacl\n") + kCell + "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z' '-x,-y,-z'\n" + kAtomTags +
             "Na1 0 0\n0\nCl1\n0.5 0.5 0.5\n",
         {}, "9 atoms +   8 corners", ""},
        // Two rows on every line: no fault.
        {"packed_rows.cif",
         std::string("data_nacl\n") + kCell + kAtomTags + "Na1 0 0 0 Cl1 0.5 0.5 0.5\nNa2 0.5 0.5 0 Cl2 0 0 0.5\n", {},
         "27 atoms +   8 corners", ""},
    };
    RunOptions options;
    std::vector<std::string> lines;
    std::vector<const Case*> run_cases;
    std::string missing;  // files of the shared test data that are not there
    for (const Case& c : cases) {
        const std::string name = fs::path(c.file).filename().string();
        options.files[name] = c.text.empty() ? cif_text(c.file) : c.text;
        if (options.files[name].empty()) {
            missing += " " + c.file;
            options.files.erase(name);
            continue;
        }
        lines.push_back("U X 6 \"" + name + "\"");
        run_cases.push_back(&c);
    }
    lines.push_back("Q");
    const RunResult run = run_gittron(lines, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::vector<std::string> all = shown(run);
    for (const Case* c : run_cases) {
        SCOPED_TRACE(c->file);
        const std::vector<std::string> read = lines_of(all, fs::path(c->file).filename().string());
        for (const std::string& f : c->fault) EXPECT_TRUE(has(read, f)) << f << "\n" << run.describe();
        const bool faulty = !c->fault.empty() || c->report.empty();
        EXPECT_EQ(has(read, "CIF file probably not OK !!"), faulty) << run.describe();
        if (c->report.empty()) {
            EXPECT_TRUE(has(read, c->reason)) << run.describe();
            EXPECT_TRUE(has(read, "READ or File ERROR !!")) << run.describe();
        } else {
            EXPECT_TRUE(has(read, c->report)) << run.describe();
            EXPECT_FALSE(has(read, "READ or File ERROR !!")) << run.describe();
        }
    }
    // The cases whose file is only in the shared test data were left out: say so.
    GITTRON_NEEDS(missing.empty(), "missing shared test data:" + missing);
}

}  // namespace
}  // namespace gittron::e2e
