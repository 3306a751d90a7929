// The picture command groups: RDCO23 (group W: drawing modes and the text line), RDCO24
// (group X: pictures and 2-D additions) and USERZ (group Z: user functions). W and X
// pictures draw through the picture driver, the 2-D additions and the title text through
// the additions; the pattern replays "$patt". The repeat lines that the K group runs again
// are prepared here as well.
#pragma once

#include <cstdint>

namespace gittron {

// result on entry: hand-over code (kGroupDrawTitleText: the title text has just been set). On
// return: kGroupDone, kGroupUnrecognised, or kGroupSetTitleText when the text line has quoted
// text (the reader runs the U group's title text with that hand-over code).
void RDCO23(int32_t& result);
void RDCO24(int32_t& result);
// handled := 1 when the second letter is a user function.
void USERZ(int32_t letter, int32_t& handled);
// Queues the pattern file "$patt" with the pattern number as its parameter word (the rest
// of the line runs after it) and saves the selection as the pattern set.
void run_pattern(int32_t number);

}  // namespace gittron
