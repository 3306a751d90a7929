#include "render/picture/renderer_state.hpp"

#include "common/blocks.hpp"
#include "common/projected_model.hpp"
#include "common/work_lists.hpp"
#include "devices/pen_plot.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/drawing_context.hpp"

namespace gittron {

GITTRON_BLOCK(RendererState, renderer);
GITTRON_BLOCK(PictureScratch, picture_scratch);

GITTRON_BLOCK(PointObserver, point_observer);
// A test hook's companion, written only while an observer is installed (not a block: a
// reset leaves it pointing at words that live on).
const PenPlotInputs* observed_inputs = &plot_layer;
GITTRON_BLOCK(BallStartHook, ball_start_hook);
GITTRON_BLOCK(PassHook, pass_hook);

float saved_depth(int32_t i) { return projected_model.depth[i]; }

float saved_radius(int32_t i) { return projected_model.plain_radius[i]; }

namespace {
constexpr int32_t kCapacity[8] = {kBallSlotCapacity, kShadowBallCapacity, kStickListCapacity, kSphereCapacity,
                                  kStickFrontCapacity, kEllipseCapacity, kSpanCapacity, kCutCapacity};
}

void clamp_work_list(DrawingContext& cx, int slot, int32_t& count) {
    const int32_t limit = slot_limit(slot);
    if (count > limit) {
        if (count > cx.needed[slot]) cx.needed[slot] = count;
        count = limit;
    }
}

void merge_needed_counters(DrawingContext& cx) {
    for (int i = 1; i <= kWorkLists; ++i) {
        if (cx.needed[i] > work_lists.needed[i]) work_lists.needed[i] = cx.needed[i];
        cx.needed[i] = 0;
    }
}

void reset_needed_counters() {
    for (int i = 1; i <= kWorkLists; ++i) work_lists.needed[i] = 0;
}

}  // namespace gittron

namespace gittron {

int32_t slot_limit(int slot) {
    int32_t limit = work_lists.limit[slot];
    if (limit <= 0 || limit > kCapacity[slot - 1]) limit = kCapacity[slot - 1];
    // The stick list and the spheres always take every stick an atom can have.
    if (slot == 3 || slot == 4) limit = kCapacity[slot - 1];
    return limit;
}

}  // namespace gittron
