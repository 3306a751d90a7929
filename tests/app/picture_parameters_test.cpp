// A picture draws with its own copy of the parameter words: the parameter block after a
// picture is the one before it, but for the words the picture leaves behind (label counts,
// model extent of the scale fit, the light of its last set-up, and the screen text window's
// mark that it saved the picture under it). Checked around every picture
// of typed sessions that draw every kind of picture on every device. The label positions a
// picture places reach the atom table when it ends, not while it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands/group_services.hpp"
#include "common/atom_table.hpp"
#include "common/parameter_block.hpp"
#include "render/picture/renderer_state.hpp"
#include "shell/hooks.hpp"
#include "tests/app/selection_fixture.hpp"

namespace gittron {
namespace {

using testing_support::read_text;
using testing_support::source_tests_folder;

// The picture commands call SFINTA(-3) just before the picture and SFINTA(0) just after it;
// the group trace names the picture first.
struct Watch {
    void (*panel_status)(int) = nullptr;
    bool armed = false, open = false;
    unsigned char before[sizeof(ParameterBlock)] = {};
    int pictures = 0;
    std::vector<std::string> changes;
    std::string line;
    FixedArray<int32_t, kAtomLimit> label_words{};  // the atom table's label words before
    int32_t points = 0, label_changes = 0;
};
Watch watch;

// The offsets of the bytes in which two parameter blocks differ (the first few).
std::string differing_bytes(const void* x, const ParameterBlock& y) {
    const auto* a = static_cast<const unsigned char*>(x);
    const auto* b = reinterpret_cast<const unsigned char*>(&y);
    std::string where;
    for (std::size_t i = 0; i < sizeof y; ++i)
        if (a[i] != b[i] && where.size() < 200) where += " " + std::to_string(i);
    return where;
}

// The parameter block before the picture with the result words of the block after it.
void check_unchanged_but_results() {
    ParameterBlock expected;
    std::memcpy(static_cast<void*>(&expected), watch.before, sizeof expected);
    const ParameterBlock& p = parameters;
    expected.label_count_total = p.label_count_total;
    expected.label_count_optimized = p.label_count_optimized;
    expected.model_extent_xy = p.model_extent_xy;
    expected.light_direction = p.light_direction;
    expected.light_matrix = p.light_matrix;
    expected.second_light_direction = p.second_light_direction;
    // The screen's text window notes that it saved the picture under it (TXTWDW at the end
    // of a picture).
    expected.text_area_saved = p.text_area_saved;
    const std::string where = differing_bytes(&expected, p);
    if (!where.empty()) watch.changes.push_back(watch.line + ": bytes" + where);
}

void watched_panel_status(int code) {
    if (code == 0 && watch.open) {
        watch.open = false;
        ++watch.pictures;
        check_unchanged_but_results();
    }
    watch.panel_status(code);
    if (code == -3 && watch.armed) {
        watch.armed = false;
        watch.open = true;
        std::memcpy(watch.before, static_cast<const void*>(&parameters), sizeof watch.before);
        watch.label_words = atom_table.label_position;
    }
}

// Every drawn point: the atom table's label words are still those before the picture.
void watched_point(int32_t, float, float, int32_t) {
    if (!watch.open) return;
    ++watch.points;
    for (int32_t i = 1; i <= atom_table.count(); ++i)
        if (atom_table.label_position[i] != watch.label_words[i]) ++watch.label_changes;
    // Nor does the parameter block change while the picture is drawn (not even for a while).
    if (watch.changes.size() < 20) {
        const std::string where = differing_bytes(watch.before, parameters);
        if (!where.empty()) watch.changes.push_back("while drawing " + watch.line + ": bytes" + where);
    }
}

class PictureParametersTest : public testing_support::SelectionSession {
protected:
    void SetUp() override {
        SelectionSession::SetUp();
        watch = Watch{};
        watch.panel_status = hooks.SFINTA;
        hooks.SFINTA = watched_panel_status;
        point_observer = watched_point;
        set_group_call_observer([](std::string_view routine, int32_t) {
            if (routine != "GRAFEX") return;
            watch.armed = true;
            watch.line = std::string(command_reader.card_line.slice(1, command_reader.card_line.length()));
        });
    }
    void TearDown() override {
        hooks.SFINTA = watch.panel_status;
        point_observer = nullptr;
        SelectionSession::TearDown();
    }
    // Runs the lines on benzene; every picture must leave the block but its result.
    void check(const std::vector<std::string>& lines, int pictures) {
        write("b.dat", read_text(source_tests_folder() / "e2e/fixtures/benzene.dat"));
        std::vector<std::string> all = {"USE INPTF \"b.dat\"", "ROT Y 25: ROT X 15"};
        all.insert(all.end(), lines.begin(), lines.end());
        session(all);
        EXPECT_EQ(watch.pictures, pictures);
        EXPECT_TRUE(watch.changes.empty()) << ::testing::PrintToString(watch.changes);
        EXPECT_GT(watch.points, 1000);
        EXPECT_EQ(watch.label_changes, 0) << "label words written into the atom table while drawing";
    }
};

TEST_F(PictureParametersTest, EveryKindOfPictureLeavesTheParameterBlockButItsResult) {
    check({// the screen
           "G S", "X", "G O", "X",
           // PostScript: balls and sticks, cups, wire models, the dotted and dot pictures
           "G D 6 \"o.ps\"", "G S", "X", "G C", "X", "G O", "X", "G C", "G M 1", "X", "G M 2", "X", "G M 0",
           "G S", "X Q", "X Q 3", "X B 5 2", "X S",
           // labels, placed and read back
           "X", "W A", "W #", "W C",
           // stereo with perspective and labels, perspective alone
           "MGN Modl 1.5", "SET View 1 60", "X", "GEN View 1", "X", "W A", "W #", "GEN View 0",
           // depth cue, light, hatching, tapered sticks, grids and the section plane
           "M E 2", "X", "S L 30 60 20", "M S 2", "X", "C T 2", "X", "S T 0.3", "X", "G G", "X", "G H 0.2", "X",
           "G A", "X",
           // a picture that stops (the command file ends with it)
           "MGN Modl 0", "SET View 1 60", "X"},
          27);
    // The labels placed were read back from the atom table by the next pictures.
    const std::vector<std::string> read_back = answer_to("W #");
    ASSERT_FALSE(read_back.empty());
    EXPECT_EQ(read_back[0], "Label Positions:     0 optimized,    12 read from LPS");
    // The last picture stopped: the result comes back on that way out too.
    EXPECT_EQ(std::count_if(shown_.begin(), shown_.end(),
                            [](const std::string& l) { return l.find("Stopped :") != std::string::npos; }),
              1);
}

TEST_F(PictureParametersTest, EveryDeviceLeavesTheParameterBlockButItsResult) {
    check({"G D 3 \"o.hgl\"", "G S", "X", "W A", "G D 4 \"o.pcl\"", "G S", "X", "W A", "G D 5 \"o.hp2\"", "G S",
           "X", "W A", "G D 7 \"o.wmf\"", "G S", "X", "W A"},
          8);
}

}  // namespace
}  // namespace gittron
