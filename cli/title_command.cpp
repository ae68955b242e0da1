// glyphmint-cli title: the titles the generator makes for given clock
// readings, so a title seen once can be had again.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "state/random.h"
#include "text/title.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

void DefineTitleCommand(CLI::App* sub) {
    struct Options {
        std::string Seed;
        int32_t Count = 1;
    };
    auto options = std::make_shared<Options>();
    AddSeedOption(*sub, options->Seed, "clock reading N (unsigned 32-bit) the generator makes the title from");
    AddCountOption(*sub, options->Count, 1000000, "titles, for the readings N, N+1, ..., one a line", "1");
    OnRun(*sub, [options] {
        const uint32_t first = SeedOrClock(options->Seed);
        RandomGenerator rng;
        for (int32_t i = 0; i < options->Count; ++i) {
            // Readings wrap like the clock itself does.
            const uint32_t reading = first + static_cast<uint32_t>(i);
            std::cout << Utf16ToUtf8(GenerateTitle(rng, reading)) << "\n";
        }
    });
}

} // namespace

const CommandDefinition TitleCommand{"title", "Print the title generated for a millisecond-clock reading.",
                                     DefineTitleCommand};

} // namespace glyphmint::cli
