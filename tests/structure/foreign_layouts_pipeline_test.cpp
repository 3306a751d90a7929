// SHELX-type, CSD-style, ICSD-style and STN files through the data-set reader: the atom
// counts of every SHELX test file in both formats and its unit cell against gemmi's
// expansion, thpp as SHELX and as CIF, rock salt, quartz and gypsum in the other layouts
// against their CIFs, and reads that fail leave the model, the card scratch file and the
// work file as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "structure/csd_converter.hpp"
#include "structure/model_messages.hpp"
#include "structure/record_converters.hpp"
#include "structure/shelx_converter.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

using namespace converter_test;

using ForeignPipelineTest = ReadPipelineFixture;

// Layout codes given to the reader. SHELX has two: in the first test kShelxAtoms yields the
// asymmetric atoms alone and kShelxWithSymmetry the packed cell.
constexpr int32_t kShelxAtoms = 100, kShelxWithSymmetry = 200, kCsd = 300, kIcsd = 400, kStn = 500, kCif = 700;

// The result points into the caller's vector, so that vector must outlive it. An unlisted file
// gives null, which callers assert against before using the entry.
const ExpectedCell* find_expected(const std::vector<ExpectedCell>& cells, const std::string& file) {
    for (const ExpectedCell& e : cells) {
        if (e.file == file) return &e;
    }
    return nullptr;
}

// Each file is checked in two ways: the atom counts come from reading it through the whole
// pipeline, the site positions from converting its records directly. A misplaced atom would leave
// the counts right but fail the site comparison.
TEST_F(ForeignPipelineTest, ShelxFilesGiveTheCountsAndGemmisCell) {
    struct Case {
        const char* file;
        int32_t asymmetric;  // U X 0
        int32_t gemmi;       // distinct sites of one cell
        int32_t packed;      // U X 1: the cell with its boundary atoms
    };
    // The packed count may exceed gemmi's because atoms on the cell boundary are repeated on the
    // opposite side: 10 distinct sites become 27 for drawxtl_i4zmmm.ins. It is lower for thpp.ins,
    // where 4 of the 72 sites coincide with others and are dropped, leaving 68.
    const std::vector<Case> cases = {
        {"cctbx_02srv053_part_sof_P21n.ins", 10, 40, 40},
        {"cctbx_97srv101_disordered_P-1.ins", 15, 30, 30},
        {"cctbx_aspirin_P21c.ins", 21, 84, 84},
        {"cctbx_cr4_special_P63.ins", 5, 14, 20},
        {"drawxtl-ags4.res", 8, 24, 32},
        {"drawxtl_i4zmmm.ins", 3, 10, 27},
        {"drawxtl_molecule_Pna21.ins", 114, 456, 456},
        {"drawxtl_xp24m.ins", 31, 124, 124},
        {"sucrose_p1.res", 90, 90, 90},
        {"thpp.ins", 17, 72, 68},
    };
    std::vector<std::string> skipped;
    const std::vector<ExpectedCell> expected = expected_cells(skipped, "shelx_unit_cell_sites.txt");
    int compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = foreign_file(std::string("shelx/") + c.file);
        // A missing file is passed over or recorded as a failure, depending on may_skip_shared();
        // either way the loop goes on, so one absent file does not hide the results of the rest.
        if (file.empty()) {
            if (may_skip_shared()) continue;
            ADD_FAILURE() << "missing";
            continue;
        }
        const ExpectedCell* e = find_expected(expected, c.file);
        ASSERT_NE(e, nullptr);
        // Ties the table above to the expected-sites file, so the two cannot drift apart
        // unnoticed.
        EXPECT_EQ(static_cast<int32_t>(e->cell.size()), c.gemmi);

        prepare();
        read_foreign(file, kShelxAtoms);
        EXPECT_EQ(model_atoms(), c.asymmetric);
        prepare();
        read_foreign(file, kShelxWithSymmetry);
        EXPECT_EQ(model_atoms(), c.packed);

        const ForeignConversion cards = convert_shelx_records(foreign_text_records(read_text(file)), 2, c.file);
        const SiteDifference d = best_cell_difference(e->cell, cell_of_cards(cards.cards));
        if (std::string(c.file) == "thpp.ins") {
            // N3 and C3 share a site: the reader keeps N3.
            EXPECT_TRUE(d.extra.empty()) << d.first();
            // The shared site occurs four times in the cell (72 - 68 = 4). The next check makes
            // sure that the four missing sites are these and not others.
            EXPECT_EQ(d.missing.size(), 4u);
            EXPECT_TRUE(missing_sites_not_shared(d, e->cell).empty());
        } else {
            EXPECT_TRUE(d.empty()) << d.size() << " differences of " << e->cell.size() << ", first: " << d.first();
        }
        ++compared;
    }
    // Reports a skip only if not a single file was compared; with some files present the test
    // counts as run.
    if (compared == 0 && may_skip_shared()) GTEST_SKIP() << "no test files";
}

