// output.h: the word buffer, word wrap, line breaks, [MORE] counting and newline interrupts.
#pragma once

#include "core/machine.h"

constexpr int style_code = 1;
constexpr int font_code = 2;
constexpr int word_buffer_size = 200;

extern bool flush_active;
extern bool more_prompts;

void reset_output_buffer();

void buffer_char(int c);
void buffer_new_line();
void flush_word_buffer();
// The word's width is what host_string_width gives for it.
void screen_put_word(const char* s, int width);
void screen_put_char(int c);
void screen_line_break();
int room_left();
void place_host_cursor();
void count_down_newline_interrupt();
void set_more_prompts(bool on);
// The word without its leading spaces, tabs and code-11 bytes (dropped after a line break).
const char* skip_leading_blanks(const char* s);

// The screen side of interpreter messages.
void screen_begin_message();
void screen_end_message();
