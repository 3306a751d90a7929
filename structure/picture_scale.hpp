// Picture scale and page layout: the scale factor F (cm per Angstrom) and the picture
// origin (x0, y0, cm) that place the model on the page. Every picture is bracketed by
// FACBER(1) (FACBER(3) in the on-screen rotation mode) and FACBER(2).
#pragma once

namespace gittron {

struct ParameterBlock;

// |mode| 2 restore the saved scale and origin; 3 fit the model at any orientation;
// 1 (and any other value) fit or place. A positive mode also applies the page turn
// before computing, or removes it after restoring. Sets the plot scale and origin.
// On failure (status word 1) F and the origin are left as they were.
void FACBER(int mode);
// Model extent (x min, y min, x max, y max, bounding radius) into the parameter block;
// status word 1 and message 305 / -305 when an atom is too close in perspective.
void SIZEXY();
// n = 0 centre the origin in the picture window; n >= 1 origin for drawing area n of a
// multi-area picture; n < 0 only the layout words. n is lowered to the number of areas.
void ORGBER(int& n);
// The same three on the given parameter words instead of the parameter block: a picture
// fits its scale with its own words (the eye of a stereo pair) and keeps the model extent
// there until it ends.
void FACBER(int mode, ParameterBlock& words);
void SIZEXY(ParameterBlock& words);
void ORGBER(int& n, ParameterBlock& words);
// k = 2 removes the page turn from the atoms; any other k applies it.
void TEMPRO(int k);

}  // namespace gittron
