// fuzz_settings.cpp: arbitrary bytes as the settings file. The options read from it must
// stay inside their arrays, and once written back (the macros too) they must read back the
// same.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/host_view.h"
#include "platform/profile_store.h"
#include "ui/Settings.h"

// The display options as the user chose them; without a view they are the options' own.
void host_user_display_options(int& use_colours, int& font_height, int& font_width) {
    use_colours = user_options.use_colours;
    font_height = user_options.font_height;
    font_width = user_options.font_width;
}

namespace {

struct KeptOptions {
    std::string current_dir;
    int font_height, font_width, base_style, use_styles, use_colours, show_compass, macro_count;
    std::vector<std::string> macro_names, macro_actions;
    bool operator==(const KeptOptions&) const = default;
};

KeptOptions kept_options() {
    const UserOptions& o = user_options;
    return {o.current_dir, o.font_height, o.font_width, o.base_style, o.use_styles, o.use_colours,
            o.show_compass, o.macro_count,
            std::vector<std::string>(o.macro_names, o.macro_names + max_macros),
            std::vector<std::string>(o.macro_actions, o.macro_actions + max_macros)};
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void write_and_read(platform::ProfileStore& store, const std::string& path) {
    save_settings(store);
    save_macro_settings(store);
    if (!store.Save()) fail("the settings file could not be written");
    store = platform::ProfileStore(path);
    load_settings(store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_fuzz_file("Tellmoor.ini", data, size);
    platform::ProfileStore store(path);
    load_settings(store);
    if (user_options.macro_count < 0 || user_options.macro_count > max_macros)
        fail("macro_count outside the macro arrays");
    // Blanks around a value are trimmed when it is read, so the options read from a damaged
    // file may change once when written; what this program wrote must read back unchanged.
    write_and_read(store, path);
    KeptOptions written = kept_options();
    write_and_read(store, path);
    if (!(kept_options() == written)) fail("the options changed when written and read again");
    clear_fuzz_folder();
    return 0;
}
