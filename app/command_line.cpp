// command_line.cpp: parsing the options of the tellmoor command.
#include "app/command_line.h"

#include <charconv>
#include <cstdio>
#include <cstring>

// Turns the command line into a CommandLine value and answers the cases in which nothing is to be
// played. parse_command_line walks the words once and gives either the options or nothing, with
// the reason in error; answer_without_playing takes that pair and gives an exit status, or nothing
// when the program is to go on. window_arguments works the other way: it writes options back as
// words that the same parser reads in the window program. The checks that involve several options
// run after the loop, so the order of those options does not matter.
const char* const usage_text =
    "Usage: tellmoor [options] [STORY]\n"
    "Plays a Z-machine story file (versions 1 to 8).\n"
    "\n"
    "At a terminal Tellmoor plays full-screen, with menus, tool buttons and mouse taps; without\n"
    "a story it starts idle, and File > Open Story File opens one. With its input or output\n"
    "redirected, or at a terminal that cannot move its cursor (TERM=dumb), it plays in batch:\n"
    "one line of standard input per input, the story's text to standard output.\n"
    "\n"
    "  --window      play in a desktop window: starts tellmoor-window, the window program\n"
    "                installed beside tellmoor (it needs Qt 6), with the story, --seed,\n"
    "                --strict and --ascii\n"
    "  --terminal    play full-screen at the terminal (the default at a terminal)\n"
    "  --batch       play in batch (the default when input or output is redirected)\n"
    "  --width N     batch: screen width in characters, 20 to 255 (default 80)\n"
    "  --height N    batch: screen height in lines, 5 to 255 (default 25)\n"
    "  --seed N      start the random numbers from N (0 to 4294967295) at every restart,\n"
    "                so runs repeat\n"
    "  --status      batch: also print the status line and upper window at every input\n"
    "  --strict      end the story at its first runtime error, with the error's message\n"
    "  --ascii       show only ASCII: accented letters as two-letter substitutes (ae for ä),\n"
    "                other characters beyond ASCII as ?\n"
    "  --resume      go on where the story was left, and keep its position at every input\n"
    "                (the option Resume Where I Left Off; in batch only with this option)\n"
    "  --no-resume   start the story from the beginning and keep no position\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "  --            end the options: what follows is the story file, even if it starts with -\n"
    "\n"
    "An option's number may also follow it after '=', as in --width=100.\n";

// A whole decimal number from min to max.
static bool parse_number(const char* text, long long min, long long max, long long& value) {
    // from_chars stops at the first character that is not part of a number, so rest == end refuses
    // "80x"; empty text and numbers too big for long long come back as a failure. value may have
    // been written even when the result is false, as for 500 with a maximum of 255.
    const char* end = text + std::strlen(text);
    auto [rest, failure] = std::from_chars(text, end, value);
    return failure == std::errc() && rest == end && value >= min && value <= max;
}

std::optional<CommandLine> parse_command_line(int argc, const char* const* argv,
                                              std::string& error) {
    CommandLine options;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // --name=value gives an option's value in the same word.
        std::optional<std::string> joined;
        // The split needs a leading "--" and stops once the options have ended, so a story named
        // a=b.z5 keeps its whole name.
        size_t equals = arg.find('=');
        if (!options_ended && arg.starts_with("--") && equals != std::string::npos) {
            // The value is copied before the word is cut: "--width=100" leaves joined as "100" and
            // arg as "--width", which the comparisons below expect.
            joined = arg.substr(equals + 1);
            arg.erase(equals);
        }
        auto number = [&](long long min, long long max) -> std::optional<long long> {
            long long value;
            const char* text = joined ? joined->c_str() : i + 1 < argc ? argv[i + 1] : nullptr;
            if (!text || !parse_number(text, min, max, value)) {
                error = arg + " needs a number from " + std::to_string(min) + " to " +
                        std::to_string(max);
                return std::nullopt;
            }
            // A value in the next word is used up here by moving the loop's own index, so that the
            // loop does not take it for a story.
            if (!joined) ++i;
            return value;
        };
        bool takes_number = arg == "--width" || arg == "--height" || arg == "--seed";
        // A lone "-" counts as a story name. An empty word also comes here, since arg[0] of an
        // empty string is the null character.
        if (options_ended || arg == "-" || arg[0] != '-') {
            if (!options.story.empty()) {
                error = "only one story file can be played";
                return std::nullopt;
            }
            options.story = arg;
        } else if (joined && !takes_number) {
            // This test stands before the options without a value, so "--batch=1" is refused
            // instead of passing as --batch.
            error = arg + " takes no value";
            return std::nullopt;
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--batch") {
            options.batch = true;
        } else if (arg == "--terminal") {
            options.terminal = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--status") {
            options.status = true;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--ascii") {
            options.ascii = true;
        } else if (arg == "--resume" || arg == "--no-resume") {
            // The last of the two wins; with neither, resume stays unset and each front end
            // decides for itself.
            options.resume = arg == "--resume";
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--width" || arg == "--height") {
            std::optional<long long> value = number(arg == "--width" ? 20 : 5, 255);
            if (!value) return std::nullopt;
            (arg == "--width" ? options.width : options.height) = int(*value);
        } else if (arg == "--seed") {
            std::optional<long long> value = number(0, 0xFFFFFFFF);
            if (!value) return std::nullopt;
            // The range check above ends at 4294967295, so the cast loses nothing where unsigned
            // has 32 bits.
            options.seed = unsigned(*value);
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (int(options.batch) + int(options.terminal) + int(options.window) > 1) {
        error = "--batch, --terminal and --window exclude each other";
        return std::nullopt;
    }
    // Only an explicit --batch is checked here; when batch is chosen because of redirection, main
    // makes the same check.
    if (options.batch && options.story.empty() && !options.help && !options.version) {
        error = "no story file given";
        return std::nullopt;
    }
    return options;
}

std::vector<std::string> window_arguments(const CommandLine& options) {
    std::vector<std::string> arguments;
    if (options.seed) arguments.insert(arguments.end(), {"--seed", std::to_string(*options.seed)});
    if (options.strict) arguments.push_back("--strict");
    if (options.ascii) arguments.push_back("--ascii");
    if (options.resume) arguments.push_back(*options.resume ? "--resume" : "--no-resume");
    // The "--" makes the receiving parser take a story such as "-x.z5" as a file, so no option may
    // be added after it.
    if (!options.story.empty()) arguments.insert(arguments.end(), {"--", options.story});
    return arguments;
}

std::optional<int> answer_without_playing(const std::optional<CommandLine>& options, const std::string& error,
                                          const char* program, const char* version) {
    // This comes first because the tests below read through options.
    if (!options) {
        std::fprintf(stderr, "%s: %s\nTry 'tellmoor --help'.\n", program, error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("Tellmoor %s\n", version);
        return 0;
    }
    return std::nullopt;
}
