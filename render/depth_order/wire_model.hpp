// Wire model: bonds as lines, optionally in depth order with the atoms as rings or dots.
#pragma once

namespace gittron {

struct DrawingContext;

void WIRE(DrawingContext& cx);    // draws the whole model
void WIREHR(DrawingContext& cx);  // draws the element of the context's element request

}  // namespace gittron
