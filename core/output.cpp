// output.cpp: the word buffer between the print operations and the output streams, and the
// screen side of output: word wrap, clipping to the window, line breaks, scrolling, [MORE]
// counting and newline interrupts.
#include "core/output.h"

#include <algorithm>
#include <cstring>

#include "core/calls.h"
#include "core/interpreter.h"
#include "core/streams.h"
#include "core/text.h"
#include "core/windows.h"
#include "host/host.h"

bool flush_active = false;
bool more_prompts = true;

WordBuffer word_buffer;

// Set when text was left undrawn: the host's cursor then lies behind the window's.
static bool host_cursor_behind = false;

// Text of the lower window's cursor line, as it was drawn (style codes included); cut off
// when it outgrows its room.
struct LineText {
    char text[longest_lower_line + 1] = {};
    size_t length = 0;
    bool whole = true;

    void Clear() {
        text[0] = 0;
        length = 0;
        whole = true;
    }
    void Add(const char* s, size_t count) {
        if (length + count >= sizeof text) whole = false;
        if (!whole) return;
        std::memcpy(text + length, s, count);
        length += count;
        text[length] = 0;
    }
};

// What the lower window's cursor line holds, and the prompt that the story printed before it
// waited for its input.
static LineText lower_line;
static LineText input_prompt;

static void note_lower_text(const char* s, size_t count) {
    if (current_window == 0) lower_line.Add(s, count);
}

void reset_output_buffer() {
    word_buffer.length = 0;
    word_buffer.width = 0;
    word_buffer.previous = 0;
    word_buffer.plain_style = false;
    flush_active = false;
    more_prompts = true;
    host_cursor_behind = false;
    lower_line.Clear();
    input_prompt.Clear();
}

static bool is_break_char(int c) { return c == ' ' || c == 9 || c == 11; }

// Appends c; a style or font code is appended with its argument following.
static void append_to_word(int c, bool argument_follows = false) {
    word_buffer.text[word_buffer.length++] = char(c);
    if (word_buffer.length < word_buffer_size) return;
    // The error's flush empties the buffer, so it never holds more than its size. A code
    // whose argument is still to come is kept back for the next word, with its argument.
    if (argument_follows) --word_buffer.length;
    runtime_error("Text buffer overflow");
    if (argument_follows && word_buffer.length == 0) word_buffer.text[word_buffer.length++] = char(c);
}

// A run of spaces, as a status line's padding prints them, is one word where that changes
// nothing: one hand-over to the streams then serves the whole run.
static bool joins_spaces(int c) {
    return c == ' ' && word_buffer.previous == ' ' && word_buffer.length < word_buffer_size - 1 && words_placed_by_characters();
}

// The codes below 32 that a story prints as text: the rest stand for no character, unless
// the story's character map gives them one (the arrows of the IBM PC's character set).
static bool prints_as_text(int c) { return c >= 32 || c == 9 || c == 11 || zscii_unicode[size_t(c)] >= 32; }

void buffer_other_char(int c) {
    // A newline interrupt that prints while a word is being handed on would write into that
    // very word; such characters are dropped instead (they would be lost at the flush's end).
    if (flush_active) return;
    c &= 0xFF;  // what the word keeps of a wider code
    if (c == 13) {
        buffer_new_line();
        return;
    }
    if (c == 0) return;
    if (!prints_as_text(c)) {
        runtime_error("Illegal character code");
        return;
    }
    if ((is_break_char(c) || (word_buffer.previous == '-' && c != '-')) && !joins_spaces(c)) flush_word_buffer();
    word_buffer.width += host_char_width(c);
    word_buffer.previous = c;
    append_to_word(c);
}

void buffer_code(int code, int argument) {
    if (flush_active) return;
    if (word_buffer.previous == '-') flush_word_buffer();
    word_buffer.previous = code;
    append_to_word(code, true);
    // The code itself may be gone: an overflow keeps back only a code that starts a word.
    if (code == style_code && argument == plain_style_mark && word_buffer.length > 0 &&
        word_buffer.text[word_buffer.length - 1] == style_code)
        word_buffer.plain_style = true;
    append_to_word(argument);
}

void buffer_unicode(char16_t c) {
    if (flush_active) return;
    if (word_buffer.previous == '-') flush_word_buffer();
    if (word_buffer.length + unicode_escape_length >= word_buffer_size) runtime_error("Text buffer overflow");
    char escape[unicode_escape_length];
    put_unicode_escape(escape, c);
    for (char byte : escape) append_to_word(zbyte(byte));
    word_buffer.width += host_char_width(unicode_char_base + c);
    word_buffer.previous = unicode_char_base + c;
}

