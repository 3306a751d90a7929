// Page pauses of the atom listing: the answer no ends it, an empty answer goes on with the
// heading again, and a command typed in place of an answer ends it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/model_listings.hpp"
#include "platform/headless.hpp"
#include "shell/messages.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron {
namespace {

class ModelListingPagesTest : public testing_support::ParameterFixture {};

TEST_F(ModelListingPagesTest, PagePauses) {
    struct Case {
        std::vector<std::string> answers;
        long atom_lines, headings;
        bool command_left;
    };
    const Case cases[] = {
        {{"n"}, 2, 1, false},
        {{"", ""}, 5, 3, false},
        {{"L B"}, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        small_model();
        parameters.page_length = 2;
        for (const auto& a : c.answers) headless::type_line(a);
        take_shown_text();
        int32_t code = 2;
        LIST(code);
        const std::vector<std::string> shown = shown_lines();
        const auto count = [&](const std::string& part) {
            return std::count_if(shown.begin(), shown.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; });
        };
        EXPECT_EQ(count("' 0 +"), c.atom_lines);
        EXPECT_EQ(count("#.ATOM"), c.headings);
        EXPECT_EQ(answer_word() < 0, c.command_left);
    }
}

}  // namespace
}  // namespace gittron
