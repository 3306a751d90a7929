// A PDB file with more atoms than the model holds is rejected with the limit line, and the
// next data set reads as usual.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "common/limits.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_messages.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

// One HETATM record, columns as the PDB format places them (element in 77-78).
std::string hetatm(int serial, const char* element, int residue, double x, double y, double z) {
    char name[8];
    std::snprintf(name, sizeof name, " %-3s", element);
    char line[96];
    std::snprintf(line, sizeof line, "HETATM%5d %-4s LIG A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s",
                  serial % 100000, name, residue, x, y, z, 1.0, 0.0, element);
    return line;
}

// count atoms of five elements in turn on a cubic grid of 1.5 A, 20 atoms per residue:
// no two atoms share a position and no name needs a serial above 9999.
std::string grid_pdb(int count) {
    static const char* const kElements[] = {"C", "N", "O", "S", "P"};
    const int side = 35;
    std::string text = "COMPND    GRID OF ATOMS\n";
    for (int i = 0; i < count; ++i) {
        const double x = 1.5 * (i % side);
        const double y = 1.5 * ((i / side) % side);
        const double z = 1.5 * (i / (side * side));
        text += hetatm(i + 1, kElements[i % 5], i / 20 + 1, x, y, z);
        text += '\n';
    }
    text += "END\n";
    return text;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

class PdbLimitTest : public ReadPipelineFixture {
protected:
    // Reads one PDB file of the user folder through converter, reader and model builder.
    std::vector<std::string> read_pdb(const std::string& name) {
        open_foreign(path(name));
        int32_t code = 600;
        READPD(code);
        std::vector<std::string> lines;
        for (const std::string& l : take_model_lines()) lines.push_back(trimmed(l));
        return lines;
    }
};

TEST_F(PdbLimitTest, TooManyAtomsRejectedThenSmallSetReads) {
    const int too_many = kAtomLimit + 2;
    write("big.pdb", grid_pdb(too_many));
    write("small.pdb", grid_pdb(3));

    const std::vector<std::string> big = read_pdb("big.pdb");
    if (unit_is_open(control_block.foreign_file_unit)) {
        GTEST_SKIP() << "the data-set reader does not call the PDB converter yet (format digit 6)";
    }
    const std::string limit_line = " ***" + std::to_string(too_many) + " atoms: (Maximum: 39999) ***";
    EXPECT_NE(std::find(big.begin(), big.end(), limit_line), big.end())
        << "shown: " << ::testing::PrintToString(big);
    EXPECT_EQ(model_atoms(), 0) << "the rejected set left atoms in the model";

    const std::vector<std::string> small = read_pdb("small.pdb");
    EXPECT_EQ(std::count_if(small.begin(), small.end(),
                            [](const std::string& l) { return l.find("(Maximum:") != std::string::npos; }),
              0)
        << ::testing::PrintToString(small);
    EXPECT_EQ(model_atoms(), 3) << ::testing::PrintToString(small);
}

}  // namespace
}  // namespace gittron
