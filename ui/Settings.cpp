// Settings.cpp: the settings keys and their defaults.
#include "ui/Settings.h"

#include <algorithm>

#include "host/host_view.h"

namespace {

const char* const section = "Defaults";

std::string macro_name_key(int index) { return "MacroName" + std::to_string(index + 1); }
std::string macro_action_key(int index) { return "MacroAction" + std::to_string(index + 1); }

void load_macros(const platform::ProfileStore& store) {
    UserOptions& options = user_options;
    // The macro arrays hold max_macros entries, whatever the file says.
    options.macro_count = std::clamp(store.GetInt(section, "NumMacros", 1), 0, max_macros);
    for (int i = 0; i < max_macros; ++i) {
        options.macro_names[i].clear();
        options.macro_actions[i].clear();
    }
    for (int i = 0; i < options.macro_count; ++i) {
        bool first = i == 0;
        options.macro_names[i] = store.GetString(section, macro_name_key(i), first ? "Macro1" : "");
        options.macro_actions[i] =
            store.GetString(section, macro_action_key(i), first ? "Macro1Action" : "");
    }
}

}  // namespace

void load_settings(const platform::ProfileStore& store) {
    UserOptions& options = user_options;
    options.current_dir = store.GetString(section, "CurrentDir", "\\");
    options.font_height = store.GetInt(section, "FontHeight", 0);
    options.font_width = store.GetInt(section, "FontWidth", 0);
    options.base_style = store.GetInt(section, "Style", 0);
    options.use_styles = store.GetInt(section, "UseStyles", 1);
    options.use_colours = store.GetInt(section, "UseCols", 1);
    options.show_compass = store.GetInt(section, "ShowComp", 1);
    load_macros(store);
}

void save_settings(platform::ProfileStore& store) {
    const UserOptions& options = user_options;
    int use_colours, font_height, font_width;
    host_user_display_options(use_colours, font_height, font_width);
    store.WriteString(section, "CurrentDir", options.current_dir);
    store.WriteInt(section, "FontHeight", font_height);
    store.WriteInt(section, "FontWidth", font_width);
    store.WriteInt(section, "Style", options.base_style);
    store.WriteInt(section, "UseStyles", options.use_styles);
    store.WriteInt(section, "UseCols", use_colours);
    store.WriteInt(section, "ShowComp", options.show_compass);
}

void save_macro_settings(platform::ProfileStore& store) {
    const UserOptions& options = user_options;
    store.WriteInt(section, "NumMacros", options.macro_count);
    for (int i = 0; i < max_macros; ++i) {
        if (i < options.macro_count) {
            store.WriteString(section, macro_name_key(i), options.macro_names[i]);
            store.WriteString(section, macro_action_key(i), options.macro_actions[i]);
        } else {
            store.RemoveKey(section, macro_name_key(i));
            store.RemoveKey(section, macro_action_key(i));
        }
    }
}
