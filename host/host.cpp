// host.cpp: the host operations. Display and input forward to the view (0-based cells);
// this layer owns the screen set-up and tear-down, the fatal-error path, the [MORE] prompt
// and the file-name dialog.
#include "host/host.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

#include "core/hotkeys.h"
#include "core/input.h"
#include "core/interpreter.h"
#include "core/machine.h"
#include "core/output.h"
#include "core/status.h"
#include "core/streams.h"
#include "core/text.h"
#include "core/undo.h"
#include "core/windows.h"
#include "host/autosave.h"
#include "host/host_view.h"
#include "host/known_stories.h"
#include "host/host_common.h"
#include "platform/platform.h"

HostSettings host_settings;

namespace {

HostView* view = nullptr;
HostFrame* frame = nullptr;

// The strings given to host_display_string since the last other host operation.
char pending_text[1024];
size_t pending_length = 0;

// The user's display options while a story runs, which the known-story table may change for
// it; kept from the start of the screen set-up to the end of its tear-down.
int saved_use_colours = 1;
int saved_font_height = 0;
int saved_font_width = 0;
std::atomic<bool> options_saved{false};

}  // namespace

void host_attach(HostView* new_view, HostFrame* new_frame) {
    view = new_view;
    frame = new_frame;
    pending_length = 0;
}

void host_flush_display() {
    if (pending_length == 0) return;
    pending_text[pending_length] = 0;
    pending_length = 0;
    view->PutString(pending_text);
}

void host_display_string(const char* s) {
    size_t length = std::strlen(s);
    if (pending_length + length >= sizeof pending_text) host_flush_display();
    if (length >= sizeof pending_text) {
        view->PutString(s);
        return;
    }
    std::memcpy(pending_text + pending_length, s, length);
    pending_length += length;
    // A code at the end may have lost its argument: the view sees it at the end of its text,
    // where it takes no byte of the next string for one.
    if (length > 0 && (s[length - 1] == 1 || s[length - 1] == 2)) host_flush_display();
}

// The view shows a code in the current font; a character without a code travels to it as
// the escape that strings carry.
void host_display_char(int c) {
    host_flush_display();
    if (c < unicode_char_base) {
        view->PutChar(c & 0xFF, false);
        return;
    }
    char escape[unicode_escape_length + 1] = {};
    put_unicode_escape(escape, char16_t(c - unicode_char_base));
    view->PutString(escape);
}

void host_fit_screen() {
    host_flush_display();
    view->ResizeGrid(windows[0].y_pos - 1);
    if (!user_options.screen_ready || (view->GetRows() == header.screen_rows && view->GetColumns() == header.screen_cols))
        return;
    resize_screen(view->GetRows(), view->GetColumns());
    // The status line is laid out again for the new width at once, not at the next input;
    // the line being typed goes on where it stands.
    if (header.version <= 3 && current_window == 0) {
        int row, column;
        view->GetCursor(row, column);
        show_status();
        flush_word_buffer();
        host_flush_display();
        view->SetCursor(row, column, true);
    }
}

void host_erase_area(int top, int left, int bottom, int right) {
    host_flush_display();
    view->EraseArea(top - 1, left - 1, bottom - 1, right - 1);
}

void host_scroll_area(int top, int left, int bottom, int right, int units) {
    host_flush_display();
    // Scrolling down (negative units) is not offered by the view; the screen model never asks.
    if (units > 0) view->ScrollArea(top - 1, left - 1, bottom - 1, right - 1, units);
}

void host_set_cursor(int row, int column) {
    host_flush_display();
    view->SetCursor(row - 1, column - 1, false);
}

void host_set_text_style(int style) {
    host_flush_display();
    view->SetStyle(style);
}

void host_set_colour(int foreground, int background) {
    host_flush_display();
    view->SetColours(foreground, background);
}

void host_hide_cursor() {
    host_flush_display();
    view->SetCaretVisible(false);
}

void host_show_cursor() {
    host_flush_display();
    view->SetCaretVisible(true);
}

int host_read_key(int timeout) {
    host_flush_display();
    autosave_at_wait(*view, *frame, "");
    return view->ReadKey(timeout);
}

int host_read_line(int max, char* buffer, int timeout, int, bool) {
    host_flush_display();
    autosave_at_wait(*view, *frame, buffer);
    int key = view->ReadLine(buffer, max, timeout);
    if (key == key_timeout || (key == key_aborted && view->InputClosed())) autosave_line_typed(buffer);
    return key;
}

void host_resume_story() {
    host_flush_display();
    autosave_resume(*view, *frame);
}

void host_story_stopped() { autosave_story_stopped(*view); }

// The folder of a chosen path: up to its last separator, which stays only when it is the
// first character.
static std::string folder_of(const std::string& path) {
    size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return "";
    return path.substr(0, separator == 0 ? 1 : separator);
}

bool host_read_file_name(std::string& path, const std::string& default_name, int mode) {
    host_flush_display();
    host_hide_cursor();
    bool open = mode == file_mode_restore || mode == file_mode_playback ||
                mode == file_mode_load_aux;
    view->ShowPendingOutput();
    std::optional<std::string> chosen =
        platform::backend().FileDialog(open, default_name, user_options.current_dir);
    if (chosen) {
        user_options.current_dir = folder_of(*chosen);
        path = *chosen;
    }
    frame->BringToForeground();
    view->RegainFocus();
    host_show_cursor();
    return chosen.has_value();
}

