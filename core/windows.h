// windows.h: the window model of the screen and the screen opcodes.
#pragma once

#include "core/machine.h"

struct ScreenWindow {
    zword y_pos;
    zword x_pos;
    zword y_size;
    zword x_size;
    zword y_cursor;
    zword x_cursor;
    zword left_margin;
    zword right_margin;
    zword newline_routine;
    zword newline_countdown;
    zword text_style;
    zword colour_data;
    zword font_number;
    zword font_size;
    zword attributes;
    zword line_count;
};

constexpr int window_count = 8;
constexpr int window_property_count = 16;

// Field p of a window, in the standard's window property order (p must be 0..15).
zword& window_property(ScreenWindow& window, int p);

extern ScreenWindow windows[window_count];
extern int current_window;
extern ScreenWindow* current;  // &windows[current_window]
extern bool wrapping;
extern bool scrolling;
extern bool transcripting;
extern bool buffering;
extern bool discarding;
extern int current_font_height;
extern int current_font_width;
extern int mouse_window;
extern bool sample_started;
extern zword sound_routine;

void reset_window_flags();

void reset_windows();
void emit_style();
void load_window_flags();
void home_cursor(int w);
void clear_window(int w);
void split_screen(int h);
// The screen is now rows x columns: the header and the windows follow.
void resize_screen(int rows, int columns);
void select_window(int w);

void op_split_window();
void op_set_window();
void op_erase_window();
void op_erase_line();
void op_set_cursor();
void op_get_cursor();
void op_set_text_style();
void op_buffer_mode();
void op_set_colour();
void op_set_font();
void op_print_table();
void op_sound_effect();
void op_move_window();
void op_window_size();
void op_window_style();
void op_get_wind_prop();
void op_put_wind_prop();
void op_scroll_window();
void op_set_margins();
void op_mouse_window();
void op_draw_picture();
void op_picture_data();
void op_erase_picture();
void op_picture_table();