TEST_F(ForeignPipelineTest, ThppAsShelxAndAsCifGiveTheSameModel) {
    NEED_FOREIGN_FILE(ins, "shelx/thpp.ins");
    NEED_FOREIGN_FILE(cif, "cif/thpp.cif");
    read_foreign(cif, kCif);
    const int32_t cif_atoms = model_atoms();
    // The CIF model's sites are taken out here because the SHELX read below replaces the atom
    // table they come from.
    const std::vector<std::vector<Site>> cif_frames = model_cell_sites({6.920, 14.575, 9.725, 90, 90.637, 90});
    ASSERT_FALSE(cif_frames.empty());
    prepare();
    read_foreign(ins, kShelxWithSymmetry);
    EXPECT_EQ(model_atoms(), cif_atoms);
    EXPECT_EQ(cif_atoms, 68);
    const SiteDifference d = best_cell_difference(cif_frames.front(), {6.9196, 14.5749, 9.7248, 90, 90.637, 90});
    EXPECT_TRUE(d.empty()) << d.first();
}

// Every compound is read from five files, named by joining the two tables, as in "nacl" +
// "_symbol.icsd". All five must give the same atom count and the same cell as the compound's CIF.
TEST_F(ForeignPipelineTest, LayoutFilesGiveTheCifsCell) {
    struct Case {
        const char* name;
        const char* cif;
        int32_t atoms;
    };
    // The counts include boundary atoms: rock salt has 8 distinct sites per cell, but sites at 0,
    // 1/2 and 1 along each axis make 3 x 3 x 3 = 27.
    const std::vector<Case> cases = {
        {"nacl", "NaCl-Halite.cif", 27},
        {"quartz", "SiO2-Quartz-alpha.cif", 12},
        {"gypsum", "CaSO4-2H2O-Gypsum.cif", 52},
    };
    struct Layout {
        const char* suffix;
        int32_t code;
    };
    const std::vector<Layout> layouts = {
        {".csd", kCsd},          {"_symbol.icsd", kIcsd}, {"_operators.icsd", kIcsd},
        {"_symbol.stn", kStn},   {"_operators.stn", kStn},
    };
    std::vector<std::string> skipped;
    const std::vector<ExpectedCell> expected = expected_cells(skipped);
    for (const Case& c : cases) {
        const ExpectedCell* e = find_expected(expected, c.cif);
        ASSERT_NE(e, nullptr) << c.cif;
        for (const Layout& l : layouts) {
            const std::string name = std::string(c.name) + l.suffix;
            SCOPED_TRACE(name);
            NEED_FOREIGN_FILE(file, "layouts/" + name);
            prepare();
            read_foreign(file, l.code);
            EXPECT_EQ(model_atoms(), c.atoms);
            const std::vector<std::string> records = foreign_text_records(read_text(file));
            // CSD has a converter of its own, while ICSD and STN share one that is told the
            // layout. The last arm takes every code that is neither kCsd nor kIcsd, so a further
            // layout needs its own arm here.
            const ForeignConversion cards = l.code == kCsd    ? convert_csd_records(records, name)
                                            : l.code == kIcsd ? convert_record_file(records, RecordLayout::icsd, name)
                                                              : convert_record_file(records, RecordLayout::stn, name);
            const SiteDifference d = best_cell_difference(e->cell, cell_of_cards(cards.cards));
            EXPECT_TRUE(d.empty()) << d.size() << " differences, first: " << d.first();
        }
    }
}

