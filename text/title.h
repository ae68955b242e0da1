// The title generator: six words from the word lists, one of nine phrase
// patterns, title case, and lower-case "of" and "the" inside the title.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/random.h"

namespace glyphmint {

// The pickers: one index draw each (RandomNoun first throws one draw away).
std::string_view RandomPastParticiple(RandomGenerator& rng);
std::string_view RandomThirdPerson(RandomGenerator& rng);
std::string_view RandomGerund(RandomGenerator& rng);
std::string_view RandomAdverb(RandomGenerator& rng);
std::string_view RandomNoun(RandomGenerator& rng);

// Reseeds `rng` from the clock reading, makes exactly nine draws and returns
// the finished title. The same reading always gives the same title.
std::u16string GenerateTitle(RandomGenerator& rng, uint32_t clockReading);

// Title case: the first character and every character after a space upper
// case, every other character lower case (ASCII letters only).
std::string TitleCase(std::string_view raw);
// Every " Of " becomes " of ", then every " The " becomes " the ".
std::string LowerConnectingWords(std::string text);

} // namespace glyphmint
