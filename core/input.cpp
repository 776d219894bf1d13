// input.cpp: (not yet written)
#include "core/input.h"

int mouse_x = {};
int mouse_y = {};
int read_line_from_input(int max, char* line, int timeout, zword routine, bool hot_keys, bool no_transcript) { return {}; }
int read_key_from_input(int timeout, zword routine, bool hot_keys) { return {}; }
bool is_terminator(int key) { return {}; }
int screen_read_line(int max, char* line, int timeout, bool continued) { return {}; }
int screen_read_key(int timeout) { return {}; }
void echo_replayed_line(const char* line, int key) {}
void erase_preloaded_input(const char* line) {}
bool check_click() { return {}; }
void op_read() {}
void op_read_char() {}
void op_read_mouse() {}
