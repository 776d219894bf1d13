// main.cpp: the tellmoor command: reads the options, sets up the backend and the application
// and plays the story.
#include <cstdio>

#include "app/command_line.h"
#include "host/user_options.h"
#include "host/host_view.h"
#include "platform/batch/batch_backend.h"
#include "ui/BatchSession.h"
#include "ui/VorlixCE.h"

static int play_in_batch(const CommandLine& options) {
    platform::BatchBackend backend(options.width, options.height, stdin, stdout, stderr);
    platform::set_backend(&backend);
    platform::BatchBackend::EndInputOnSignals();
    host_settings.more_prompts = false;
    host_settings.fixed_seed = options.seed;
    user_options.ignore_errors = options.strict ? 0 : 1;
    CVorlixCEApp app;
    BatchSession session(app.View(), backend, options.status);
    app.View().SetGridListener(&session);
    backend.SetInputFeed([&](bool reading_line) { session.Feed(reading_line); });
    if (!app.Document().OnOpenDocument(options.story)) {
        std::fprintf(stderr, "tellmoor: cannot open %s\n", options.story.c_str());
        return 1;
    }
    return backend.Run();
}

int main(int argc, char** argv) {
    std::string error;
    std::optional<CommandLine> options = parse_command_line(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tellmoor: %s\nTry 'tellmoor --help'.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("Tellmoor %s\n", TELLMOOR_VERSION);
        return 0;
    }
    return play_in_batch(*options);
}
