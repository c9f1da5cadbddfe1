#pragma once

#include "flight_plan.hpp"

#include <string>

namespace photo_flight {

// A fixed-point number in units of 10^-decimals, right-aligned in width like printf's %W.Df.
std::string fixed(long long value, int decimals, int width);

// The RINEX 3.04 observation file: 1 Hz GPS epochs with the valid time marks between them.
std::string observation_text(const flight& f);

// The events' positions as RTKLIB's rnx2rtkp writes them to <name>_events.pos, its mix of LF and
// CR LF line ends included.
std::string events_pos_text(const flight& f);

} // namespace photo_flight
