// hotkeys.cpp: the interpreter's eight own commands, reached through hot-key codes during
// input, and the yes/no, number and text prompts that they use.
#include "core/hotkeys.h"

#include "core/arithmetic.h"
#include "core/calls.h"
#include "core/input.h"
#include "core/interpreter.h"
#include "core/objects.h"
#include "core/output.h"
#include "core/status.h"
#include "core/streams.h"
#include "core/text.h"
#include "core/undo.h"
#include "core/windows.h"

bool exited_by_hot_key = false;

namespace {

// Each handler returns 1 when the hot key has taken effect and the input must be abandoned.
int hot_key_recording() {
    if (replay_active) {
        print_cstring("Playback off\n");
        replay_close();
    } else if (record_active) {
        print_cstring("Recording off\n");
        record_close();
    } else {
        print_cstring("Recording on\n");
        record_open();
    }
    return 0;
}

int hot_key_playback() {
    print_cstring("Playback on\n");
    if (!replay_active) replay_open();
    return 0;
}

int hot_key_seed() {
    print_cstring("Seed random numbers\n");
    print_cstring("Enter seed value (or return to randomize): ");
    seed_random(read_number());
    return 0;
}

int hot_key_undo() {
    print_cstring("Undo one turn\n");
    if (restore_undo() != 2) {
        print_cstring("No more undo information available.\n");
        return 0;
    }
    // In versions 5 and later pc stands at the store byte of the save_undo that took the
    // snapshot; earlier versions took it after a line of input, which now goes on.
    if (header.version >= 5) {
        store_result(2);
        return 1;
    }
    if (header.version <= 3) show_status();
    return 0;
}

int hot_key_new_game() {
    print_cstring("New game\n");
    if (!ask_yes_no("Do you wish to restart")) return 0;
    restart_story();
    return 1;
}

int hot_key_exit() {
    print_cstring("Exit game\n");
    if (!ask_yes_no("Do you wish to quit")) return 0;
    exited_by_hot_key = true;
    op_quit();
    return 1;
}

int hot_key_debugging() {
    print_cstring("Debugging options\n");
    watch_attribute_assignment = ask_yes_no("Watch attribute assignment");
    watch_attribute_testing = ask_yes_no("Watch attribute testing");
    watch_object_movement = ask_yes_no("Watch object movement");
    watch_object_locating = ask_yes_no("Watch object locating");
    return 0;
}

int hot_key_help() {
    print_cstring("Help\n");
    print_cstring(
        "\nAlt-D  debugging options\nAlt-H  help\nAlt-N  new game\nAlt-P  playback on\n"
        "Alt-R  recording on/off\nAlt-S  seed random numbers\nAlt-U  undo one turn\n"
        "Alt-X  exit game\n");
    return 0;
}

using HotKeyHandler = int (*)();

// Indexed by code - hot_key_first.
constexpr HotKeyHandler hot_key_handlers[hot_key_last - hot_key_first + 1] = {
    hot_key_recording,  // 1000 Alt-R
    hot_key_playback,   // 1001 Alt-P
    hot_key_seed,       // 1002 Alt-S
    hot_key_undo,       // 1003 Alt-U
    hot_key_new_game,   // 1004 Alt-N
    hot_key_exit,       // 1005 Alt-X
    hot_key_debugging,  // 1006 Alt-D
    hot_key_help,       // 1007 Alt-H
};

}  // namespace

int dispatch_hot_key(int code) {
    // Hot keys act only while the lower window is current; elsewhere they are dropped.
    if (current_window != 0 || code < hot_key_first || code > hot_key_last) return 0;
    print_cstring("\nHot key -- ");
    if (hot_key_handlers[code - hot_key_first]()) return 1;
    print_cstring("\nContinue input...\n");
    show_input_prompt_again();
    return 0;
}

int ask_yes_no(const char* question) {
    print_cstring(question);
    print_cstring("? (y/n) >");
    int key = read_key_from_input(0, 0, false);
    bool yes = key == 'y' || key == 'Y';
    print_cstring(yes ? "y\n" : "n\n");
    return yes ? 1 : 0;
}

int read_number() {
    char line[6];
    read_text(5, line);
    int value = 0;
    for (const char* c = line; *c; ++c)
        if (*c >= '0' && *c <= '9') value = value * 10 + (*c - '0');
    return value;
}

void read_text(int max, char* buffer) {
    buffer[0] = 0;
    int key;
    do {
        key = read_line_from_input(max, buffer, 0, 0, false, false);
    } while (key != 13 && key != key_aborted);
}
