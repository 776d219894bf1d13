// Settings.h: the options that persist between runs, in the profile store's section
// "Defaults" under the company key "Vorlix".
#pragma once

#include <string>

#include "host/user_options.h"
#include "platform/profile_store.h"

// Replaces every option of user_options that has a key; absent keys take their defaults.
void load_settings(const platform::ProfileStore& store);
// The keys that the program keeps at its exit, with the user's own values: a value that this
// program changed is written, one that it kept only where the file has none, so that another
// program's change to it stays.
void save_settings(platform::ProfileStore& store);
// The macro keys, as save_settings writes its keys: NumMacros and the name and action of each
// macro; the keys of macros beyond their number that this program knows of are removed.
void save_macro_settings(platform::ProfileStore& store);
// What the player is told when the settings file was read, or empty when all was well.
std::string settings_read_message(const platform::ProfileStore& store);
// What the player is told when the settings could not be written at the exit.
std::string settings_write_message(const platform::ProfileStore& store);
