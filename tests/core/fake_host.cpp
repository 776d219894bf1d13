// fake_host.cpp: the host operations for the core tests.
#include "tests/core/fake_host.h"

#include <algorithm>

#include "core/machine.h"
#include "core/text.h"
#include "core/undo.h"
#include "host/host.h"
#include "host/host_common.h"

// Gives the core a host without a real screen or keyboard: output lands in a grid of characters,
// input comes from queues that a test fills, and many calls leave counts or lists to inspect
// afterwards. Both directions meet in this one global object, so a test resets it before it
// displays or scripts anything. The display functions pass characters through put_cell, which line
// input also uses for its echo. A read from an empty queue and a fatal error both leave by
// exception.
FakeHost fake;

// Replaces the whole object, so queued input, records and at_wait from an earlier test go too. The
// grid is empty until this has run, and put_cell indexes it by rows and columns.
void FakeHost::reset(int new_rows, int new_columns) {
    *this = FakeHost{};
    rows = new_rows;
    columns = new_columns;
    grid.assign(rows, std::string(columns, ' '));
    styles.assign(rows, std::vector<int>(columns, 0));
}

std::string FakeHost::row(int r) const {
    if (r < 1 || r > rows) return "";
    std::string text = grid[r - 1];
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string FakeHost::screen() const {
    std::string text;
    int last = rows;
    while (last > 0 && row(last).empty()) --last;
    for (int r = 1; r <= last; ++r) text += row(r) + (r < last ? "\n" : "");
    return text;
}

static void put_cell(char c) {
    // Outside the grid the cell is dropped, but the cursor still moves and output still grows: at
    // column 81 of 80 a character shows only in output.
    if (fake.cursor_row >= 1 && fake.cursor_row <= fake.rows && fake.cursor_column >= 1 &&
        fake.cursor_column <= fake.columns) {
        fake.grid[fake.cursor_row - 1][fake.cursor_column - 1] = c;
        fake.styles[fake.cursor_row - 1][fake.cursor_column - 1] = fake.style;
    }
    fake.cursor_column++;
    fake.output += c;
}

void host_display_char(int c) {
    c &= 0xFF;
    if (const char* pair = substitute_pair(c)) {
        put_cell(pair[0]);
        if (pair[1] != ' ') put_cell(pair[1]);
    } else if (c == 9) {
        put_cell(' ');
        put_cell(' ');
    } else if (c == 11) {
        put_cell(' ');
        put_cell(' ');
        put_cell(' ');
    } else {
        put_cell(char(c));
    }
}

void host_display_string(const char* s) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        // Codes 1 and 2 take the next byte as their argument, so it is not displayed: the bytes 1,
        // 2, 'A' set style 2 and display A. A code at the very end has no argument, and the break
        // keeps p from stepping past the terminator.
        if (*p == 1 || *p == 2) {
            if (!p[1]) break;
            if (*p == 1) fake.style = p[1];
            ++p;
            continue;
        }
        host_display_char(*p);
    }
}

void host_flush_display() {}

void host_erase_area(int top, int left, int bottom, int right) {
    top = std::max(top, 1);
    left = std::max(left, 1);
    bottom = std::min(bottom, fake.rows);
    right = std::min(right, fake.columns);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) fake.grid[r - 1][c - 1] = ' ';
}

void host_scroll_area(int top, int left, int bottom, int right, int units) {
    top = std::max(top, 1);
    left = std::max(left, 1);
    bottom = std::min(bottom, fake.rows);
    right = std::min(right, fake.columns);
    if (units <= 0 || top > bottom || left > right) return;
    // Saves the rows about to be lost before the copy overwrites them. For rows 1 to 5 and 2
    // units, rows 1 and 2 are saved, 3 to 5 move up to 1 to 3, and 4 and 5 become blank.
    for (int r = top; r < top + units && r <= bottom; ++r) {
        std::string text = fake.grid[r - 1].substr(left - 1, right - left + 1);
        fake.scrolled_off.push_back(text.erase(text.find_last_not_of(' ') + 1));
    }
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            fake.grid[r - 1][c - 1] = r + units <= bottom ? fake.grid[r + units - 1][c - 1] : ' ';
}

