// The parameter command groups of the command reader: B (line widths), C (atom and bond
// attributes), G (model, shading, device and colours), M (magnification, sizes and cues)
// and S (light, colours, view and limits). Each looks the second letter up in its letter
// table (the command table) and passes a code to the parameter changer; F (selection masks)
// passes its position to the mask routine.
#pragma once

namespace gittron {

void run_b_group();
void run_c_group();
void run_f_group();
void run_g_group();
void run_m_group();
void run_s_group();

}  // namespace gittron
