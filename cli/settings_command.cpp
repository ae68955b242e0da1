// glyphmint-cli settings: the settings code of the random settings drawn
// after seeding from a clock reading.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "platform/clock.h"
#include "state/settings.h"

namespace glyphmint::cli {

void AddSettingsCommand(CLI::App& app) {
    auto seed = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("settings", "Print the settings code of random settings for a seed.");
    CLI::Option* seedOption = sub->add_option("--seed", *seed, "clock reading N (unsigned 32-bit); default: the clock now");
    sub->callback([seed, seedOption] {
        const uint32_t reading = seedOption->count() == 0 ? MillisecondClock() : ParseClockSeed(*seed, "--seed");
        RandomGenerator rng;
        rng.SeedRandomFromClock(reading);
        SettingsVector settings;
        RandomiseSettings(settings, rng);
        std::cout << FormatSettingsCode(settings) << "\n";
    });
}

} // namespace glyphmint::cli
