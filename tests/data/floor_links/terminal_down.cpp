// A terminal-floor member: defines the symbol called from below, and calls
// down itself (allowed) and into the C++ runtime (not the floors' business).
#include <string>
int FixtureLow();
int FixtureHigh() { return FixtureLow() + int(std::to_string(7).size()); }
