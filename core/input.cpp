// input.cpp: the read, read_char and read_mouse opcodes and the line and key input paths
// under them, with timed input, hot keys, recording, playback and terminating characters.
#include "core/input.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "core/calls.h"
#include "core/dictionary.h"
#include "core/hotkeys.h"
#include "core/output.h"
#include "core/status.h"
#include "core/story.h"
#include "core/streams.h"
#include "core/undo.h"
#include "core/windows.h"
#include "host/host.h"

int mouse_x = 0;
int mouse_y = 0;
StoryRead story_read;

namespace {

constexpr int key_return = 13;
constexpr int key_double_click = 253;
constexpr int key_single_click = 254;
constexpr int hot_key_undo_code = 1003;

// Upper-case extra characters of the default table and their lower-case partners.
constexpr std::pair<int, int> extra_case_pairs[] = {
    {158, 155}, {159, 156}, {160, 157}, {167, 164}, {168, 165}, {175, 169}, {176, 170},
    {177, 171}, {178, 172}, {179, 173}, {180, 174}, {186, 181}, {187, 182}, {188, 183},
    {189, 184}, {190, 185}, {196, 191}, {197, 192}, {198, 193}, {199, 194}, {200, 195},
    {202, 201}, {204, 203}, {208, 205}, {209, 206}, {210, 207}, {212, 211}, {214, 213},
    {217, 215}, {218, 216}, {221, 220},
};

constexpr std::array<zbyte, 256> make_lower_case_table() {
    std::array<zbyte, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = zbyte(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (auto [upper, lower] : extra_case_pairs) table[upper] = zbyte(lower);
    return table;
}

constexpr std::array<zbyte, 256> lower_case = make_lower_case_table();

// The story's read in progress; a read inside an interrupt routine has its own, and the outer
// one is back when it returns.
class WaitingRead {
public:
    explicit WaitingRead(const StoryRead& read) : m_outer(std::exchange(story_read, read)) {
        story_read.active = true;
    }
    ~WaitingRead() { story_read = m_outer; }
    WaitingRead(const WaitingRead&) = delete;
    WaitingRead& operator=(const WaitingRead&) = delete;

private:
    StoryRead m_outer;
};

StoryRead this_read(bool line) {
    StoryRead read;
    read.line = line;
    read.operand_count = std::min(machine.operand_count, 4);
    for (int i = 0; i < read.operand_count; ++i) read.operands[i] = machine.operands[i];
    return read;
}

bool is_hot_key(int key) { return key >= hot_key_first && key <= hot_key_last; }
bool is_click(int key) { return key == key_double_click || key == key_single_click; }

// Keys that end a line only when the story's terminating-characters table names them.
bool is_optional_terminator(int key) {
    return (key >= 129 && key <= 154) || (key >= 252 && key <= 254);
}

// Text already in the line is taken to be on the screen just left of the cursor when there
// is room for it between the left margin and the cursor; a line that starts right at the
// margin counts too.
bool fits_left_of_cursor(int width) {
    return current->x_cursor >= current->left_margin + width + 1;
}

void reset_line_counts() {
    for (ScreenWindow& window : windows) window.line_count = 0;
}

// A timed-input routine decides whether the input goes on (0) or ends. A routine that quits
// the story ends the input at once.
enum class TimeoutVerdict { go_on, end_input, story_stopped };

TimeoutVerdict run_timeout_routine(zword routine) {
    int16_t result = direct_call(routine);
    if (machine.exit_level != 0) return TimeoutVerdict::story_stopped;
    // The routine may have printed: show it before the input resumes.
    flush_word_buffer();
    return result == 0 ? TimeoutVerdict::go_on : TimeoutVerdict::end_input;
}

// Where the current window's cursor stands. An interrupt routine that moved it printed, and
// the line typed so far no longer stands just left of the cursor.
struct CursorPlace {
    int window;
    zword x, y;
    bool operator==(const CursorPlace&) const = default;
};

CursorPlace cursor_place() { return {current_window, current->x_cursor, current->y_cursor}; }

// Where the cursor stood past the echo of the line read last, which the view wraps at the
// screen's edge; nowhere once a read has looked.
constexpr CursorPlace nowhere = {-1, 0, 0};
CursorPlace past_echo = nowhere;

// The maximum line length of a read text buffer, from its byte 0.
int text_buffer_maximum(zword text) {
    zbyte size = get_byte(text);
    int maximum = header.version <= 4 ? zbyte(size - 1) : size;
    return std::min(maximum, max_input_line);
}

// Versions 5 and later may hand over text already typed; it is cut to the maximum.
void take_preloaded_text(zword text, int maximum, char* line) {
    int count = header.version >= 5 ? std::min<int>(get_byte(zword(text + 1)), maximum) : 0;
    for (int i = 0; i < count; ++i) line[i] = char(get_byte(zword(text + 2 + i)));
    line[count] = 0;
}

void write_text_buffer(zword text, const char* line) {
    zword first = zword(header.version <= 4 ? text + 1 : text + 2);
    int count = 0;
    for (; line[count]; ++count)
        store_byte(zword(first + count), lower_case[static_cast<unsigned char>(line[count])]);
    if (header.version <= 4)
        store_byte(zword(first + count), 0);
    else
        store_byte(zword(text + 1), zbyte(count));
}

}  // namespace

int read_line_from_input(int max, char* line, int timeout, zword routine, bool hot_keys,
                         bool no_transcript) {
    flush_word_buffer();
    if (hot_keys) keep_input_prompt();
    auto transcribing = [no_transcript] {
        return !no_transcript && transcript_active && transcripting;
    };
    if (transcribing()) transcript_erase_input(line);
    if (replay_active) erase_preloaded_input(line);
    bool continued = false;
    int key;
    for (;;) {
        story_read.waiting = hot_keys && story_read.active && !replay_active;
        key = replay_active ? replay_line(line, max)
                            : screen_read_line(max, line, timeout, continued);
        story_read.waiting = false;
        if (key == key_aborted && machine.exit_level != 0) return key_aborted;  // the input ended
        if (key == key_aborted) continue;  // playback stopped at a damaged line
        continued = true;
        if (is_click(key) && !check_click()) continue;
        if (record_active && !replay_active) record_line(line, key);
        if (key == key_timeout) {
            CursorPlace before = cursor_place();
            TimeoutVerdict verdict = run_timeout_routine(routine);
            if (verdict == TimeoutVerdict::story_stopped) return key_aborted;
            if (verdict == TimeoutVerdict::end_input) break;
            // The routine printed (a new prompt, say): the typed line is shown again after it.
            if (!replay_active && cursor_place() != before) echo_replayed_line(line, key_timeout);
            continue;
        }
        if (hot_keys && is_hot_key(key)) {
            if (dispatch_hot_key(key)) return key_aborted;
            continue;
        }
        break;
    }
    if (transcribing()) transcript_write_input(line, key);
    if (replay_active) echo_replayed_line(line, key);
    return key;
}

int read_key_from_input(int timeout, zword routine, bool hot_keys) {
    flush_word_buffer();
    if (hot_keys) keep_input_prompt();
    for (;;) {
        story_read.waiting = hot_keys && story_read.active && !replay_active;
        int key = replay_active ? replay_key() : screen_read_key(timeout);
        story_read.waiting = false;
        if (key == key_aborted && machine.exit_level != 0) return key_aborted;  // the input ended
        if (key == key_aborted) continue;  // playback stopped at a damaged line
        if (is_click(key) && !check_click()) continue;
        if (record_active && !replay_active) record_key(key);
        if (key == key_timeout) {
            TimeoutVerdict verdict = run_timeout_routine(routine);
            if (verdict == TimeoutVerdict::story_stopped) return key_aborted;
            if (verdict == TimeoutVerdict::go_on) continue;
            return key_timeout;
        }
        if (hot_keys && is_hot_key(key)) {
            // Version 4 offers undo only during line input.
            if (header.version == 4 && key == hot_key_undo_code) continue;
            if (dispatch_hot_key(key)) return key_aborted;
            continue;
        }
        return key;
    }
}

bool is_terminator(int key) {
    if (key == key_timeout || key == key_return || is_hot_key(key)) return true;
    if (header.terminators == 0 || !is_optional_terminator(key)) return false;
    // The table ends with a zero byte; the scan never leaves the 16-bit address space.
    for (uint32_t address = header.terminators; address < 0x10000; ++address) {
        zbyte c = get_byte(zword(address));
        if (c == 0) break;
        if (c == key || c == 255) return true;
    }
    return false;
}

// The front end wraps the echo of a line wider than the room left at the screen's edge,
// scrolling at the window's foot: the cursor follows it to its end.
static void move_past_echo(int width) {
    int columns = header.screen_cols;
    int end = current->x_pos + current->x_cursor - 2 + width;  // 0-based, on the screen
    if (width == 0 || end <= columns || columns == 0) {
        current->x_cursor = zword(current->x_cursor + width);
    } else {
        int rows_down = (end - 1) / columns;
        for (int i = 0; i < rows_down; ++i)
            if (next_line_inside()) current->y_cursor = zword(current->y_cursor + current_font_height);
        current->x_cursor = zword(end - rows_down * columns - current->x_pos + 2);
    }
    past_echo = cursor_place();
}

// Back to the start of a line of this width that ends at the cursor; where the cursor is still
// past the line's echo, over the rows the echo wrapped to (the inverse of move_past_echo).
// False, the cursor unmoved, where the line cannot stand there: it would begin left of the
// window's margin or above its top.
static bool move_to_line_start(int width, bool echoed) {
    int columns = header.screen_cols;
    int start = current->x_pos + current->x_cursor - 2 - width;  // 0-based, on the screen
    if (!echoed || start >= 0 || columns == 0) {
        if (!fits_left_of_cursor(width)) return false;
        current->x_cursor = zword(current->x_cursor - width);
        return true;
    }
    int rows_up = (columns - 1 - start) / columns;
    int y = current->y_cursor - rows_up * current_font_height;
    int x = start + rows_up * columns - current->x_pos + 2;
    if (y < 1 || x < current->left_margin + 1) return false;
    current->y_cursor = zword(y);
    current->x_cursor = zword(x);
    return true;
}

int screen_read_line(int max, char* line, int timeout, bool continued) {
    bool echoed = cursor_place() == past_echo;
    past_echo = nowhere;
    int width = host_string_width(line);
    if (current_window == 0 && width == 0 && room_left() < host_string_width("XXXXXXXXXX"))
        screen_line_break();
    if (width != 0 && !move_to_line_start(width, echoed)) {
        echo_replayed_line(line, key_timeout);
        move_to_line_start(width, true);
    }
    int key = host_read_line(max, line, timeout, room_left(), continued);
    move_past_echo(host_string_width(line));
    if (key != key_timeout) reset_line_counts();
    if (key == key_return) screen_line_break();
    return key;
}

int screen_read_key(int timeout) {
    int key = host_read_key(timeout);
    if (key != key_timeout) reset_line_counts();
    return key;
}

// As the front end echoes a line: a line wider than a row goes on at the start of the next,
// where it stands before the cursor for the read that follows.
void echo_replayed_line(const char* line, int key) {
    if (room_left() < host_string_width(line)) screen_line_break();
    std::string row;
    int row_width = 0;
    for (const char* p = line; *p; ++p) {
        int width = host_char_width(zbyte(*p));
        if (!row.empty() && row_width + width > room_left()) {
            host_display_string(row.c_str());
            row.clear();
            row_width = 0;
            screen_line_break();
        }
        row += *p;
        row_width += width;
    }
    host_display_string(row.c_str());
    current->x_cursor = zword(current->x_cursor + row_width);
    past_echo = cursor_place();
    if (key == key_return) screen_line_break();
}

void erase_preloaded_input(const char* line) {
    int width = host_string_width(line);
    if (width == 0 || !fits_left_of_cursor(width)) return;
    current->x_cursor = zword(current->x_cursor - width);
    int row = current->y_pos + current->y_cursor - 1;
    int column = current->x_pos + current->x_cursor - 1;
    host_erase_area(row, column, row + current_font_height - 1, column + width - 1);
    host_set_cursor(row, column);
}

bool check_click() {
    bool inside;
    if (mouse_window == -1) {
        inside = mouse_y >= 1 && mouse_y < header.screen_height && mouse_x >= 1 &&
                 mouse_x < header.screen_width;
    } else if (mouse_window >= 0 && mouse_window < window_count) {
        const ScreenWindow& window = windows[mouse_window];
        inside = mouse_y >= window.y_pos && mouse_y < window.y_pos + window.y_size &&
                 mouse_x >= window.x_pos && mouse_x < window.x_pos + window.x_size;
    } else {
        inside = false;  // no such window
    }
    if (!inside) return false;
    if (header.version != 6) {
        mouse_y /= std::max<int>(header.font_height_units, 1);
        mouse_x /= std::max<int>(header.font_width_units, 1);
    }
    if (header.extension_table != 0) {
        store_word(zword(header.extension_table + 2), zword(mouse_x));
        store_word(zword(header.extension_table + 4), zword(mouse_y));
    }
    return true;
}

// read, the line starting with the given text, or with the buffer's preloaded text (null).
static void read_line_starting_with(const char* start) {
    zword text = operand_or(0);
    zword parse = operand_or(1);
    int timeout = operand_or(2);
    zword routine = operand_or(3);
    sample_started = false;
    WaitingRead waiting(this_read(true));
    char line[max_input_line + 1];
    int maximum = text_buffer_maximum(text);
    if (start) {
        size_t length = std::min(std::strlen(start), size_t(maximum));
        std::memcpy(line, start, length);
        line[length] = 0;
    } else {
        take_preloaded_text(text, maximum, line);
    }
    if (header.version <= 3) show_status();
    int key = read_line_from_input(maximum, line, timeout, routine, true, header.version == 6);
    if (key == key_aborted) return;
    if (header.version <= 4) save_undo();  // each line typed can be taken back
    write_text_buffer(text, line);
    if (parse != 0) tokenise_text(text, parse, 0, 0);
    if (header.version >= 5) store_result(zword(key));
}

void op_read() { read_line_starting_with(nullptr); }

void op_read_char() {
    WaitingRead waiting(this_read(false));
    int key = read_key_from_input(operand_or(1), operand_or(2), true);
    if (key != key_aborted) store_result(zword(key));
}

// The cursor stands where the read left it, at the line's start: past the line, the read
// finds the line on the screen just left of it, as when it waited.
void enter_story_read(const StoryRead& read, const char* line) {
    machine.operand_count = read.operand_count;
    for (int i = 0; i < read.operand_count; ++i) machine.operands[i] = read.operands[i];
    if (!read.line) {
        op_read_char();
        return;
    }
    move_past_echo(host_string_width(line));
    read_line_starting_with(line);
}

void op_read_mouse() {
    zword table = operand_or(0);
    store_word(table, zword(mouse_y));
    store_word(zword(table + 2), zword(mouse_x));
    store_word(zword(table + 4), 1);  // button 1 down
    store_word(zword(table + 6), 0);  // no menu
}
