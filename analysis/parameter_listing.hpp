// The parameter listing (LISTP): the drawing parameters written into the lines of a form
// template read from the system text file gtn99.gwy, where the templates are kept scrambled
// (tools/make_parameter_form.py writes that file).
#pragma once

#include <cstdint>

namespace gittron {

// code 0: the full form (44 template lines, a pause in place of line 22); any other code
// the short form (22 lines).
void LISTP(int32_t& code);

// The unscrambling of the template lines: a generator started after the marker line and
// carried from line to line; each character up to the last non-blank one moves back within
// the printable characters by the generator's shift.
class TemplateUnscrambler {
public:
    TemplateUnscrambler();
    void line(char* text, int length);  // in place

private:
    int64_t state_;
};

}  // namespace gittron
