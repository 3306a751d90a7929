// Visibility tests against the occluder list. They read the current point of the plot
// layer (or the shadow point) and set its hidden flag (1 = hidden).
#pragma once

namespace gittron {

struct DrawingContext;
struct OccluderList;

void VERKUS(const DrawingContext& cx, const OccluderList& o);  // general point test for outlines and hatch lines
void VEPKUS(const OccluderList& o);  // ball shading against spheres, ellipses and ellipse occluders
void VEQKUS(const OccluderList& o);  // flagged balls in front only
void VEVKUS(const OccluderList& o);  // ellipse occluders only
void VESKUS(DrawingContext& cx, const OccluderList& o);  // shadow test towards the light; leaves the nearest shadow depth
void VETKUS(DrawingContext& cx, const OccluderList& o);  // shadow test against the object's own shadow sticks and ellipses
void VERKAL(const OccluderList& o);  // point inside another sphere of the cup model
void VETKAL(const OccluderList& o);  // point inside a neighbouring ball, in 3-D
void VERSTR(DrawingContext& cx, OccluderList& o, int rotated);
namespace verstr {
inline constexpr int rows_as_drawn = 0;
inline constexpr int rows_turned = 1;
}  // namespace verstr  // narrows the current row interval, lists hidden spans

}  // namespace gittron
