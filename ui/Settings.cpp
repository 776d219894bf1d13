// Settings.cpp: the settings keys and their defaults.
#include "ui/Settings.h"

#include <algorithm>

#include "host/host_view.h"

namespace {

// Carries the options between the global user_options and a profile store, which the caller passes
// in and which is neither opened nor saved here. Loading fills user_options from the store, with a
// default for each absent key. Saving compares each value with what the store gives for its key,
// and that comparison picks between a write and a mere fill. The macros are saved by a call of
// their own, apart from the other options. The two message functions turn the store's state into
// text for the player.
const char* const section = "Defaults";

// Keys count from 1 and the arrays from 0: index 0 is kept under "MacroName1".
std::string macro_name_key(int index) { return "MacroName" + std::to_string(index + 1); }
std::string macro_action_key(int index) { return "MacroAction" + std::to_string(index + 1); }
std::string default_macro_name(int index) { return index == 0 ? "Macro1" : ""; }
std::string default_macro_action(int index) { return index == 0 ? "Macro1Action" : ""; }

void load_macros(const platform::ProfileStore& store) {
    UserOptions& options = user_options;
    // The macro arrays hold max_macros entries, whatever the file says.
    options.macro_count = std::clamp(store.GetInt(section, "NumMacros", 1), 0, max_macros);
    // Every slot is cleared, not just those in use, so that a second load with fewer macros leaves
    // no old text behind.
    for (int i = 0; i < max_macros; ++i) {
        options.macro_names[i].clear();
        options.macro_actions[i].clear();
    }
    for (int i = 0; i < options.macro_count; ++i) {
        options.macro_names[i] = store.GetString(section, macro_name_key(i), default_macro_name(i));
        options.macro_actions[i] = store.GetString(section, macro_action_key(i), default_macro_action(i));
    }
}

// The store holds the values as read and as this program wrote them since: a value that
// differs from those is this program's change.
void keep_int(platform::ProfileStore& store, const std::string& key, int value, int absent) {
    // With FontHeight absent, a height of 0 equals the fallback 0 and is only filled in; a height
    // of 12 differs and is written.
    if (value != store.GetInt(section, key, absent))
        store.WriteInt(section, key, value);
    else
        store.FillString(section, key, std::to_string(value));
}

void keep_string(platform::ProfileStore& store, const std::string& key, const std::string& value, const std::string& absent) {
    // The value is compared in the form that the store keeps, since GetString gives that form
    // back; a difference due to the form alone is no change.
    if (platform::ProfileStore::KeptValue(value) != store.GetString(section, key, absent))
        store.WriteString(section, key, value);
    else
        store.FillString(section, key, value);
}

bool known(const platform::ProfileStore& store, const std::string& key) {
    // The line break is the fallback, so getting it back means that the key is absent; an empty
    // value still counts as known.
    return store.GetString(section, key, "\n") != "\n";  // no kept value holds a line break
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
    options.resume = store.GetInt(section, "Resume", 1) != 0;
    load_macros(store);
}

void save_settings(platform::ProfileStore& store) {
    const UserOptions& options = user_options;
    int use_colours, font_height, font_width;
    // The colour and font values come from the host, not from user_options; the call sets all
    // three variables.
    host_user_display_options(use_colours, font_height, font_width);
    keep_string(store, "CurrentDir", options.current_dir, "\\");
    keep_int(store, "FontHeight", font_height, 0);
    keep_int(store, "FontWidth", font_width, 0);
    keep_int(store, "Style", options.base_style, 0);
    keep_int(store, "UseStyles", options.use_styles, 0);
    keep_int(store, "UseCols", use_colours, 1);
    keep_int(store, "ShowComp", options.show_compass, 1);
    keep_int(store, "Resume", options.resume, 1);
}

void save_macro_settings(platform::ProfileStore& store) {
    const UserOptions& options = user_options;
    keep_int(store, "NumMacros", options.macro_count, 1);
    for (int i = 0; i < max_macros; ++i) {
        // With a count of 2, indexes 0 and 1 are kept, and the keys from "MacroName3" up to
        // max_macros are removed where the store knows them.
        if (i < options.macro_count) {
            keep_string(store, macro_name_key(i), options.macro_names[i], default_macro_name(i));
            keep_string(store, macro_action_key(i), options.macro_actions[i], default_macro_action(i));
        } else {
            for (const std::string& key : {macro_name_key(i), macro_action_key(i)})
                if (known(store, key)) store.RemoveKey(section, key);
        }
    }
}

std::string settings_read_message(const platform::ProfileStore& store) {
    if (store.Problem().empty()) return "";
    std::string message = "The settings file " + store.Path() + ": " + store.Problem() + ".";
    if (store.Damaged()) return message + " Tellmoor starts with its default settings.";
    return message + " Tellmoor keeps that line as it is and uses the others.";
}

std::string settings_write_message(const platform::ProfileStore& store) {
    // Does not test that a save failed, so it is to be called only after one did.
    return "The settings could not be written to " + store.Path() + ": " + store.SaveError();
}
