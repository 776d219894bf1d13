// user_options.cpp: the one instance of the shared options.
#include "host/user_options.h"

// Holds the one options object of the process and can put it back to its starting values. Those
// values are stated only in the member initialisers of UserOptions: the reset builds a fresh
// object and copies from it.
UserOptions user_options;

void reset_user_options() {
    const UserOptions start;
    UserOptions& o = user_options;
    // Copied field by field, because the atomic members leave the struct without a copy
    // assignment. A field added to UserOptions needs its line here too, or its old value survives
    // the reset.
    o.screen_ready = start.screen_ready.load();
    o.story_running = start.story_running.load();
    o.font_height = start.font_height;
    o.font_width = start.font_width;
    o.base_style = start.base_style;
    o.use_styles = start.use_styles;
    o.use_colours = start.use_colours;
    o.ascii_substitutes = start.ascii_substitutes;
    o.tandy_bit = start.tandy_bit.load();
    o.current_dir = start.current_dir;
    o.story_path = start.story_path;
    o.show_compass = start.show_compass;
    for (int i = 0; i < max_macros; ++i) {
        o.macro_names[i] = start.macro_names[i];
        o.macro_actions[i] = start.macro_actions[i];
    }
    o.macro_count = start.macro_count;
    o.expand_abbreviations = start.expand_abbreviations.load();
    o.ignore_errors = start.ignore_errors.load();
    o.resume = start.resume;
}
