// The text ROM map: for each of the four ROM arrays its word lines from 511 down to 0, each bit
// shown as "." for 1 and an apostrophe for 0, and a blank where a column holds no bit.
#pragma once

namespace romtools {

// Inserts the map of the RAM image's ROM arrays at the editor's cursor.
void InsertRomMap();

}  // namespace romtools
