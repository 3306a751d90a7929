// The picture driver: one whole picture of the model on the current device. A picture draws
// with its own copy of the parameter words (picture_settings.hpp) and leaves the parameter
// block as it was, but for the words of its result, put there when the picture ends.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

struct DrawingContext;
struct ParameterBlock;

// mode: 0 plain, negative = dotted pass (the other drawing group); origin +1 from the
// picture command, -1 from the other drawing group.
void GRAFEX(int mode, int origin);
void KUSTA(int mode);  // atom loop of one (sub-)pass
// The drawing context the passes draw with (the tests' point observers read the words of
// what is being drawn there).
DrawingContext& pass_context();
void WARNNG();         // warnings 313-315 before a picture
void DETJWO();         // completes the label placement word of the parameter block
void DETJWO(ParameterBlock& words);  // the same in the given words (a picture's own)

// Outcome of the last picture, for the callers and the tests.
struct PictureReport {
    int32_t saved_status = 0;   // status word at the end of the picture (0 complete)
    float drawing_time = 0.0f;  // seconds
    int32_t balls_visited = 0;  // KUGEL calls of the last picture
    // Labels of a one-pass picture, for the label report: placed, and of these optimized.
    int32_t labels_total = 0, labels_optimized = 0;
};
extern PictureReport picture_report;

// What a picture leaves behind: its report, and the words the parameter block keeps of it for
// the commands after it: the label counts of its last pass, the model extent of its scale fit
// and the light values of its last set-up (they stay valid until the next set-up).
struct PictureResult {
    PictureReport report;
    int32_t label_count_total = 0, label_count_optimized = 0;
    FixedArray<float, 5> model_extent_xy{};
    FixedArray<float, 3> light_direction{}, second_light_direction{};
    FixedArray2<float, 3, 3> light_matrix{};
};
// Puts a result where the commands after the picture find it: the report into
// picture_report, the kept words into the parameter block, and the label positions its label
// passes placed (label_overlay.hpp) into the atom table. GRAFEX does so when the picture ends.
void apply_picture_result(const PictureResult& result);

}  // namespace gittron