void buffer_new_line() {
    flush_word_buffer();
    send_new_line();
}

void flush_word_buffer() {
    if (flush_active || word_buffer.length == 0) return;
    word_buffer.text[word_buffer.length] = 0;
    flush_active = true;
    send_word(word_buffer.text, word_buffer.width);
    flush_active = false;
    word_buffer.length = 0;
    word_buffer.width = 0;
    word_buffer.previous = 0;
    word_buffer.plain_style = false;
}

const char* skip_leading_blanks(const char* s) {
    while (is_break_char(static_cast<unsigned char>(*s))) ++s;
    return s;
}

// Applies the style or font code that starts at p (its argument follows) to the host.
static void apply_code(const unsigned char* p) {
    if (*p == style_code)
        host_set_text_style(p[1] == plain_style_mark ? 0 : p[1]);
    else
        host_set_font(p[1]);
}

// The first plain style code in s, or nullptr. A code that lost its argument to an overflow
// flush ends the word.
static const char* find_plain_style(const char* s) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p > font_code) continue;
        if (!p[1]) return nullptr;
        if (*p == style_code && p[1] == plain_style_mark) return reinterpret_cast<const char*>(p);
        ++p;
    }
    return nullptr;
}

// Draws a placed word. Plain style, which only a word from the word buffer holds (may_be_plain),
// goes to the host between the pieces of text around it.
static void display_word(const char* s, bool may_be_plain) {
    if (!cursor_line_inside()) {
        // Not drawn, but its style changes take effect.
        host_cursor_behind = true;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
            if (*p <= font_code) {
                if (!p[1]) return;
                apply_code(p++);
            }
        return;
    }
    if (host_cursor_behind) place_host_cursor();
    const char* plain = may_be_plain ? find_plain_style(s) : nullptr;
    if (!plain) {
        host_display_string(s);
        return;
    }
    char piece[word_buffer_size + 1];
    for (; plain; s = plain + 2, plain = find_plain_style(s)) {
        size_t length = size_t(plain - s);
        std::memcpy(piece, s, length);
        piece[length] = 0;
        host_display_string(piece);
        host_set_text_style(0);
    }
    host_display_string(s);
}

// Places a word character by character, breaking it at the margin: in an unbuffered window,
// and for a word wider than the whole line.
static void put_word_by_chars(const char* s) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p <= font_code) {
            if (!p[1]) return;  // a lone code split off by an overflow flush
            apply_code(p++);
            continue;
        }
        char16_t unicode;
        if (*p == unicode_code && read_unicode_escape(p, unicode)) {
            screen_put_char(unicode_char_base + unicode);
            p += unicode_escape_length - 1;
            continue;
        }
        screen_put_char(*p);
    }
}

static bool at_line_start() { return current->x_cursor <= current->left_margin + 1; }

// Text that a scrolling window is given below its foot (its cursor set there, as version 6
// allows) goes on on the window's last line, where the window scrolls: it is shown, not lost.
static void bring_cursor_above_foot() {
    ScreenWindow& w = *current;
    int fh = current_font_height;
    if (!scrolling || int16_t(w.y_cursor) + fh - 1 <= int(w.y_size) || int(w.y_size) < fh || header.version < 4) return;
    w.y_cursor = zword(w.y_size - fh + 1);
    place_host_cursor();
}

void screen_put_word(const char* s, int width) {
    if (discarding) return;
    bring_cursor_above_foot();
    if (room_left() < width) {
        if (!buffering) {
            put_word_by_chars(s);
            return;
        }
        if (!at_line_start()) {
            s = skip_leading_blanks(s);
            width = host_string_width(s);
            screen_line_break();
        }
        if (room_left() < width) {
            put_word_by_chars(s);
            return;
        }
    }
    current->x_cursor = zword(current->x_cursor + width);
    note_lower_text(s, std::strlen(s));
    display_word(s, word_buffer.plain_style);
}

void screen_put_char(int c) {
    bring_cursor_above_foot();
    int width = host_char_width(c);
    if (room_left() < width) {
        if (!wrapping) {
            current->x_cursor = zword(current->x_size - current->right_margin);
            return;
        }
        screen_line_break();
    }
    if (c < unicode_char_base) {
        char byte = char(c);
        note_lower_text(&byte, 1);
    } else {
        char escape[unicode_escape_length];
        put_unicode_escape(escape, char16_t(c - unicode_char_base));
        note_lower_text(escape, unicode_escape_length);
    }
    if (cursor_line_inside()) {
        if (host_cursor_behind) place_host_cursor();
        host_display_char(c);
    } else {
        host_cursor_behind = true;
    }
    current->x_cursor = zword(current->x_cursor + width);
}

