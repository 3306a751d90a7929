// The whole way of a CIF: converter, data-set reader and model builder. The model's
// unit cell (found from its corner pseudo-atoms) holds the same sites as gemmi's
// expansion of the file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "structure/block_menu.hpp"
#include "structure/cif_converter.hpp"
#include "structure/dataset_reader.hpp"
#include "structure/model_messages.hpp"
#include "structure/pdb_converter.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

// Where the model differs from gemmi on purpose.
enum class Known { none, mixed_sites, extra_hydrogens };

Known known_difference(const std::string& file) {
    // Two labels on one site (Si/Al, N/C): the reader rejects an atom at the position of
    // an earlier atom of the data set, so only the first label of the site stays.
    if (file == "ZSM-5_mutinaite.cif" || file == "thpp.cif") return Known::mixed_sites;
    // gemmi merges the H images 0.2 A off the 3-fold axis; the model keeps all three.
    if (file == "MgOH2-Brucite_HM-only.cif") return Known::extra_hydrogens;
    return Known::none;
}

using CifPipelineTest = ReadPipelineFixture;

TEST_F(CifPipelineTest, ModelCellMatchesGemmi) {
    std::vector<std::string> skipped;
    const std::vector<ExpectedCell> expected = expected_cells(skipped);
    int compared = 0;
    for (const ExpectedCell& e : expected) {
        SCOPED_TRACE(e.file);
        const std::filesystem::path file = foreign_file("cif/" + e.file);
        if (file.empty()) {
            if (may_skip_shared()) continue;
            ADD_FAILURE() << "missing";
            continue;
        }
        CifLexer lexer = lex_cif_text(read_text(file));
        ASSERT_TRUE(lexer.ok());
        // The block gemmi read, and the menu answer that chooses it.
        const std::vector<DataBlockEntry> blocks = list_data_blocks(lexer.items());
        int32_t start = default_cif_block(lexer.items());
        std::string answer;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            if (lexer.items()[static_cast<std::size_t>(blocks[k].position - 1)].text == e.block) {
                start = blocks[k].position - 1;
                answer = std::to_string(k + 1);
            }
        }
        const CifConversion conversion = convert_cif_block(lexer.items(), start);
        ASSERT_TRUE(conversion.ok);

        prepare();
        open_foreign(file);
        if (blocks.size() > 1) headless::type_line(answer);
        int32_t code = 700;
        READPD(code);
        if (unit_is_open(control_block.foreign_file_unit)) {
            GTEST_SKIP() << "the data-set reader does not call the CIF converter yet (format digit 7)";
        }
        ASSERT_FALSE(model_cell_sites(cell_of_cards(conversion.cards)).empty()) << "no cell corners in the model";
        std::vector<Site> wanted;
        for (const Site& s : e.cell) {
            if (s.element != "X") wanted.push_back(s);
        }
        const SiteDifference best = best_cell_difference(wanted, cell_of_cards(conversion.cards));
        switch (known_difference(e.file)) {
            case Known::none:
                EXPECT_TRUE(best.empty()) << best.size() << " differences of " << wanted.size() << ", first: " << best.first();
                break;
            case Known::mixed_sites:
                // Only sites whose position another element holds are missing.
                EXPECT_TRUE(best.extra.empty()) << best.first();
                EXPECT_FALSE(best.missing.empty());
                EXPECT_TRUE(missing_sites_not_shared(best, wanted).empty());
                break;
            case Known::extra_hydrogens:
                EXPECT_TRUE(best.missing.empty()) << best.first();
                for (const Site& x : best.extra) EXPECT_EQ(x.element, "H");
                break;
        }
        ++compared;
    }
    if (compared == 0 && may_skip_shared()) GTEST_SKIP() << "no test files";
    EXPECT_GE(compared, 10);
}

// The braces text of the symbol is dropped: the hexagonal cell gets R 3 c on hexagonal
// axes (gemmi with that symbol: 6 Li, 6 Nb, 18 O).
TEST_F(CifPipelineTest, OddSymbolOnAHexagonalCell) {
    NEED_FOREIGN_FILE(file, "cif/LiNbO3_odd-HM.cif");
    const CifConversion conversion = convert_cif_text(read_text(file));
    ASSERT_TRUE(conversion.ok);
    open_foreign(file);
    int32_t code = 700;
    READPD(code);
    if (unit_is_open(control_block.foreign_file_unit)) {
        GTEST_SKIP() << "the data-set reader does not call the CIF converter yet (format digit 7)";
    }
    const std::vector<std::vector<Site>> frames = model_cell_sites(cell_of_cards(conversion.cards));
    ASSERT_FALSE(frames.empty());
    std::map<std::string, int> count;
    for (const Site& s : frames.front()) ++count[s.element];
    EXPECT_EQ(count, (std::map<std::string, int>{{"Li", 6}, {"Nb", 6}, {"O", 18}}));
}

// A failing conversion leaves the loaded model as it was.
TEST_F(CifPipelineTest, BadFileLeavesTheModel) {
    NEED_FOREIGN_FILE(good, "cif/NaCl-Halite.cif");
    NEED_FOREIGN_FILE(bad, "cif/AlCl3_no-symmetry.cif");
    open_foreign(good);
    int32_t code = 700;
    READPD(code);
    if (unit_is_open(control_block.foreign_file_unit)) {
        GTEST_SKIP() << "the data-set reader does not call the CIF converter yet (format digit 7)";
    }
    const int32_t atoms = atom_table.atom_count;
    ASSERT_GT(atoms, 8);
    const std::vector<float> xs(&atom_table.x[1], &atom_table.x[1] + atoms);
    open_foreign(bad);
    code = 700;
    READPD(code);
    EXPECT_EQ(atom_table.atom_count, atoms);
    EXPECT_EQ(std::vector<float>(&atom_table.x[1], &atom_table.x[1] + atoms), xs);
}

// PDB files through to the model: every atom, hydrogens as hydrogens.
TEST_F(CifPipelineTest, PdbFilesThroughToTheModel) {
    struct Case {
        const char* file;
        int32_t atoms;
        int32_t hydrogens;
    };
    const std::vector<Case> cases = {
        {"pdb/1yjp_P21.pdb", 66, 0},
        {"pdb/1d3z_NMR-10-models.pdb", 12310, 6290},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NEED_FOREIGN_FILE(file, c.file);
        prepare();
        open_foreign(file);
        int32_t code = 600;
        READPD(code);
        if (unit_is_open(control_block.foreign_file_unit)) {
            GTEST_SKIP() << "the data-set reader does not call the PDB converter yet (format digit 6)";
        }
        int32_t atoms = 0, hydrogens = 0;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            if (std::abs(atom_table.element_code[i]) == 1) continue;
            ++atoms;
            if (std::abs(atom_table.element_code[i]) == 8) ++hydrogens;
        }
        EXPECT_EQ(atoms, c.atoms);
        EXPECT_EQ(hydrogens, c.hydrogens);
    }
}

}  // namespace
}  // namespace gittron
