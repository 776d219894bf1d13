// command_line.h: the options of the tellmoor command.
#pragma once

#include <optional>
#include <string>

struct CommandLine {
    std::string story;
    bool batch = false;
    bool terminal = false;
    int width = 80;
    int height = 25;
    std::optional<unsigned> seed;
    bool status = false;
    bool strict = false;
    bool help = false;
    bool version = false;
};

// The parsed options, or nothing with the reason in error. Only the batch front end needs a
// story: the others start idle without one.
std::optional<CommandLine> parse_command_line(int argc, const char* const* argv,
                                              std::string& error);

extern const char* const usage_text;
