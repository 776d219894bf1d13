// main.cpp: the tellmoor command: reads the options, chooses the front end (full-screen at a
// terminal that can show it, batch otherwise, or the window program), sets up its backend and
// the application and plays the story.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_line.h"
#include "host/user_options.h"
#include "host/host_common.h"
#include "host/host_view.h"
#include "platform/batch/batch_backend.h"
#include "platform/profile_store.h"
#include "platform/term/terminal_backend.h"
#include "platform/term/terminal_type.h"
#include "ui/BatchSession.h"
#include "ui/Settings.h"
#include "ui/VorlixCE.h"

// tellmoor-window, from the folder of this program, in place of this process.
static int play_in_window(const CommandLine& options) {
    char self[4096];
    // readlink writes no closing null character, so the string below is built from the returned
    // length.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "tellmoor: cannot find the folder of this program\n");
        return 1;
    }
    std::string program(self, size_t(length));
    // The slash is kept: "/usr/bin/tellmoor" becomes "/usr/bin/tellmoor-window".
    program = program.substr(0, program.rfind('/') + 1) + "tellmoor-window";
    std::vector<std::string> arguments = window_arguments(options);
    // argv holds pointers into program and arguments, so neither may change or go away before
    // execv.
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // On success execv does not return, so the lines after it run only when the start failed.
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "tellmoor: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

static int play_in_batch(const CommandLine& options) {
    platform::BatchBackend backend(options.width, options.height, stdin, stdout, stderr);
    platform::set_backend(&backend);
    backend.EndStoryOnSignals();
    host_settings.more_prompts = false;
    host_settings.fixed_seed = options.seed;
    // Without either option batch play does not resume, while the terminal front end passes the
    // unset value on.
    host_settings.resume = options.resume.value_or(false);
    user_options.ignore_errors = options.strict ? 0 : 1;
    CVorlixCEApp app;
    BatchSession session(app.View(), backend, options.status);
    app.View().SetGridListener(&session);
    // The feed holds session by reference, so session has to live until Run returns.
    backend.SetInputFeed([&](bool reading_line) { session.Feed(reading_line); });
    if (!app.Document().OnOpenDocument(options.story)) {
        std::fprintf(stderr, "tellmoor: %s: cannot open the story file\n", options.story.c_str());
        return 1;
    }
    return backend.Run();
}

static int play_at_terminal(const CommandLine& options) {
    platform::TerminalBackend backend;
    platform::set_backend(&backend);
    std::string error;
    if (!backend.Start(error)) {
        std::fprintf(stderr, "tellmoor: %s\n", error.c_str());
        return 1;
    }
    host_settings.fixed_seed = options.seed;
    host_settings.resume = options.resume;
    if (options.strict) user_options.ignore_errors = 0;
    platform::ProfileStore store(platform::ProfileStore::DefaultPath("Vorlix", "Tellmoor"));
    CVorlixCEApp app;
    bool opened = app.InitInstance(&store, options.story);
    if (opened) backend.Run();
    // This runs even when the story did not open, and its result is kept so that the message can
    // wait until the backend has stopped.
    bool settings_written = app.ExitInstance();
    backend.Stop();
    if (!settings_written) std::fprintf(stderr, "tellmoor: %s\n", settings_write_message(store).c_str());
    if (!opened) std::fprintf(stderr, "tellmoor: %s: cannot open the story file\n", options.story.c_str());
    int status = opened ? app.ExitCode() : 1;
    // A signal overrides the story's own status, by the shell's convention: signal 15 gives 143.
    if (int signal = backend.ExitSignal()) status = 128 + signal;
    // A story still computing after the exit's grace time is left behind: the program ends
    // without tearing down what its thread still uses.
    if (app.Document().ThreadRunning()) {
        // _Exit does not flush the standard streams, so output still buffered would be lost
        // without this.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

int main(int argc, char** argv) {
    std::string error;
    std::optional<CommandLine> options = parse_command_line(argc, argv, error);
    // Missing options always give a status here, so the code below may read through options
    // without a test.
    if (std::optional<int> status = answer_without_playing(options, error, "tellmoor", TELLMOOR_VERSION))
        return *status;
    show_ascii_only = options->ascii;
    if (options->window) return play_in_window(*options);
    bool at_terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    // --terminal asks for full screen even when input or output is redirected; if TERM rules it
    // out, the reason is printed and control falls through to batch.
    if (options->terminal || (!options->batch && at_terminal)) {
        std::string reason;
        if (platform::term::shows_full_screen(std::getenv("TERM"), reason)) return play_at_terminal(*options);
        std::fprintf(stderr, "tellmoor: %s; the story is played line by line\n", reason.c_str());
    }
    // The parser lets a missing story pass without --batch, because the other front ends can start
    // idle; batch cannot.
    if (options->story.empty()) {
        std::fprintf(stderr, "tellmoor: no story file given\nTry 'tellmoor --help'.\n");
        return 2;
    }
    return play_in_batch(*options);
}
