// Wire model: bonds as lines, optionally in depth order with the atoms as rings or dots.
#pragma once

namespace gittron {

void WIRE();    // draws the whole model
void WIREHR();  // draws the element of the element request (renderer state)

}  // namespace gittron
