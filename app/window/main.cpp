// main.cpp: the tellmoor-window program: the front end in a desktop window. It reads the
// same options as tellmoor (a story, --seed, --strict, --ascii), starts idle without a story,
// and keeps the same settings file.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "host/host_common.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/profile_store.h"
#include "platform/window/window_backend.h"
#include "ui/Settings.h"
#include "ui/VorlixCE.h"

static int play_in_window(const CommandLine& options) {
    platform::window::WindowBackend backend;
    platform::set_backend(&backend);
    backend.EndStoryOnSignals();
    host_settings.fixed_seed = options.seed;
    host_settings.resume = options.resume;
    if (options.strict) user_options.ignore_errors = 0;
    platform::ProfileStore store(platform::ProfileStore::DefaultPath("Vorlix", "Tellmoor"));
    backend.UseSettings(store);
    CVorlixCEApp app;
    backend.Show();
    bool opened = app.InitInstance(&store, options.story);
    if (opened) backend.Run();
    if (!app.ExitInstance()) std::fprintf(stderr, "tellmoor-window: %s\n", settings_write_message(store).c_str());
    if (!opened) std::fprintf(stderr, "tellmoor-window: %s: cannot open the story file\n", options.story.c_str());
    // The settings are written. The interpreter thread may still be on its last steps (after
    // the end of its story it tells the frame and the backend), or, after the exit's grace
    // time, still computing: the program ends without tearing down what that thread uses.
    int status = opened ? app.ExitCode() : 1;
    if (int signal = backend.ExitSignal()) status = 128 + signal;
    std::fflush(nullptr);
    std::_Exit(status);
}

int main(int argc, char** argv) {
    std::string error;
    std::optional<CommandLine> options = parse_command_line(argc, argv, error);
    if (options && (options->batch || options->terminal)) {
        error = std::string(options->batch ? "--batch" : "--terminal") + " is for tellmoor itself";
        options.reset();
    }
    if (std::optional<int> status = answer_without_playing(options, error, "tellmoor-window", TELLMOOR_VERSION))
        return *status;
    show_ascii_only = options->ascii;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tellmoor"));
    QApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QApplication::setDesktopFileName(QStringLiteral("tellmoor"));
    return play_in_window(*options);
}
