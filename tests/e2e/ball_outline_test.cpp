// Outline pictures through the command language: where the disc of a nearer ball covers a
// farther ball, nothing of the farther ball's outline is drawn, neither a line nor a dot.
// The drawn lines are read back from the PostScript file; the points the renderer hands to
// the device tell which of them belong to the outline of which ball.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "devices/device_layer.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "platform/runtime_units.hpp"
#include "render/picture/picture_settings.hpp"
#include "stick_pictures_support.hpp"
#include "support/postscript_drawing.hpp"

namespace gittron::e2e {
namespace {

// What the picture hands to the device: the plot words, the dot step and, per point of a
// ball outline in file units, the balls it belongs to.
struct Outlines {
    float scale = 0, origin_x = 0, origin_y = 0, step = 0;
    std::map<std::pair<long, long>, std::vector<int32_t>> balls_at;
};
Outlines* outlines = nullptr;

void record_outline(int32_t atom, float x, float y, int32_t) {
    if (outlines == nullptr || pass_context().ball.drawing_bond != 0) return;
    Outlines& o = *outlines;
    o.scale = colour_tables.plot_scale;
    o.origin_x = colour_tables.plot_origin_x;
    o.origin_y = colour_tables.plot_origin_y;
    o.step = picture_words().dot_step;  // the dot step of the picture being drawn
    const long fx = std::lround(std::trunc(x * o.scale + o.origin_x));
    const long fy = std::lround(std::trunc(y * o.scale + o.origin_y));
    o.balls_at[{fx, fy}].push_back(atom);
}

class BallOutlineSession : public StickSession {};

TEST_F(BallOutlineSession, FarBallOutlineIsNotDrawnInsideANearerDisc) {
    struct Case {
        fs::path file;
        std::vector<std::string> view;
    };
    const Case cases[] = {
        // Two carbon balls of the cell, one behind the other, and balls behind sticks.
        {fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / "C-Diamond.cif", {"G O", "ROT Y 20", "ROT X 15"}},
        {source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif", {"G O", "ROT Y 25: ROT X 15"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        const std::string name = c.file.filename().string();
        write(name, read_text_file(c.file));
        Outlines recorded;
        outlines = &recorded;
        point_observer = record_outline;
        std::vector<std::string> lines = {"USE XTALDATAF 6 \"" + name + "\"", "Y", "G D 6 \"pic.ps\""};
        lines.insert(lines.end(), c.view.begin(), c.view.end());
        lines.push_back("X");
        session(lines);
        outlines = nullptr;
        ASSERT_GT(recorded.scale, 0.0f) << name;
        // The plot file is complete once it is ended.
        if (parameters.open_plot_file_device != 0) INTEP(PictureControl::end);
        close_all_units();
        const std::vector<DrawnLine> drawn = postscript_lines(read_text_file(path("pic.ps")));
        ASSERT_GT(drawn.size(), 100u) << name;
        // An end of a drawn line on the outline of ball j may lie inside the disc of a
        // nearer ball i only by the step from the last hidden outline point.
        const ProjectedModel& m = projected_model;
        const float inside = 2.0f * recorded.step + 3.0f / recorded.scale;
        int checked = 0, faults = 0;
        std::string first;
        for (const DrawnLine& l : drawn) {
            for (const auto& end : {std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}}) {
                const auto it = recorded.balls_at.find(end);
                if (it == recorded.balls_at.end()) continue;
                const float x = (static_cast<float>(end.first) - recorded.origin_x) / recorded.scale;
                const float y = (static_cast<float>(end.second) - recorded.origin_y) / recorded.scale;
                for (const int32_t j : it->second) {
                    ++checked;
                    for (int32_t i = 1; i <= m.atom_count; ++i) {
                        if (i == j || m.colour_code[i] < 0 || m.element_code[i] < 0 || m.z[i] <= m.z[j]) continue;
                        const float r = m.radius[i] - inside;
                        if (r <= 0.0f || std::hypot(x - m.x[i], y - m.y[i]) >= r) continue;
                        if (++faults == 1)
                            first = "ball " + std::to_string(j) + " drawn at (" + std::to_string(x) + ", " +
                                    std::to_string(y) + ") inside ball " + std::to_string(i);
                    }
                }
            }
        }
        EXPECT_GT(checked, 100) << name;
        EXPECT_EQ(faults, 0) << name << ": " << first;
    }
}

}  // namespace
}  // namespace gittron::e2e
