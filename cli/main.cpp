// glyphmint-cli: the headless front end. Makes titles, settings codes and
// logos without a window, for scripts and batch work.
//
// Every error of every command ends up here, on one path: a command throws
// a CommandFailure (cli/report.h), and what CLI11 itself rejects is put into
// the same words before it is reported.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

using namespace glyphmint::cli;

// The edits (insertions, deletions, substitutions) that turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "; did you mean 'X'?" for the closest of `names` when it is close enough
// to be a slip of the fingers, else "".
std::string Suggestion(const std::string& given, const std::vector<std::string>& names) {
    std::string best;
    size_t bestDistance = std::max<size_t>(2, given.size() / 3) + 1;
    for (const std::string& name : names) {
        const size_t distance = EditDistance(given, name);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best.empty() ? "" : "; did you mean '" + best + "'?";
}

std::vector<std::string> LongOptionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
    return names;
}

// The arguments CLI11 could not place, told as the first of them: an
// unknown command, an unknown option of the command, or a stray word.
std::string ExplainLeftOver(const CLI::App& app, const CLI::App* command, const std::vector<std::string>& leftOver) {
    if (leftOver.empty()) return "";
    const std::string& first = leftOver.front();
    if (first.size() > 1 && first[0] == '-') {
        const std::string name = first.substr(0, first.find('='));
        return "unknown option '" + name + "'" + Suggestion(name, LongOptionNames(command ? *command : app));
    }
    if (command == nullptr) {
        std::vector<std::string> names;
        for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
        return "unknown command '" + first + "'" + Suggestion(first, names);
    }
    return "unexpected argument '" + first + "'";
}

// Two given options that exclude each other, in words.
std::string ExplainExcluded(const CLI::App& command) {
    for (const CLI::Option* option : command.get_options()) {
        if (option->count() == 0) continue;
        for (const CLI::Option* other : option->get_excludes()) {
            if (other->count() > 0) return option->get_name() + " and " + other->get_name() + " cannot go together";
        }
    }
    return "";
}

// What CLI11 rejected, in the words every command uses.
std::string Explain(const CLI::App& app, const CLI::App* command, const CLI::ParseError& error) {
    // A misspelt option is the first thing to tell: what CLI11 found wrong
    // besides (a required option "missing") often follows from it.
    std::string message = ExplainLeftOver(app, command, app.remaining(true));
    if (message.empty() && command != nullptr && dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
        message = ExplainExcluded(*command);
    }
    if (!message.empty()) return message;
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && what.find(": ") != std::string::npos) {
        return what.substr(0, what.find(": ")) + " expects a value";
    }
    if (command == nullptr && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        std::string names;
        for (const CLI::App* sub : app.get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
        return "a command is required: " + names;
    }
    return error.what();
}

// The commands in the order the help lists them. A command whose work needs
// libraries that no other command does (the browser explorer's HTTP server,
// say) belongs here too, with a callback that execs a program of its own
// which holds that work, so that what it loads costs the other commands
// nothing.
constexpr const CommandDefinition* Commands[] = {
    &TitleCommand, &SettingsCommand, &RenderCommand,        &InfoCommand, &SheetCommand,
    &VaryCommand,  &DatasetCommand,  &DatasetExportCommand, &FontsCommand, &ServeCommand};

// The commands a command line needs registered. One that starts with a
// command's name needs that command alone, and a bare `--version` none,
// since CLI11 answers it before it looks for a command; anything else (help,
// a misspelt command, no command) may list or suggest them all. Registering
// a command costs CLI11 its own help option and bookkeeping, which was a
// quarter of what `title` cost in the program.
std::vector<const CommandDefinition*> CommandsToRegister(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--version") return {};
    for (const CommandDefinition* command : Commands) {
        if (first == command->Name) return {command};
    }
    return {std::begin(Commands), std::end(Commands)};
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Glyphmint: random title logos from the command line.", "glyphmint-cli"};
    app.set_version_flag("--version", std::string("glyphmint-cli ") + GLYPHMINT_VERSION);
    app.require_subcommand(1);
    for (const CommandDefinition* command : CommandsToRegister(argc, argv)) AddCommand(app, *command);

    // The command a failure is told under: the one named on the command line,
    // even when its own arguments were what failed.
    auto command = [&app]() -> const CLI::App* {
        const std::vector<CLI::App*> parsed = app.get_subcommands();
        if (!parsed.empty()) SetCommandName(parsed.front()->get_name());
        return parsed.empty() ? nullptr : parsed.front();
    };
    try {
        app.parse(argc, argv);
    } catch (const CommandFailure& failure) {
        command();
        return ReportFailure(failure);
    } catch (const CLI::RuntimeError& e) {
        // A status with its message already told.
        return e.get_exit_code();
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const CLI::App* parsed = command();
        return ReportFailure(CommandFailure(UsageError, Explain(app, parsed, e)));
    }
    return 0;
}
