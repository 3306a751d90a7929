// A foreign file read at once gives what reading it record by record through its unit gives
// (the plain path): the work file, the card scratch file, the shown lines and the model, for
// the shared PDB and SHELX files, the layout fixtures, and odd files (line ends, NULs, a line
// too long to be read at once, no last line end, records the PDB converter skips or cannot
// read, more atoms than the model holds).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/limits.hpp"
#include "platform/runtime_units.hpp"
#include "structure/foreign_records.hpp"
#include "structure/model_messages.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

// These codes go to read_foreign with the file name. The tests choose one by folder or by file
// extension, so a file in the wrong place is read as the wrong format.
constexpr int32_t kShelxWithSymmetry = 200, kCsd = 300, kIcsd = 400, kStn = 500, kPdb = 600;

class ForeignReadAtOnceTest : public ReadPipelineFixture {
protected:
    // Everything a read leaves, as text.
    std::string read_with(const fs::path& file, int32_t code, bool at_once) {
        // expect_same runs this function twice on the same tables and files, so prepare comes
        // before each read; anything left over from the first read could pass for a difference
        // between the two paths.
        prepare();
        set_foreign_file_read_at_once(at_once);
        read_foreign(file, code);
        // The work and scratch files are read back by name below, so whatever their units still
        // hold has to reach the disk first.
        flush_all_units();
        std::string out = "shown:\n";
        for (const std::string& l : take_model_lines()) {
            // rfind with start position 0 matches just the beginning of the line, so a line with
            // this text further in is kept. CPU time changes from run to run and would break the
            // comparison.
            if (l.rfind("    (CPU-time used:", 0) != 0) out += l + "\n";  // the clock's line
        }
        out += "work file:\n" + read_text(path("gtn99.cnv")) + "scratch:\n" + read_text(path("gtn99.sct"));
        char line[160];
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            // %a prints the exact bits of a number in hexadecimal, so coordinates or radii that
            // differ in the last place give different text, which a rounded decimal form could
            // hide.
            std::snprintf(line, sizeof line, "%d %d %d %a %a %a %a %d\n", atom_table.element_code[i], atom_table.label_code[i],
                          atom_table.colour_code[i], atom_table.x[i], atom_table.y[i], atom_table.z[i], atom_table.radius[i],
                          atom_table.flag_word[i]);
            out += line;
        }
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) out += std::to_string(bond_table.bond_code[b]) + "\n";
        return out;
    }
    void expect_same(const fs::path& file, int32_t code) {
        SCOPED_TRACE(file.string());
        const std::string plain = read_with(file, code, false);
        // The plain result is already held as a string, so the second read may overwrite the files
        // and tables it came from.
        EXPECT_EQ(read_with(file, code, true), plain);
        EXPECT_NE(plain.find("work file:\n"), std::string::npos);
    }
};

std::string atom_record(int serial, const char* name, int residue, double x, double y, double z, const char* element) {
    char line[96];
    // The widths keep the fixed PDB columns: x, y and z take columns 31 to 38, 39 to 46 and 47 to
    // 54, and the element ends in 78.
    std::snprintf(line, sizeof line, "ATOM  %5d %-4s ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00          %2s", serial, name, residue,
                  x, y, z, element);
    return line;
}

TEST_F(ForeignReadAtOnceTest, SharedAndFixtureFilesReadAsRecordByRecord) {
    int files = 0;
    for (const auto& [folder, code] : std::vector<std::pair<std::string, int32_t>>{{"pdb", kPdb}, {"shelx", kShelxWithSymmetry}}) {
        if (!fs::exists(shared_data() / folder)) continue;
        for (const auto& entry : fs::directory_iterator(shared_data() / folder)) {
            if (entry.path().filename().string().find("4JSV") != std::string::npos) continue;  // large: the benchmark compares it
            expect_same(entry.path(), code);
            ++files;
        }
    }
    // No exists test here, unlike the shared folders: these fixtures are required, and the
    // iterator throws if their folder is missing.
    for (const auto& entry : fs::directory_iterator(own_fixtures() / "layouts")) {
        const std::string ext = entry.path().extension().string();
        expect_same(entry.path(), ext == ".csd" ? kCsd : ext == ".icsd" ? kIcsd : kStn);
        ++files;
    }
    // Guards against passing on nearly empty folders, since a missing shared folder is just
    // skipped above.
    if (files < 20 && !may_skip_shared()) ADD_FAILURE() << "only " << files << " files read";
}

TEST_F(ForeignReadAtOnceTest, OddFilesReadAsRecordByRecord) {
    const std::string a1 = atom_record(1, "N", 1, 11.104, 6.134, -6.504, "N");
    const std::string a2 = atom_record(2, "CA", 1, 11.639, 6.071, -5.147, "C");
    // A width of 8 is a minimum: -1234.500 takes nine characters and pushes y and z one column to
    // the right.
    const std::string a3 = atom_record(3, "C", 2, -1234.5, 0.5, 99.999, "C");
    const std::string het = "HETATM    4 ZN    ZN A 301      10.000  -2.000   3.500  1.00  0.00          ZN";
    std::string many;
    for (int i = 0; i < kAtomLimit + 5; ++i) {
        // Atoms sit on a grid of 40 by 40 per layer, 1.6 apart, so no two coincide: i = 1641 gives
        // 1.6, 1.6, 1.6. The modulus keeps the serial within its five columns.
        many += atom_record(i % 99999 + 1, "C", i / 20 + 1, (i % 40) * 1.6, (i / 40 % 40) * 1.6, (i / 1600) * 1.6, "C") + "\n";
    }
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"crlf", "COMPND    ODD\r\n" + a1 + "\r\n" + a2 + "\r\nEND\r\n"},
        {"no last line end", a1 + "\n" + a2},
        {"empty lines", "\n\n" + a1 + "\n\n" + a2 + "\n\n"},
        {"nul bytes and a lone carriage return", a1.substr(0, 20) + std::string(1, '\0') + a1.substr(21) + "\n" +
                                                     a2.substr(0, 70) + "\r" + a2.substr(70) + "\n"},
        {"a line too long to be read at once", "REMARK " + std::string(100000, 'x') + "\n" + a1 + "\n" + a2 + "\n"},
        {"hetatm, ter, end, far and odd coordinates", a1 + "\n" + a2 + "\nTER\n" + a3 + "\n" + het + "\nEND\n"},
        {"a bad number", a1 + "\n" + a2.substr(0, 33) + "x.yz" + a2.substr(37) + "\n"},
        {"no atoms", "HEADER    NOTHING\nAUTHOR    SOMEONE\nEND\n"},
        {"empty", ""},
        {"more atoms than the model holds", many},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        write("odd.pdb", text);
        expect_same(path("odd.pdb"), kPdb);
    }
}

}  // namespace
}  // namespace gittron
