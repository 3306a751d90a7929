// Page pauses of the listings: after every page-length lines the user is asked
// "continue ?"; the answer no, or a command typed in place of an answer (it stays for the
// command reader), ends the listing. A batch run has nobody to answer: there the listing
// runs to its end, and the next input line stays a command.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "common/parameter_block.hpp"
#include "platform/window.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"

namespace gittron {

// Asks "continue ?"; false when the listing is to end.
inline bool listing_goes_on() {
    if (batch_run()) return true;
    WRITS(kMessageAskContinue);
    return answer_word() == 0;
}

// Counts listed lines against the page length; shows a blank line and the heading at the
// start and after every pause.
class Pager {
public:
    explicit Pager(std::string heading, int32_t page_length = parameters.page_length)
        : heading_(std::move(heading)), page_length_(std::max(page_length, 1)) {
        show_heading();
    }
    // Counts n shown lines; false when the listing is to end.
    bool line_done(int32_t n = 1) {
        lines_ += n;
        if (lines_ < page_length_) return true;
        lines_ = 0;
        if (!listing_goes_on()) return false;
        show_heading();
        return true;
    }

private:
    void show_heading() {
        if (heading_.empty()) return;
        WROUT(-1);
        show_line(heading_);
    }
    std::string heading_;
    int32_t page_length_;
    int32_t lines_ = 0;
};

}  // namespace gittron