void host_set_cursor(int row, int column) {
    fake.cursor_row = row;
    fake.cursor_column = column;
}

void host_set_text_style(int style) { fake.style = style; }

void host_set_colour(int foreground, int background) {
    fake.foreground = foreground;
    fake.background = background;
}

void host_hide_cursor() { fake.cursor_visible = false; }
void host_show_cursor() { fake.cursor_visible = true; }

int host_read_key(int timeout) {
    if (fake.at_wait) fake.at_wait("");
    fake.read_timeouts.push_back(timeout);
    if (fake.input.empty()) throw InputExhausted{};
    FakeInput next = fake.input.front();
    fake.input.pop_front();
    // A queued line answers a key read with its first character, or 13 if empty; the rest of the
    // line is dropped.
    if (next.is_line) return next.text.empty() ? 13 : static_cast<unsigned char>(next.text[0]);
    return next.key;
}

int host_read_line(int max, char* buffer, int timeout, int, bool) {
    if (fake.at_wait) fake.at_wait(buffer);
    fake.read_timeouts.push_back(timeout);
    fake.line_maximums.push_back(max);
    if (fake.input.empty()) throw InputExhausted{};
    FakeInput next = fake.input.front();
    fake.input.pop_front();
    // A plain key ends the read and leaves the buffer as it was.
    if (!next.is_line) return next.key;
    // Typed text is appended to what the buffer already holds, and max bounds the total: with "ta"
    // in the buffer and max 5, "kexyz" gives "takex". The buffer needs max + 1 bytes for the
    // terminator.
    size_t length = std::char_traits<char>::length(buffer);
    for (char c : next.text) {
        if (int(length) >= max) break;
        buffer[length++] = c;
        put_cell(c);
    }
    buffer[length] = 0;
    return next.key;
}

bool host_read_file_name(std::string& path, const std::string& default_name, int mode) {
    fake.offered_names.push_back(default_name);
    fake.dialog_modes.push_back(mode);
    // With no scripted answer the dialog behaves as if the default name were accepted; only a
    // queued nullopt cancels, and then path is unchanged.
    std::optional<std::string> answer = std::string();
    if (!fake.file_answers.empty()) {
        answer = fake.file_answers.front();
        fake.file_answers.pop_front();
    }
    if (!answer) return false;
    path = answer->empty() ? default_name : *answer;
    return true;
}

void host_fatal_error(const char* message) {
    fake.fatal_messages.push_back(message);
    if (user_options.story_running) {
        free_story();
        user_options.story_running = 0;
        if (user_options.screen_ready) host_reset_screen();
    }
    throw FatalError{message};
}

void host_init_screen() {
    header.screen_cols = zbyte(fake.columns);
    header.screen_width = zword(fake.columns);
    header.screen_rows = zbyte(fake.rows);
    header.screen_height = zword(fake.rows);
    if (header.version == 3) header.config_flags |= 0x20;
    if (header.version >= 4) header.config_flags |= 0x90;
    header.flags2 &= zword(~(0x0008 | 0x0080 | 0x0020 | 0x0100 | (header.version == 3 ? 0x0010 : 0)));
    header.interpreter_number = 6;
    header.interpreter_version = 69;
    user_options.screen_ready = 1;
}

void host_reset_screen() { user_options.screen_ready = 0; }

void host_more_prompt() { fake.more_prompts++; }
bool host_has_more_prompts() { return fake.has_more_prompts; }

unsigned host_random_seed() { return fake.random_seed; }

void host_beep(int) { fake.beeps++; }

void host_resume_story() {}
void host_story_stopped() {}

void host_yield() {
    // The count is raised first, so the first call is 1 and a stop_at_yield of 0 is not matched.
    if (++fake.yields == fake.stop_at_yield) request_stop();
}
