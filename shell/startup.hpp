// Program defaults, the machine speed and the banner.
#pragma once

namespace gittron {

// Sets the program defaults and measures the machine speed.
void SETPRM();

// Puts the banner lines into the line buffer (before the window exists).
void FSTPGE();

// The banner lines as FSTPGE writes them (for the start dialog and tests).
inline constexpr const char* kBannerLine1 = " G I T T R O N  9 9 / MS-Windows      ";
inline constexpr const char* kBannerLine2 = " *******************************      ";

}  // namespace gittron
