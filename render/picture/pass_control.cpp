/*
 * Decides whether a pass ends: an oversized record counts first, then either the status word or
 * the stop flag, never both.
 */
#include "render/picture/pass_control.hpp"

#include "common/control_block.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/stroke_record.hpp"
#include "shell/keyboard.hpp"

namespace gittron {

bool record_too_large(const PassControl& c) {
    return c.recording != nullptr && c.recording->record().ops.size() > kMaxBallRecordBytes;
}

bool stopped(const DrawingContext& cx) {
    const PassControl& c = cx.control;
    if (record_too_large(c)) return true;
    if (c.polls) return status_word() != 0;
    return c.stop != nullptr && c.stop->load(std::memory_order_relaxed);
}

bool interrupted(DrawingContext& cx) {
    if (stopped(cx)) return true;
    if (cx.control.polls) KEYCHK(key_check::escape_only);
    // The poll itself may set the status word, so the answer is taken afresh.
    return stopped(cx);
}

}  // namespace gittron
