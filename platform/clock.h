// Clocks and process: the millisecond clock that seeds fresh random choices,
// the local date and time as text, sleeping.
#pragma once

#include <cstdint>
#include <string>

namespace glyphmint {

// Milliseconds since the system started, as an unsigned 32-bit count that
// wraps after 2^32 ms.
uint32_t MillisecondClock();
// The local date and time formatted with strftime conversions such as
// "%d %b %Y" and "%H:%M:%S"; the month abbreviation is always English.
std::string FormatLocalTime(const char* format);
void SleepMilliseconds(int32_t milliseconds);

} // namespace glyphmint
