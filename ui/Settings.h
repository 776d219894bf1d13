// Settings.h: the options that persist between runs, in the profile store's section
// "Defaults" under the company key "Vorlix".
#pragma once

#include "host/user_options.h"
#include "platform/profile_store.h"

// Replaces every option of user_options that has a key; absent keys take their defaults.
void load_settings(const platform::ProfileStore& store);
// Writes the keys that the program keeps at its exit, with the user's own values.
void save_settings(platform::ProfileStore& store);
// Writes the macro keys: NumMacros and the name and action of each macro; the keys of macros
// beyond their number are removed.
void save_macro_settings(platform::ProfileStore& store);
