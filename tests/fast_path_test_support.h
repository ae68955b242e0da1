// Helpers for the tests that hold the fast paths to the straightforward
// ones: how many randomised cases to run, and the repository's own fonts and
// palette sheet.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace glyphmint::testing {

// How much of the randomised comparisons to run. Sanitizer builds run the
// straightforward renders several times slower, so they do less unless
// GLYPHMINT_THOROUGH_TESTS=1 asks for the long sweep, which release builds
// can use too.
enum class TestEffort { Light, Normal, Thorough };

inline bool BuiltWithSanitizers() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

inline TestEffort CurrentTestEffort() {
    const char* thorough = std::getenv("GLYPHMINT_THOROUGH_TESTS");
    if (thorough && std::string(thorough) == "1") return TestEffort::Thorough;
    return BuiltWithSanitizers() ? TestEffort::Light : TestEffort::Normal;
}

// A count for the current effort.
inline int ByEffort(int light, int normal, int thorough) {
    switch (CurrentTestEffort()) {
    case TestEffort::Light: return light;
    case TestEffort::Normal: return normal;
    case TestEffort::Thorough: return thorough;
    }
    return normal;
}

inline std::string RepositoryDir() { return GLYPHMINT_SOURCE_DIR; }

// The .ttf files of the repository's fonts/ folder (scripts/install-fonts.sh
// fills it), as full paths in name order.
inline std::vector<std::string> RepositoryFonts() {
    std::vector<std::string> fonts;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(RepositoryDir() + "/fonts", ec)) {
        if (entry.path().extension() == ".ttf") fonts.push_back(entry.path().string());
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

} // namespace glyphmint::testing
