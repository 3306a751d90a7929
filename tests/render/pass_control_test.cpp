// The pass control of a drawing context: the drawing thread's context polls the keyboard as
// the drawers always did; a context that does not poll leaves the keyboard and the status
// word alone and stops only on its stop flag.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "../devices/device_fixture.hpp"
#include "common/control_block.hpp"
#include "platform/headless.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"

namespace gittron {
namespace {

class PassControlTest : public test::DeviceTest {
protected:
    std::unique_ptr<DrawingContext> owned_ = std::make_unique<DrawingContext>();
    DrawingContext& cx = *owned_;
};

TEST_F(PassControlTest, OnlyThePollingContextReadsTheKeyboardAndTheStatusWord) {
    std::atomic<bool> stop{false};
    cx.control.polls = false;
    cx.control.stop = &stop;
    headless::inject_key(27);
    control_block.status = 0;
    EXPECT_FALSE(interrupted(cx)) << "Esc is the drawing thread's to read";
    EXPECT_EQ(control_block.status, 0);
    control_block.status = 1;
    EXPECT_FALSE(stopped(cx)) << "the status word is the drawing thread's";
    stop.store(true);
    EXPECT_TRUE(stopped(cx));
    EXPECT_TRUE(interrupted(cx));
    cx.control.stop = nullptr;
    EXPECT_FALSE(interrupted(cx));

    cx.control.polls = true;
    control_block.status = 0;
    EXPECT_TRUE(interrupted(cx)) << "the waiting Esc stops the drawing thread";
    EXPECT_NE(control_block.status, 0);
    EXPECT_TRUE(stopped(cx));
    control_block.status = 0;
}

}  // namespace
}  // namespace gittron
