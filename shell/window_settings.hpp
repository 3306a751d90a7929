// The window settings file gtn99win.ini of the user folder.
#pragma once

namespace gittron {

// Reads gtn99win.ini (start size, window mode, sleeper, external editor). A missing
// file leaves the defaults; reading stops at the first bad line.
void WININI();

}  // namespace gittron