bool next_line_inside() { return current->y_cursor + 2 * current_font_height - 1 <= current->y_size; }

void scroll_up_a_line() {
    ScreenWindow& w = *current;
    host_scroll_area(w.y_pos, w.x_pos, w.y_pos + w.y_size - 1, w.x_pos + w.x_size - 1, current_font_height);
    // A cursor below the window comes back to its last line, where text is shown again.
    if (header.version >= 4 && !cursor_line_inside() && int16_t(w.y_cursor) > 0)
        w.y_cursor = zword(std::max(w.y_size - current_font_height + 1, 1));
}

// The [MORE] limit: the lines of the window above and below the cursor, less one.
static int more_limit(const ScreenWindow& w, int fh) {
    return (w.y_cursor - 1) / fh + (w.y_size - w.y_cursor + 1) / fh - 1;
}

void screen_line_break() {
    if (!discarding) {
        ScreenWindow& w = *current;
        int fh = current_font_height;
        w.x_cursor = zword(w.left_margin + 1);
        if (current_window == 0) lower_line.Clear();
        if (!next_line_inside()) {
            if (scrolling)
                scroll_up_a_line();
            else
                w.y_cursor = 1;
        } else {
            w.y_cursor = zword(w.y_cursor + fh);
        }
        place_host_cursor();
        if (scrolling) {
            w.line_count++;
            if (w.line_count >= more_limit(w, fh)) {
                if (more_prompts) host_more_prompt();
                w.line_count = 0;
            }
        }
    }
    count_down_newline_interrupt();
}

int room_left() {
    return int(current->x_size) - int(current->right_margin) - int(current->x_cursor) + 1;
}

bool cursor_line_inside() {
    if (header.version < 4) return true;
    int row = int16_t(current->y_cursor);
    // The upper window of versions 4 to 8 but 6 shows text on any line of the screen, below its
    // foot too: stories draw menus and boards there, even in a window of no rows.
    int foot = header.version != 6 && current_window == 1 ? header.screen_height - current->y_pos + 1 : current->y_size;
    return row >= 1 && row + current_font_height - 1 <= foot;
}

void place_host_cursor() {
    host_cursor_behind = false;
    host_set_cursor(current->y_pos + current->y_cursor - 1, current->x_pos + current->x_cursor - 1);
}

void count_down_newline_interrupt() {
    ScreenWindow& w = *current;
    if (w.newline_countdown == 0) return;
    if (--w.newline_countdown == 0 && w.newline_routine != 0) direct_call(w.newline_routine);
}

void set_more_prompts(bool on) {
    more_prompts = on;
    if (!on) current->line_count = 0;
}

// Interpreter messages start on a fresh line after an indent, and never appear in a window
// other than the lower one.
void screen_begin_message() {
    if (current_window != 0) {
        discarding = true;
        return;
    }
    host_set_text_style(0);
    if (current->x_cursor != current->left_margin + 1) screen_line_break();
    screen_put_char(9);
}

void screen_end_message() {
    if (current_window != 0) {
        discarding = false;
        return;
    }
    screen_line_break();
    emit_style();
}

void keep_input_prompt() {
    input_prompt.Clear();
    // Text that the story placed otherwise (a moved cursor, a cleared screen) is not the
    // prompt: its width then differs from the cursor's place.
    if (current_window != 0 || lower_line.length == 0 || !lower_line.whole) return;
    if (host_string_width(lower_line.text) + current->left_margin + 1 == current->x_cursor) input_prompt = lower_line;
}

std::string lower_line_text() { return lower_line.whole ? std::string(lower_line.text, lower_line.length) : ""; }

void put_back_lower_line(const std::string& text) {
    lower_line.Clear();
    lower_line.Add(text.data(), std::min(text.size(), longest_lower_line));
}

void show_input_prompt_again() {
    flush_word_buffer();
    if (current_window != 0 || input_prompt.length == 0 || !at_line_start()) return;
    int width = host_string_width(input_prompt.text);
    if (room_left() < width) return;
    current->x_cursor = zword(current->x_cursor + width);
    note_lower_text(input_prompt.text, input_prompt.length);
    display_word(input_prompt.text, true);
}