// A good NaCl read first sets up a known model and known files; six failing reads follow without a
// reset between them. All are compared with the same snapshot, so a change left by one case cannot
// become the baseline of the next.
TEST_F(ForeignPipelineTest, FailedReadsLeaveModelScratchAndWorkFile) {
    NEED_FOREIGN_FILE(nacl, "cif/NaCl-Halite.cif");
    NEED_FOREIGN_FILE(patterson, "shelx/cctbx-patterson.ins");
    NEED_FOREIGN_FILE(cryptate, "fdat/drawxtl_cryptate.fdat");
    NEED_FOREIGN_FILE(porphyrin, "fdat/drawxtl_porph_tst.fdat");
    // Both files carry symmetry operators but no atom record, so a read gets past the operators
    // and then finds no atoms.
    write("operators.icsd", "TITL  x\nSYM  x, y, z    \xa6\xa6-x, -y, z\xa6\xa6\nPARM\nREM\n");
    write("operators.stn", "TITL x\n     X, Y, Z\n     -X, -Y, Z\nPARM\n");
    read_foreign(nacl, kCif);
    ASSERT_EQ(model_atoms(), 27);
    // The atom table counts from 1, so the copy starts at x[1] and takes atom_count values.
    const std::vector<float> xs(&atom_table.x[1], &atom_table.x[1] + atom_table.atom_count);
    // Flushing comes first because output still buffered in an open unit would be absent from the
    // file on disk, and the comparison would see stale text.
    const auto file_text = [&](const std::string& name) {
        flush_all_units();
        return read_text(path(name));
    };
    const std::string scratch = file_text("gtn99.sct");
    const std::string work = file_text("gtn99.cnv");
    // Two empty texts would compare equal and prove nothing, so both files must hold something
    // before the failing reads start.
    ASSERT_FALSE(scratch.empty());
    ASSERT_FALSE(work.empty());
    // The results are dropped on purpose: lines from the good read must not be counted among those
    // of the first failing case.
    take_model_lines();
    shown_lines();

    struct Case {
        fs::path file;
        int32_t code;
        std::string line;
    };
    const std::vector<Case> cases = {
        {patterson, kShelxAtoms, " *** SHELX: no atoms in cctbx-patterson.ins ***"},
        {patterson, kShelxWithSymmetry, " *** SHELX: no atoms in cctbx-patterson.ins ***"},
        {cryptate, kCsd, " *** CSD: no atoms in drawxtl_cryptate.fdat ***"},
        {porphyrin, kCsd, " *** CSD: no atoms in drawxtl_porph_tst.fdat ***"},
        {path("operators.icsd"), kIcsd, " *** ICSD: no atoms in operators.icsd ***"},
        {path("operators.stn"), kStn, " *** STN: no atoms in operators.stn ***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        int32_t code = c.code;
        open_foreign(c.file);
        READPD(code);
        // The foreign file opened just above must be closed again even though the read failed.
        EXPECT_FALSE(unit_is_open(control_block.foreign_file_unit));
        EXPECT_EQ(atom_table.atom_count, static_cast<int32_t>(xs.size()));
        // Exact comparison without a tolerance, since an untouched table keeps the very same
        // floats.
        EXPECT_EQ(std::vector<float>(&atom_table.x[1], &atom_table.x[1] + atom_table.atom_count), xs);
        EXPECT_EQ(file_text("gtn99.sct"), scratch);
        EXPECT_EQ(file_text("gtn99.cnv"), work);
        // Shown lines without their leading and trailing blanks.
        std::vector<std::string> lines = shown_lines();
        // The two sources of lines are merged, so the checks below hold whichever of them a
        // message came through.
        for (const std::string& l : take_model_lines()) lines.push_back(l);
        for (std::string& l : lines) {
            const std::size_t first = l.find_first_not_of(' ');
            // An all-blank line has no first non-blank, and substr(npos) would throw, so it
            // becomes an empty string.
            l = first == std::string::npos ? std::string() : trimmed(l.substr(first));
        }
        // substr(1) drops the leading blank of the expected line, as the collected lines were
        // trimmed. A count of exactly 1 fails on a repeated message as well as on a missing one.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line.substr(1)), 1) << ::testing::PrintToString(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "READ or File ERROR !!"), 1) << ::testing::PrintToString(lines);
    }
}

}  // namespace
}  // namespace gittron
