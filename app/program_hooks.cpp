/*
 * Wires the layers together by filling their hook tables, so that lower layers can call functions
 * of higher ones.
 */
#include "app/program_hooks.hpp"

#include "analysis/analysis_hooks.hpp"
#include "analysis/geometric_analyses.hpp"
#include "analysis/listing_hooks.hpp"
#include "app/panel_text.hpp"
#include "devices/device_hooks.hpp"
#include "panel/rotation_loop.hpp"
#include "render/picture/model_slots.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/render_hooks.hpp"
#include "shell/write_failures.hpp"
#include "structure/structure_hooks.hpp"

namespace gittron {

void install_program_hooks() {
    install_structure_hooks();
    install_device_hooks();
    install_render_hooks();
    install_analysis_hooks();
    install_panel_services();
    // Reads page_cells at each call, so a listing gets the cells in force then, not those at
    // installation.
    listing_hooks.page_cells = [] { return PageCellView{page_cells.cells_per_side, page_cells.column, page_cells.row}; };
    listing_hooks.DETJWO = DETJWO;
    rotation_hooks.turn_to_direction = [] { ROTAT(-1); };
    install_write_failure_reporting();
}

}  // namespace gittron
