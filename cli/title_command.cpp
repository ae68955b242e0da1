// glyphmint-cli title: the titles the generator makes for given clock
// readings, so a title seen once can be had again.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "platform/clock.h"
#include "state/random.h"
#include "text/title.h"
#include "text/unicode.h"

namespace glyphmint::cli {

void AddTitleCommand(CLI::App& app) {
    struct Options {
        std::string Seed;
        int64_t Count = 1;
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = app.add_subcommand("title", "Print the title generated for a millisecond-clock reading.");
    CLI::Option* seedOption = sub->add_option("--seed", options->Seed, "clock reading N (unsigned 32-bit); default: the clock now");
    sub->add_option("--count", options->Count, "print the titles for N, N+1, ..., one a line")
        ->check(CLI::Range(int64_t{1}, int64_t{1000000}));
    sub->callback([options, seedOption] {
        const uint32_t first = seedOption->count() == 0 ? MillisecondClock() : ParseClockSeed(options->Seed, "--seed");
        RandomGenerator rng;
        for (int64_t i = 0; i < options->Count; ++i) {
            // Readings wrap like the clock itself does.
            const uint32_t reading = first + static_cast<uint32_t>(i);
            std::cout << Utf16ToUtf8(GenerateTitle(rng, reading)) << "\n";
        }
    });
}

} // namespace glyphmint::cli
