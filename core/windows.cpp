// windows.cpp: (not yet written)
#include "core/windows.h"

ScreenWindow windows[window_count] = {};
int current_window = {};
ScreenWindow* current = {};
bool wrapping = {};
bool scrolling = {};
bool transcripting = {};
bool buffering = {};
bool discarding = {};
int current_font_height = {};
int current_font_width = {};
int mouse_window = {};
bool sample_started = {};
zword sound_routine = {};
zword& window_property(ScreenWindow& window, int p) { static zword dummy; return dummy; }
void reset_window_flags() {}
void reset_windows() {}
void emit_style() {}
void load_window_flags() {}
void home_cursor(int w) {}
void clear_window(int w) {}
void split_screen(int h) {}
void select_window(int w) {}
void op_split_window() {}
void op_set_window() {}
void op_erase_window() {}
void op_erase_line() {}
void op_set_cursor() {}
void op_get_cursor() {}
void op_set_text_style() {}
void op_buffer_mode() {}
void op_set_colour() {}
void op_set_font() {}
void op_print_table() {}
void op_sound_effect() {}
void op_move_window() {}
void op_window_size() {}
void op_window_style() {}
void op_get_wind_prop() {}
void op_put_wind_prop() {}
void op_scroll_window() {}
void op_set_margins() {}
void op_mouse_window() {}
void op_draw_picture() {}
void op_picture_data() {}
void op_erase_picture() {}
void op_picture_table() {}