void host_end_story(int exit_code) {
    host_flush_display();
    close_stream_files();
    if (user_options.story_running) {
        free_story();
        user_options.story_running = 0;
        // Also when the set-up failed after the known-story table changed the options.
        if (user_options.screen_ready || options_saved) host_reset_screen();
    }
    throw InterpreterThreadEnd{exit_code};
}

int host_input_ended() {
    op_quit();
    return key_aborted;
}

void host_fatal_error(const char* message) {
    host_flush_display();
    // Until the screen's set-up begins the story file is still being loaded: its errors name it.
    bool loading = user_options.story_running && !options_saved;
    std::string text = loading ? "tellmoor: " + user_options.story_path + ": " + message : std::string(message);
    if (user_options.screen_ready) view->ShowPendingOutput();
    platform::backend().MessageBox(text, "Tellmoor");
    host_end_story(1);
}

static void set_header_flags() {
    if (header.version == 3 && user_options.tandy_bit) header.config_flags |= 0x08;
    if (header.version == 3) header.config_flags |= 0x20;
    if (header.version >= 4) {
        header.config_flags |= 0x90;
        if (user_options.use_styles) header.config_flags |= 0x0C;
    }
    if (header.version >= 5 && user_options.use_colours) header.config_flags |= 0x01;
    zword cleared = 0x0008 | 0x0080 | 0x0020 | 0x0100 | (header.version == 3 ? 0x0010 : 0);
    header.flags2 &= zword(~cleared);
}

// An IBM PC, whose character set the known-story table draws boxes with. Beyond Zork draws
// its map and its statistics with font 3 only on a machine that has that font: where the
// display draws it, the story is told it runs on a Macintosh.
static int interpreter_number_for_story() {
    int height, width;
    if (story_quirk == quirk_beyond_zork && host_query_font(3, &height, &width)) return 3;
    return 6;
}

void host_init_screen() {
    host_flush_display();
    saved_use_colours = user_options.use_colours;
    saved_font_height = user_options.font_height;
    saved_font_width = user_options.font_width;
    options_saved = true;
    if (!apply_known_story(*frame)) return;
    frame->UpdateMenu();
    view->PrepareGrid();
    int columns = view->GetColumns();
    int rows = view->GetRows();
    header.screen_cols = zbyte(columns);
    header.screen_width = zword(columns);
    header.screen_rows = zbyte(rows);
    header.screen_height = zword(rows);
    set_header_flags();
    header.interpreter_number = interpreter_number_for_story();
    header.interpreter_version = 69;
    host_show_cursor();
    user_options.screen_ready = 1;
}

void host_reset_screen() {
    host_flush_display();
    view->ClearScreen();
    host_hide_cursor();
    view->ReleaseGrid();
    frame->ResetDocument();
    frame->UpdateMenu();
    frame->SetTitle("Tellmoor");
    user_options.screen_ready = 0;
    user_options.ascii_substitutes = 1;
    user_options.use_colours = saved_use_colours;
    user_options.font_height = saved_font_height;
    user_options.font_width = saved_font_width;
    options_saved = false;
}

void host_user_display_options(int& use_colours, int& font_height, int& font_width) {
    bool story_may_change_them = options_saved;
    use_colours = story_may_change_them ? saved_use_colours : user_options.use_colours;
    font_height = story_may_change_them ? saved_font_height : user_options.font_height;
    font_width = story_may_change_them ? saved_font_width : user_options.font_width;
}

void host_keep_user_display_options() {
    saved_use_colours = user_options.use_colours;
    saved_font_height = user_options.font_height;
    saved_font_width = user_options.font_width;
}

bool host_has_more_prompts() { return host_settings.more_prompts; }

// The prompt leaves no trace: its cells are blanked and the cursor is back where it was, so
// that the text after it starts where it would have without it.
void host_more_prompt() {
    host_flush_display();
    if (!host_settings.more_prompts) return;
    int row, column;
    view->GetCursor(row, column);
    int columns = view->GetColumns(), rows = view->GetRows();
    host_hide_cursor();
    host_set_text_style(1);
    host_display_string("[MORE]");
    host_set_text_style(0);
    // A hot key answers the prompt and is still carried out at the next input.
    int key = host_read_key(0);
    if (key >= hot_key_first && key <= hot_key_last) view->KeepForNextRead(key);
    if (view->GetColumns() != columns || view->GetRows() != rows) {
        // A resize while the prompt waited moved it with its row: it ends at the cursor.
        view->GetCursor(row, column);
        column = std::max(column - 6, 0);
    }
    view->SetCursor(row, column, false);
    host_display_string("      ");
    host_flush_display();
    view->SetCursor(row, column, false);
    host_show_cursor();
}

unsigned host_random_seed() {
    if (host_settings.fixed_seed) return *host_settings.fixed_seed;
    return unsigned(std::time(nullptr));
}

void host_yield() { platform::backend().BetweenSlices(); }

void host_beep(int) {
    host_flush_display();
    platform::backend().Beep();
}
