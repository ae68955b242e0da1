// glyphmint-cli settings: the settings code of the random settings drawn
// after seeding from a clock reading.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "state/settings.h"

namespace glyphmint::cli {

void AddSettingsCommand(CLI::App& app) {
    auto seed = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("settings", "Print the settings code of random settings for a seed.");
    AddSeedOption(*sub, *seed, "clock reading N (unsigned 32-bit) the generator draws the settings from");
    OnRun(*sub, [seed] {
        RandomGenerator rng;
        rng.SeedRandomFromClock(SeedOrClock(*seed));
        SettingsVector settings;
        RandomiseSettings(settings, rng);
        std::cout << FormatSettingsCode(settings) << "\n";
    });
}

} // namespace glyphmint::cli
