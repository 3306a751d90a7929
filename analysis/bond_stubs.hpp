// Cut-off atoms (flag 9) drawn as bond stubs: pulled along their bonds towards the bonded
// atoms and shrunk to almost nothing, one stub per bond; and undoing that.
#pragma once

namespace gittron {

// code = 10 x main + sub. Main 2-4: nothing. Sub 0 deletes the cut-off atoms without bonded
// partners; sub 2 undoes the stubs; the other subs make them. The fraction of the gap kept
// is the command's second real argument (0.5 when not above 0.001, at most 1.0).
void FORM(int code);

}  // namespace gittron
