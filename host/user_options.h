// user_options.h: the options and application state that the front end and the core share.
#pragma once

#include <atomic>
#include <string>

constexpr int max_macros = 10;

struct UserOptions {
    std::atomic<int> screen_ready{0};
    std::atomic<int> story_running{0};
    int font_height = 0;
    int font_width = 0;
    int base_style = 0;
    int use_styles = 1;
    int use_colours = 1;
    int ascii_substitutes = 1;
    std::atomic<int> tandy_bit{0};  // atomic, as the two below
    std::string current_dir;
    std::string story_path;
    int show_compass = 0;
    std::string macro_names[max_macros];
    std::string macro_actions[max_macros];
    int macro_count = 0;
    // The Options menu switches these while the interpreter thread reads them.
    std::atomic<int> expand_abbreviations{0};
    std::atomic<int> ignore_errors{1};
    int resume = 1;  // keep the position at each wait, and resume there
};

extern UserOptions user_options;

// Gives every option its starting value, as the program starts with it (for tests that run
// the application more than once in a process).
void reset_user_options();
