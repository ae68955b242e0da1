#include "text/title.h"

#include "text/wordlists.h"

namespace glyphmint {

namespace {

template <size_t N>
std::string_view PickFrom(RandomGenerator& rng, const std::array<std::string_view, N>& list) {
    return list[static_cast<size_t>(rng.RandomInt(0, static_cast<int32_t>(N) - 1))];
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Left to right, resuming after each replacement, so matches never overlap.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

} // namespace

std::string_view RandomPastParticiple(RandomGenerator& rng) { return PickFrom(rng, PastParticiples); }
std::string_view RandomThirdPerson(RandomGenerator& rng) { return PickFrom(rng, ThirdPersonVerbs); }
std::string_view RandomGerund(RandomGenerator& rng) { return PickFrom(rng, Gerunds); }
std::string_view RandomAdverb(RandomGenerator& rng) { return PickFrom(rng, Adverbs); }
std::string_view RandomNoun(RandomGenerator& rng) {
    rng.RandomInt(1, 2); // thrown away, but it moves every later draw
    return PickFrom(rng, Nouns);
}

std::string TitleCase(std::string_view raw) {
    std::string result;
    result.reserve(raw.size());
    bool capitaliseNext = true;
    for (char c : raw) {
        c = LowerAscii(c);
        if (capitaliseNext) {
            c = UpperAscii(c);
            capitaliseNext = false;
        }
        if (c == ' ') capitaliseNext = true;
        result += c;
    }
    return result;
}

std::string LowerConnectingWords(std::string text) {
    ReplaceAll(text, " Of ", " of ");
    ReplaceAll(text, " The ", " the ");
    return text;
}

std::u16string GenerateTitle(RandomGenerator& rng, uint32_t clockReading) {
    rng.SeedRandomFromClock(clockReading);
    // All six words are drawn whatever the pattern, so the pattern draw is
    // always the ninth.
    const std::string_view t = RandomThirdPerson(rng);
    const std::string_view g = RandomGerund(rng);
    const std::string_view p = RandomPastParticiple(rng);
    const std::string_view n1 = RandomNoun(rng);
    const std::string_view n2 = RandomNoun(rng);
    const std::string_view a = RandomAdverb(rng);
    const int32_t pattern = rng.RandomInt(0, 8);

    std::string raw;
    auto join = [&raw](std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces) raw += piece;
    };
    switch (pattern) {
    case 0: join({g, " of the ", n1}); break;
    case 1: join({"The ", g, " of ", n1}); break;
    case 2: join({"The ", n1}); break;
    case 3: join({"The ", g, " ", n1}); break;
    case 4: join({"The ", p, " ", n1}); break;
    case 5: join({n1, "'s ", n2}); break;
    case 6: join({n1, " ", t}); break;
    case 7: join({n1, " ", a, " ", t}); break;
    default: join({"The ", n1, " ", t, " ", a}); break;
    }

    const std::string finished = LowerConnectingWords(TitleCase(raw));
    return std::u16string(finished.begin(), finished.end()); // ASCII only
}

} // namespace glyphmint
