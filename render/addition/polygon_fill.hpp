// Polygon fill of the 2-D additions: solid scan lines, hatch lines, ordered or random dots,
// and colour or lightness ramps (linear, cosine, radial, waves), row by row at the device's
// dot raster, in device units. The polygon is the outline polygon; the rows are clipped to
// the clip rectangle.
#pragma once

namespace gittron {

// n >= 3: the polygon of n vertices (closed by the caller, who repeats the first vertex)
// over the rows of its own extent. n <= -3: over the rows of the picture frame, the whole
// frame for n = -5, else the polygon of |n| vertices. |n| < 3 does nothing. variant < 0
// ignores the shading density (solid fill).
void FILL(int n, int variant);

}  // namespace gittron
