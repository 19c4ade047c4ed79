// The clock mode and frequency derived from _CLKMODE, _CLKFREQ and _XINFREQ, and the debug
// value from _DEBUG.
#pragma once

namespace compiler {

void SetClock();
void SetDebug();

}  // namespace compiler
