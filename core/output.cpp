// output.cpp: the word buffer between the print operations and the output streams, and the
// screen side of output: word wrap, line breaks, scrolling, [MORE] counting and newline
// interrupts.
#include "core/output.h"

#include "core/calls.h"
#include "core/interpreter.h"
#include "core/streams.h"
#include "core/windows.h"
#include "host/host.h"

bool flush_active = false;
bool more_prompts = true;

WordBuffer word_buffer;

void reset_output_buffer() {
    word_buffer.length = 0;
    word_buffer.width = 0;
    word_buffer.previous = 0;
    word_buffer.escape_pending = false;
    flush_active = false;
    more_prompts = true;
}

static bool is_break_char(int c) { return c == ' ' || c == 9 || c == 11; }

static void append_to_word(int c) {
    word_buffer.text[word_buffer.length++] = char(c);
    if (word_buffer.length < word_buffer_size) return;
    // The error's flush empties the buffer, so it never holds more than its size. A code
    // whose argument is still to come is kept back for the next word, with its argument.
    bool code_waiting = word_buffer.escape_pending;
    if (code_waiting) --word_buffer.length;
    runtime_error("Text buffer overflow");
    if (code_waiting && word_buffer.length == 0) word_buffer.text[word_buffer.length++] = char(c);
}

// A run of spaces, as a status line's padding prints them, is one word where that changes
// nothing: one hand-over to the streams then serves the whole run.
static bool joins_spaces(int c) {
    return c == ' ' && word_buffer.previous == ' ' && word_buffer.length < word_buffer_size - 1 && words_placed_by_characters();
}

void buffer_other_char(int c) {
    // A newline interrupt that prints while a word is being handed on would write into that
    // very word; such characters are dropped instead (they would be lost at the flush's end).
    if (flush_active) return;
    if (word_buffer.escape_pending) {
        word_buffer.escape_pending = false;
        append_to_word(c);
        return;
    }
    if (c == 13) {
        buffer_new_line();
        return;
    }
    if (c == 0) return;
    if ((is_break_char(c) || (word_buffer.previous == '-' && c != '-')) && !joins_spaces(c)) flush_word_buffer();
    if (c == style_code || c == font_code)
        word_buffer.escape_pending = true;
    else
        word_buffer.width += host_char_width(c);
    word_buffer.previous = c;
    append_to_word(c);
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
}

const char* skip_leading_blanks(const char* s) {
    while (is_break_char(static_cast<unsigned char>(*s))) ++s;
    return s;
}

// An unbuffered window breaks words at the margin: each character is placed on its own.
static void put_word_by_chars(const char* s) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p == style_code || *p == font_code) {
            if (!p[1]) return;  // a lone code split off by an overflow flush
            if (*p == style_code)
                host_set_text_style(p[1]);
            else
                host_set_font(p[1]);
            ++p;
            continue;
        }
        screen_put_char(*p);
    }
}

void screen_put_word(const char* s, int width) {
    if (discarding) return;
    if (room_left() < width) {
        if (!buffering) {
            put_word_by_chars(s);
            return;
        }
        s = skip_leading_blanks(s);
        width = host_string_width(s);
        screen_line_break();
    }
    current->x_cursor = zword(current->x_cursor + width);
    host_display_string(s);
}

void screen_put_char(int c) {
    int width = host_char_width(c);
    if (room_left() < width) {
        if (!wrapping) {
            current->x_cursor = zword(current->x_size - current->right_margin);
            return;
        }
        screen_line_break();
    }
    host_display_char(c);
    current->x_cursor = zword(current->x_cursor + width);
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
        if (w.y_cursor + 2 * fh - 1 > w.y_size) {
            if (scrolling)
                host_scroll_area(w.y_pos, w.x_pos, w.y_pos + w.y_size - 1, w.x_pos + w.x_size - 1,
                                 fh);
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

void place_host_cursor() {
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
