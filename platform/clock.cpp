#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace glyphmint {

uint32_t MillisecondClock() {
    // CLOCK_MONOTONIC counts from boot on Linux; the cast keeps the low 32
    // bits, which is the wrap the generator's seeding expects.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

std::string FormatLocalTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // strftime's %b follows the C locale unless the program changes it, and
    // we never do, so the abbreviation stays English.
    char buffer[128];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

void SleepMilliseconds(int32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace glyphmint
