// Coordination polyhedra typed on the command line ("T P" on the selected centres) and drawn
// as ball-and-stick pictures: rock salt with octahedra round the sodium atoms and quartz
// with tetrahedra round the silicon atoms, against the reviewed pictures
// tests/golden/polyhedra_*.png (rewrite them for review with
//   GITTRON_UPDATE_GOLDEN=1 <build>/tests/test_e2e --gtest_filter='PolyhedraPictures.*').
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stick_pictures_support.hpp"

namespace gittron::e2e {
namespace {

// Rock salt with its Na-Cl bonds (the sample file gives no bond distances).
constexpr const char* kRockSalt =
    "TITL Rock salt (NaCl), face-centred cubic, a = 5.64 A\n"
    "CELL 5.64\n"
    "BDIS NA CL 2.0 3.0\n"
    "ATOM Na1 0 0 0\n"
    "ATOM Cl1 1/2 1/2 1/2\n"
    "SPGR F m -3 m\n"
    "END\n";

class PolyhedraPictures : public PictureRunTest {};

TEST_F(PolyhedraPictures, RockSaltAndQuartzWithPolyhedraMatchTheReviewedPictures) {
    struct Picture {
        const char* name;
        std::vector<std::string> lines;
        const char* listed_edge;  // a line of the bond listing that only the polyhedra give
    };
    const Picture pictures[] = {
        {"polyhedra_nacl", {"USE INPTF \"nacl.dat\"", "T P Na"}, "Cl1   = Cl1"},
        {"polyhedra_quartz", {"USE XTALDATAF 6 \"q.cif\"", "Y", "T P Si"}, "O1    = O1"},
    };
    for (const Picture& p : pictures) {
        RunOptions options;
        options.files["nacl.dat"] = kRockSalt;
        options.files["q.cif"] = read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif");
        std::vector<std::string> lines = p.lines;
        for (const char* line : {"L B", "N", "ROT Y 25: ROT X 15", "G D 6 \"pic.ps\"", "X", "Q"}) lines.push_back(line);
        const RunResult run = run_gittron(lines, options);
        EXPECT_NE(run.stdout_text.find(p.listed_edge), std::string::npos) << p.name << "\n" << run.describe();
        check_picture(run, "pic.ps", p.name, 40);
    }
}

}  // namespace
}  // namespace gittron::e2e
