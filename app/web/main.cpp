// main.cpp: Tellmoor on a web page: the settings and files in the browser's storage (the page
// mounts it at /data before this starts), the web backend and the application, and the story
// that the page names (Lantern, a linked one or the last one opened).
#include <unistd.h>

#include "app/web/live_text.h"
#include "core/windows.h"
#include "host/host_view.h"
#include "platform/files.h"
#include "platform/profile_store.h"
#include "platform/web/page.h"
#include "platform/web/web_backend.h"
#include "ui/Settings.h"
#include "ui/VorlixCE.h"

namespace {

constexpr const char* stories_folder = "/data/stories";

void open_story(CVorlixCEApp& app, const std::string& path) {
    if (!app.Document().OnOpenDocument(path)) platform::backend().MessageBox("Cannot open " + path, "Tellmoor");
}

}  // namespace

int main(int argc, char** argv) {
    platform::make_folders(stories_folder);
    if (chdir(stories_folder) != 0) return 1;
    platform::web::WebBackend backend;
    platform::set_backend(&backend);
    backend.SetFileFolder(stories_folder);
    // The option Resume decides, as on the desktop: the positions live under the page's
    // XDG_STATE_HOME, in the browser's storage.
    host_settings.resume = std::nullopt;
    platform::ProfileStore store(platform::ProfileStore::DefaultPath("Vorlix", "Tellmoor"));
    CVorlixCEApp app;
    LiveText live(app.View());
    app.View().SetGridListener(&live);
    backend.TellUpperRows([&] { return app.View().HasGrid() ? windows[0].y_pos - 1 : 0; });
    backend.OnInputWanted([&](bool) {
        if (std::string turn = live.TakeTurn(); !turn.empty()) platform::web::page_announce(turn);
    });
    backend.OnOpenStory([&](const std::string& path) { open_story(app, path); });
    backend.OnCommandDone([&] {
        save_settings(store);
        if (store.Save()) platform::web::page_stored();
    });
    backend.TakeEvents();
    app.InitInstance(&store, "");
    if (argc > 1) open_story(app, argv[1]);
    backend.Run();
    app.ExitInstance();
    platform::web::page_stored();
    return 0;
}
