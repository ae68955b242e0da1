#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "fast_path_test_support.h"
#include "platform/process_memory.h"

namespace glyphmint {
namespace {

// The VmFlags line of the mapping in /proc/self/smaps that holds `address`.
std::string FlagsOfMappingHolding(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t start = 0;
        uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

// What a program sees after calling ReuseFreedMemory first thing in main:
// exits 0 when an 8 MB frame comes from the heap, inside the stretch asked
// for huge pages, and 3 when it does not.
[[noreturn]] void CheckFreshProcess() {
    ReuseFreedMemory();
    constexpr size_t Frame = 8u * 1024u * 1024u;
    auto* frame = static_cast<unsigned char*>(std::malloc(Frame));
    if (!frame) std::_Exit(2);
    std::memset(frame, 0xA5, Frame);
    // The block is never read, so an optimiser may drop the malloc, the fill
    // and the free altogether; this keeps the block real.
    asm volatile("" : : "r"(frame) : "memory");
    const std::string flags = FlagsOfMappingHolding(frame + Frame / 2);
    std::free(frame);
    // The sanitizers bring an allocator of their own, which the settings do
    // not reach; there the block only has to work.
    if (testing::BuiltWithSanitizers()) std::_Exit(0);
    std::_Exit(flags.find(" hg") == std::string::npos ? 3 : 0);
}

TEST(ReuseFreedMemory, FrameSizedBlocksComeFromTheHeapAdvisedForHugePages) {
    // The setting is meant for the start of a program, so the check runs in
    // a process of its own that starts this test alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckFreshProcess(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace glyphmint
