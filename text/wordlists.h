// The five built-in word lists: lower-case ASCII entries in a fixed order.
#pragma once

#include <array>
#include <string_view>

namespace glyphmint {

extern const std::array<std::string_view, 199> PastParticiples;
extern const std::array<std::string_view, 199> ThirdPersonVerbs;
extern const std::array<std::string_view, 199> Gerunds;
extern const std::array<std::string_view, 541> Adverbs;
extern const std::array<std::string_view, 100> Nouns;

} // namespace glyphmint
