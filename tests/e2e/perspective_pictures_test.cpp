// Perspective through the command language, drawn to PostScript and rendered by Ghostscript.
// A negative viewing distance ("SET View -30") draws in perspective as the positive one does,
// only without cast shadows: in outline, in the quick picture and in the dotted picture its
// page is the one of "SET View 30", sticks widened towards the eye and tapered alike.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/postscript_page.hpp"

namespace gittron::e2e {
namespace {

class PerspectivePictures : public PostScriptPageTest {};

TEST_F(PerspectivePictures, ANegativeViewingDistanceDrawsTheSticksAsAPositiveOne) {
    const std::map<std::string, std::string> files = fixture_file("benzene.dat");
    for (const char* picture : {"X", "X Q", "X B"}) {
        auto page = [&](const char* view) {
            return draw({"U I \"benzene.dat\"", "ROT X 60", "G O", "G D 6 \"p.ps\"", view, picture}, files, "p.ps", 60)
                .image;
        };
        const test::RgbImage positive = page("SET View 30"), negative = page("SET View -30");
        ASSERT_GT(inked_pixels(positive), 1000u) << picture;
        EXPECT_TRUE(positive.pixels == negative.pixels)
            << picture << ": " << differently_inked_pixels(positive, negative) << " pixels differ in ink";
    }
}

}  // namespace
}  // namespace gittron::e2e
