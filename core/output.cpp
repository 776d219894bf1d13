// output.cpp: (not yet written)
#include "core/output.h"

bool flush_active = {};
bool more_prompts = {};
void reset_output_buffer() {}
void buffer_char(int c) {}
void buffer_new_line() {}
void flush_word_buffer() {}
void screen_put_word(const char* s) {}
void screen_put_char(int c) {}
void screen_line_break() {}
int room_left() { return {}; }
void place_host_cursor() {}
void count_down_newline_interrupt() {}
void set_more_prompts(bool on) {}
void screen_begin_message() {}
void screen_end_message() {}
