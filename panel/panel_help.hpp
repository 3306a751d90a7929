// Panel help: a click with the right button shows the help text of the field under it, from
// the help sections of the panel menu file (or, for a command-file menu entry, its text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panel/panel_geometry.hpp"

namespace gittron {

// arg: minus the input mode word (0, or -1 in data entry); k: the field clicked.
void SURFHL(int arg, const PanelClick& k);

// The help topic of a click on the panel (0: none; -1 a command-file menu row and -2 a user
// field, whose texts are shown directly), and the part of a topic with parts (-1: the
// whole topic).
int32_t help_topic(const PanelClick& k, int arg, int32_t& part);

// The lines of topic t (part 0 or 1, -1 the whole text) of a menu file's help sections,
// with the substitutions made.
std::vector<std::string> help_text(const std::vector<std::string>& lines, int32_t topic, int32_t part,
                                   int32_t raster_switch);

}  // namespace gittron
