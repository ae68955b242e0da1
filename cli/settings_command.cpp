// glyphmint-cli settings: the settings code of the random settings drawn
// after seeding from a clock reading.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "state/settings.h"

namespace glyphmint::cli {

namespace {

void DefineSettingsCommand(CLI::App* sub) {
    auto seed = std::make_shared<std::string>();
    AddSeedOption(*sub, *seed, "clock reading N (unsigned 32-bit) the generator draws the settings from");
    OnRun(*sub, [seed] {
        RandomGenerator rng;
        rng.SeedRandomFromClock(SeedOrClock(*seed));
        SettingsVector settings;
        RandomiseSettings(settings, rng);
        std::cout << FormatSettingsCode(settings) << "\n";
    });
}

} // namespace

const CommandDefinition SettingsCommand{"settings", "Print the settings code of random settings for a seed.",
                                        DefineSettingsCommand};

} // namespace glyphmint::cli
