// host.h: the operations through which the interpreter core reaches the outside world.
// Coordinates are 1-based character cells; strings may carry the embedded codes
// 1 (style, followed by a style byte) and 2 (font, followed by a font number).
#pragma once

#include <string>

#include "host/user_options.h"

// File modes of host_read_file_name.
enum FileMode {
    file_mode_restore = 0,
    file_mode_save = 1,
    file_mode_transcript = 2,
    file_mode_playback = 3,
    file_mode_record = 4,
    file_mode_load_aux = 5,
    file_mode_save_aux = 6,
};

// Display. A character is a ZSCII code (its low byte counts), or unicode_char_base and a
// Unicode character that has no ZSCII code in the story.
constexpr int unicode_char_base = 0x10000;
void host_display_char(int c);
// Strings wait, in order, until the next other host operation or host_flush_display, and
// then reach the screen together: the words of a line in one piece.
void host_display_string(const char* s);
void host_flush_display();
int host_other_char_width(int c);
// In line: word wrap asks for every character, and nearly all are the common ones.
inline int host_char_width(int c) { return unsigned(c - 32) < 123u ? 1 : host_other_char_width(c); }
int host_string_width(const char* s);
void host_erase_area(int top, int left, int bottom, int right);
void host_scroll_area(int top, int left, int bottom, int right, int units);
void host_set_cursor(int row, int column);
void host_set_text_style(int style);
void host_set_colour(int foreground, int background);
// Whether the display shows the Unicode character as itself, and a ZSCII code as its own
// character (not as a substitute or "?").
bool host_can_show(char16_t c);
bool host_shows_zscii(int code);
void host_hide_cursor();
void host_show_cursor();

// Input: timeouts in tenths of a second, 0 or less for none. Both return 0 on timeout.
int host_read_key(int timeout);
// Edits the line in buffer (which may hold preloaded text) and stores at most max characters
// and a terminating zero; buffer holds at least max + 1 bytes.
int host_read_line(int max, char* buffer, int timeout, int units_left, bool continued);

// Files, dialogs, lifecycle
bool host_read_file_name(std::string& path, const std::string& default_name, int mode);
[[noreturn]] void host_fatal_error(const char* message);
void host_init_screen();
// After the first restart: where the story was left last time, the machine is put back at
// that read and enters it (autosave).
void host_resume_story();
// The story has stopped: it quit, or the player left it.
void host_story_stopped();
void host_reset_screen();
void host_more_prompt();
// Whether host_more_prompt stops for the player (not in batch, which has no [MORE]).
bool host_has_more_prompts();
unsigned host_random_seed();
void host_beep(int number);
// Called between slices of the story's instructions, so that a host that has to (a browser's
// page) can do other work; the batch, terminal and window hosts do nothing.
void host_yield();

// Pictures and sound: none on this host. Fonts 1 and 4 are always there, font 3 (character
// graphics) where the display shows its pictures, font 2 never.
void host_draw_picture(int picture, int row, int column);
bool host_picture_size(int picture, int* height, int* width);
bool host_query_font(int font, int* height, int* width);
int host_colour_under_cursor();
void host_set_font(int font);
void host_prepare_sample(int number);
void host_start_sample(int number, int volume, int repeats);
void host_stop_sample();
void host_finish_with_sample();
void host_wait_sample();
