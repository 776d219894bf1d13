// command_line.h: the options of the tellmoor command.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    std::string story;
    bool batch = false;
    bool terminal = false;
    bool window = false;  // run tellmoor-window
    int width = 80;
    int height = 25;
    std::optional<unsigned> seed;
    bool status = false;
    bool strict = false;
    bool ascii = false;
    bool help = false;
    bool version = false;
    std::optional<bool> resume;  // --resume, --no-resume
};

// The parsed options, or nothing with the reason in error. Only the batch front end needs a
// story: the others start idle without one.
std::optional<CommandLine> parse_command_line(int argc, const char* const* argv,
                                              std::string& error);

extern const char* const usage_text;

// What a program does before it plays: says a command-line error (as `program: error`, exit
// status 2) or answers --help or --version (status 0). Nothing when it is to play.
std::optional<int> answer_without_playing(const std::optional<CommandLine>& options, const std::string& error,
                                          const char* program, const char* version);

// The arguments that tellmoor --window hands to tellmoor-window, after its name: the options
// that the window takes, then the story after "--".
std::vector<std::string> window_arguments(const CommandLine& options);
