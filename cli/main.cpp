// glyphmint-cli: the headless front end. Makes titles, settings codes and
// logos without a window, for scripts and batch work.
#include <cstdio>
#include <iostream>

#include "cli/commands.h"
#include "platform/font.h"

int main(int argc, char** argv) {
    CLI::App app{"Glyphmint: random title logos from the command line.", "glyphmint-cli"};
    app.set_version_flag("--version", std::string("glyphmint-cli ") + GLYPHMINT_VERSION);
    app.require_subcommand(1);
    glyphmint::cli::AddTitleCommand(app);
    glyphmint::cli::AddSettingsCommand(app);
    glyphmint::cli::AddRenderCommand(app);
    glyphmint::cli::AddInfoCommand(app);
    glyphmint::cli::AddSheetCommand(app);
    glyphmint::cli::AddVaryCommand(app);
    glyphmint::cli::AddDatasetCommand(app);
    glyphmint::cli::AddDatasetExportCommand(app);

    // Words fall back to the built-in font; a build without a usable one
    // could only make wrong logos.
    if (const glyphmint::Status builtIn = glyphmint::Font::BuiltInStatus(); !builtIn) {
        std::cerr << "glyphmint-cli: " << builtIn.Error() << "\n";
        return 1;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "glyphmint-cli: " << e.what() << "\n";
        std::cerr << "Run 'glyphmint-cli --help' for usage.\n";
        return glyphmint::cli::UsageError;
    }
    return 0;
}
