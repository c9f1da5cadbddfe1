#pragma once

#include "window_face.hpp"

#include <algorithm>

namespace tessivane {

// The window's size when it opens, in pixels at 100 % scale ("580x400").
inline constexpr int start_width = 580;
inline constexpr int start_height = 400;

// How far the stretching controls grow: the path fields and the status pane across by all the
// width the window has beyond its start size, the pane down by all the height beyond it. Every
// other control keeps its size and moves with them, so at the start size the window looks as it
// always did. Below the start size nothing shrinks.
struct growth {
    int across = 0;
    int down = 0;
};

// The growth for a window of width × height whose start size is start_w × start_h, in one unit.
constexpr growth growth_beyond_start(int width, int height, int start_w, int start_h) {
    return {std::max(0, width - start_w), std::max(0, height - start_h)};
}

// The controls that grow across with the window; of them only the status pane also grows down.
inline constexpr control growing_across[] = {control::observation_field, control::record_field,
                                             control::photos_field, control::status_pane,
                                             control::pos_field};

} // namespace tessivane
