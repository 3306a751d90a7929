// The picture driver: one whole picture of the model on the current device.
#pragma once

#include <cstdint>

namespace gittron {

// mode: 0 plain, negative = dotted pass (the other drawing group); origin +1 from the
// picture command, -1 from the other drawing group.
void GRAFEX(int mode, int origin);
void KUSTA(int mode);  // atom loop of one (sub-)pass
void WARNNG();         // warnings 313-315 before a picture
void DETJWO();         // completes the label placement word

// Outcome of the last picture, for the callers and the tests.
struct PictureReport {
    int32_t saved_status = 0;   // status word at the end of the picture (0 complete)
    float drawing_time = 0.0f;  // seconds
    int32_t balls_visited = 0;  // KUGEL calls of the last picture
    // Labels of a one-pass picture, for the label report: placed, and of these optimized.
    int32_t labels_total = 0, labels_optimized = 0;
};
extern PictureReport picture_report;

}  // namespace gittron
