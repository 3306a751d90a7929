// 2-D additions: what a picture shows besides the model. A frame around the model with a
// scale of ticks, the program mark, point lists drawn as parallel or dashed polylines,
// closed and filled polygons and arrows, and texts in the stroke font with sub- and
// superscripts, Greek letters and accents.
#pragma once

#include <cstdint>

namespace gittron {

// State kept from one addition to the next. Points are in device units.
struct AdditionState {
    int32_t point_count = 0;                 // points of the current point list (may pass 499)
    float first_x = 0.0f, first_y = 0.0f;    // first point of the list
    float previous_x = 0.0f, previous_y = 0.0f;
    float anchor_x = 0.0f, anchor_y = 0.0f;  // where the last text began
    float next_line_x = 0.0f, next_line_y = 0.0f;  // the text position: where a next line goes
    int32_t fixed_pitch = 0;                 // '@' switches it; it stays from text to text
    int32_t last_cursor_state = 0;           // how the last interactive point was given
    int32_t points_cut = 0;                  // 1 when the last closed list lost points
};
extern AdditionState addition_state;

// Points of a list that the outline polygon stores; the closing point takes the last place.
inline constexpr int32_t kStoredListPoints = 499;

// |mode| 1 frame and scale, 2 program mark, 5 start a point list, 6 add a point, 8 add a
// point (arrow form), 10 the title text; 0 and modes above 10 work as 1. Modes 3, 4, 7 and
// 9 draw nothing.
void ADDPL(int mode);

// Where the title text, laid out as mode 10 draws it on the screen, reaches along its base
// line: the left and right ends of the boxes of its drawn glyphs (blanks take room but draw
// nothing), in device units from its first base point; 0 and 0 when it draws nothing.
// Nothing is drawn.
void measure_title_text(float& left, float& right);

// Sets the text position (device units) from a page position in cm.
void set_text_position(float x_cm, float y_cm);

}  // namespace gittron
