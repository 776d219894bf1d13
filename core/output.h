// output.h: the word buffer, word wrap, line breaks, [MORE] counting and newline interrupts.
#pragma once

#include <string>

#include "core/machine.h"

constexpr int style_code = 1;
constexpr int font_code = 2;
constexpr int word_buffer_size = 200;
// The style bits a story sets: 1 reverse, 2 bold, 4 italic, 8 fixed pitch.
constexpr int style_bits = 0x0F;
// Plain style travels inside a word as the style code with this argument: a zero would end
// the word. The screen sets plain style with a call of its own between the pieces of text.
constexpr int plain_style_mark = 0x80;

extern bool flush_active;
extern bool more_prompts;

void reset_output_buffer();

// The word being gathered: printed characters wait here until a break ends the word.
struct WordBuffer {
    char text[word_buffer_size + 1];
    int length = 0;
    int width = 0;                // as host_string_width counts it
    int previous = 0;             // the character added last
    bool plain_style = false;     // a plain style code is inside
};
extern WordBuffer word_buffer;

void buffer_other_char(int c);
// Most characters are letters that join the word, one cell wide: those are added in line.
inline void buffer_char(int c) {
    if (unsigned(c - 33) < 122u && c != '-' && word_buffer.previous != '-' && !flush_active &&
        word_buffer.length < word_buffer_size - 1) {
        word_buffer.text[word_buffer.length++] = char(c);
        ++word_buffer.width;
        word_buffer.previous = c;
        return;
    }
    buffer_other_char(c);
}
// A style or font code (style_code, font_code) and its argument, inside the word, where the
// change takes effect. The story's own characters 1 and 2 are no codes: buffer_char drops
// them, as every code below 32 that stands for no character.
void buffer_code(int code, int argument);
// A character without a ZSCII code, as an escape inside the word (text.h).
void buffer_unicode(char16_t c);
void buffer_new_line();
void flush_word_buffer();
// A word handed on by the word buffer, or a run of blanks; its width is what
// host_string_width gives for it.
void screen_put_word(const char* s, int width);
void screen_put_char(int c);
void screen_line_break();
int room_left();
// Whether the cursor's line lies inside the current window: in versions 4 to 6 a window shows
// only what lies inside it, and nothing is drawn or erased on a line outside it.
bool cursor_line_inside();
// Whether the line below the cursor's lies inside the current window.
bool next_line_inside();
// Scrolls the current window up by a line; the cursor keeps its line.
void scroll_up_a_line();
void place_host_cursor();
void count_down_newline_interrupt();
void set_more_prompts(bool on);
// The word without its leading spaces, tabs and code-11 bytes (dropped after a line break).
const char* skip_leading_blanks(const char* s);

// The prompt that the story printed on the lower window's line before an input: kept when
// the input begins, and shown again on a fresh line after a hot key's messages.
void keep_input_prompt();
void show_input_prompt_again();
// The lower window's cursor line as drawn (empty where it outgrew its room), kept with a
// position at a read and put back when that read is entered again.
constexpr size_t longest_lower_line = 511;
std::string lower_line_text();
void put_back_lower_line(const std::string& text);

// The screen side of interpreter messages.
void screen_begin_message();
void screen_end_message();
