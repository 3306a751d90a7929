// Selection sessions on a data set written by the test: a fresh session reads it and runs
// the lines, later sessions go on with the same model.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/screen_device_setup.hpp"
#include "tests/app/selection_fixture.hpp"

namespace gittron::testing_support {

using Point = std::array<double, 3>;

// A cubic data set of carbons named C1, C2, ... (or by the names given) at the points (A,
// around the centre of the cell).
inline std::string carbon_data_set(const std::vector<Point>& points, double edge,
                                   const std::vector<std::string>& names = {}) {
    char line[128];
    std::snprintf(line, sizeof line, "TITL carbons\nCELL %g %g %g 90 90 90\n", edge, edge, edge);
    std::string text = line;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::string name = k < names.size() ? names[k] : "C" + std::to_string(k + 1);
        std::snprintf(line, sizeof line, "ATOM %s %.6f %.6f %.6f\n", name.c_str(), 0.5 + points[k][0] / edge,
                      0.5 + points[k][1] / edge, 0.5 + points[k][2] / edge);
        text += line;
    }
    return text + "END\n";
}

class DataSetSession : public SelectionSession {
protected:
    void run(const std::string& data_set, const std::vector<std::string>& lines) {
        TearDown();
        SetUp();
        write("model.dat", data_set);
        std::vector<std::string> all = {"USE INPTF \"model.dat\"", "U M 0"};
        all.insert(all.end(), lines.begin(), lines.end());
        session(all);
    }
    void more(const std::vector<std::string>& lines) {
        std::vector<std::string> all = {"U M 0"};
        all.insert(all.end(), lines.begin(), lines.end());
        session(all);
    }
};

// Sessions whose pictures are drawn on the screen of a graphics window, as at start-up.
class DrawingDataSetSession : public DataSetSession {
protected:
    void SetUp() override {
        DataSetSession::SetUp();
        open_screen_window(1000, 800);
        ASSERT_EQ(control_block.status, 0);
    }
};

}  // namespace gittron::testing_support
