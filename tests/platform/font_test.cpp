// The embedded bitmap fonts: glyphs present, and the table is what the generator writes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/font_data.hpp"

// Tests the embedded bitmap fonts twice over: by reading the row bits of the tables directly, and
// by running the Python generator with --check as a child process whose exit status gives the
// verdict.
extern char** environ;

namespace gittron {
namespace {

// Glyphs lie end to end, f.height rows each, from first_glyph on: at height 14, first_glyph + 2
// has rows 28 to 41. A c below first_glyph would index before the table.
bool glyph_is_blank(const BitmapFont& f, int c) {
    for (int row = 0; row < f.height; ++row)
        if (f.rows[(c - first_glyph) * f.height + row]) return false;
    return true;
}

TEST(FontTest, EveryFontHasThePrintableGlyphsAndABlankSpace) {
    for (const BitmapFont& f : embedded_fonts) {
        SCOPED_TRACE(::testing::Message() << f.width << "x" << f.height);
        EXPECT_TRUE(glyph_is_blank(f, ' '));
        for (int c = 33; c < 127; ++c) EXPECT_FALSE(glyph_is_blank(f, c)) << static_cast<char>(c);
        // Nothing outside the font's width.
        for (int i = 0; i < (last_glyph - first_glyph + 1) * f.height; ++i)
            EXPECT_EQ(f.rows[i] & (0xffffu >> f.width), 0u);
    }
}

TEST(FontTest, TableMatchesTheGenerator) {
    const std::string script = std::string(GITTRON_TEST_DATA) + "/../tools/make_font_data.py";
    if (access("/usr/bin/python3", X_OK) != 0 || access("/usr/share/fonts/X11/misc/7x14.pcf.gz", R_OK) != 0 ||
        access("/usr/lib/python3/dist-packages/freetype", R_OK) != 0)
        GTEST_SKIP() << "python3-freetype or xfonts-base not installed";
    // posix_spawn takes non-const char pointers, so the arguments live in writable strings that
    // outlast the call.
    std::string py = "/usr/bin/python3", check = "--check";
    std::string arg = script;
    char* argv[] = {py.data(), arg.data(), check.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, py.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only after a normal exit; a child killed by a signal stops here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "platform/font_data.cpp differs from tools/make_font_data.py output";
}

}  // namespace
}  // namespace gittron
