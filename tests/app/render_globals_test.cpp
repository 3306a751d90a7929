// What the drawing passes write outside their drawing context: every global block that a
// source of render/ registers is compared byte for byte before and after each pass (KUSTA)
// of a set of pictures. Only the blocks listed below may change; a drawer that writes
// anything else writes a global it should keep in its context.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "render/picture/renderer_state.hpp"
#include "tests/app/selection_fixture.hpp"

namespace gittron {
namespace {

using testing_support::read_text;
using testing_support::source_tests_folder;

// Blocks of render/ that a pass still writes, each with its reason (docs/architecture.md).
const std::set<std::string> kWrittenByThePass = {
    "picture_scratch",           // light-frame radii, filled with the ball grids
    "occluder_candidate_grids",  // the ball grids, built before the atom loop of a ball pass
    "stick_grids",               // the bond grids, likewise (a label pass builds both lazily)
    "gathering",                 // the prefetch workers' lists of the pass
    "collected_here",            // lists the drawing thread collected itself
    "drawn",                     // the result of the picture (balls visited)
    "label_state",               // the label offsets of the pass, the label passes' words
    "label_sectors",             // directions taken around a label's ball
    "label_record",              // the label being placed
    "label_overlay",             // label positions placed, applied when the picture ends
    "stroke_text",               // text occluders of the labels
};

struct BlockBytes {
    const BlockInfo* block;
    std::vector<unsigned char> bytes;
};

std::vector<BlockBytes> before;
std::set<std::string> written;

bool from_render(const BlockInfo& b) {
    const std::string file = b.file;
    return file.find("/render/") != std::string::npos || file.rfind("render/", 0) == 0;
}

void compare_pass(bool after) {
    if (!after) {
        before.clear();
        for (const BlockInfo& b : registered_blocks()) {
            if (!from_render(b)) continue;
            const auto* p = static_cast<const unsigned char*>(b.address);
            before.push_back({&b, std::vector<unsigned char>(p, p + b.size)});
        }
        return;
    }
    for (const BlockBytes& s : before)
        if (std::memcmp(s.block->address, s.bytes.data(), s.block->size) != 0) written.insert(s.block->name);
}

class RenderGlobalsTest : public testing_support::SelectionSession {
protected:
    void TearDown() override {
        pass_hook = nullptr;
        SelectionSession::TearDown();
    }
};

TEST_F(RenderGlobalsTest, PassesWriteOnlyTheListedBlocksOfRender) {
    const std::string benzene = "USE INPTF \"b.dat\"", quartz = "USE XTALDATAF 6 \"q.cif\"";
    const std::string turn = "ROT Y 25: ROT X 15", ps = "G D 6 \"o.ps\"";
    const std::vector<std::vector<std::string>> scenes = {
        {quartz, turn, ps, "G S", "X"},
        {benzene, turn, ps, "G O", "X"},
        {quartz, turn, ps, "G C", "G S", "X"},
        {quartz, turn, ps, "G G", "X"},
        {quartz, turn, ps, "G H 0.2", "X"},
        {benzene, turn, ps, "G S", "S T 0.3", "X"},
        {benzene, turn, ps, "C T 2", "G S", "X"},
        {benzene, turn, ps, "G S", "MGN Modl 1.5", "SET View 1 60", "GEN View 1", "X"},
        {benzene, turn, ps, "G S", "X", "W A"},
        {quartz, turn, "G D 4 \"o.pcl\"", "G S", "X"},
    };
    written.clear();
    for (const auto& lines : scenes) {
        TearDown();
        SetUp();
        write("b.dat", read_text(source_tests_folder() / "e2e/fixtures/benzene.dat"));
        write("q.cif", read_text(source_tests_folder().parent_path() / "data/samples/SiO2-Quartz-alpha.cif"));
        pass_hook = compare_pass;
        session(lines);
        pass_hook = nullptr;
        EXPECT_FALSE(before.empty()) << lines.back() << ": no pass ran";
    }
    for (const std::string& name : written)
        EXPECT_TRUE(kWrittenByThePass.count(name) != 0) << "a pass wrote the global block " << name;
    // The check sees what a pass writes: the result of the picture changes in every pass.
    EXPECT_TRUE(written.count("drawn") != 0);
}

}  // namespace
}  // namespace gittron
