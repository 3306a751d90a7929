// A headless run outside tests: typed lines from standard input, default buttons, and the
// close box at the end of the input.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "headless_fixture.hpp"
#include "platform/dialog.hpp"
#include "platform/window_internal.hpp"

namespace gittron {
namespace {

class HeadlessBatchTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        window_system().test_mode = false;  // as in a program run
        saved_ = std::cin.rdbuf(input_.rdbuf());
    }
    void TearDown() override {
        std::cin.rdbuf(saved_);
        HeadlessTest::TearDown();
    }
    std::istringstream input_;
    std::streambuf* saved_ = nullptr;
};

// The program's line reader: one key at a time, a key counts only when it waits alone.
std::string read_line(int max_polls) {
    std::string line;
    begin_typed_line();
    for (int i = 0; i < max_polls && graphics_window_is_open(); ++i) {
        int key = GET_WKEY1();
        if (key != 0)
            while (GET_WKEY1() != 0) key = 0;
        if (key == key_enter) break;
        if (key >= 32) line += static_cast<char>(key);
    }
    end_typed_line();
    return line;
}

TEST_F(HeadlessBatchTest, StandardInputBecomesTypedLinesThenTheCloseBox) {
    input_.str("RD file.dat\nq x\n");
    int closes = 0;
    GraphicsWindowSpec spec;
    spec.on_close = [&] {
        ++closes;
        return 0;
    };
    ASSERT_TRUE(open_graphics_window(spec));
    // Polls outside a line read take nothing from standard input.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GET_WKEY1(), 0);
    EXPECT_EQ(read_line(100), "RD file.dat");
    EXPECT_EQ(read_line(100), "q x");
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(read_line(100), "");
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(graphics_window_is_open());
}

TEST_F(HeadlessBatchTest, ModalDialogsPressTheirDefaultButton) {
    int ok = 0, closes = 0;
    Dialog d;
    d.caption("GITTRON 99")
        .button("Other", [] { return 1; })
        .default_button("&Continue",
                        [&] {
                            ++ok;
                            return 0;
                        })
        .close_callback([&] { return ++closes, 0; });
    d.show();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(closes, 0);
    Dialog no_default;
    no_default.caption("x").button("Other", [] { return 1; }).close_callback([&] { return ++closes, 0; });
    no_default.show();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace gittron
