// input.h: line and key input, timed input, hot keys, terminating characters and clicks.
#pragma once

#include "core/machine.h"

// Declares line, key and mouse input for the interpreter, whose opcode tables enter it through the
// three handlers at the end.
constexpr int key_timeout = 0;
constexpr int key_aborted = -1;
constexpr int max_input_line = 199;

extern int mouse_x;
extern int mouse_y;

// The story's own read (read or read_char) while it waits at the screen, not a prompt of the
// interpreter's: what is needed to enter the same read again. pc is past its operands.
struct StoryRead {
    bool active = false;   // inside read or read_char
    bool waiting = false;  // and the screen waits for the player
    bool line = false;
    int operand_count = 0;
    zword operands[4] = {};
};
extern StoryRead story_read;
// Enters the read again, as it was when it waited; pc is past its operands and the cursor
// where it stood. A line read starts with line, the text that stood in it then.
void enter_story_read(const StoryRead& read, const char* line);

int read_line_from_input(int max, char* line, int timeout, zword routine, bool hot_keys,
                         bool no_transcript);
int read_key_from_input(int timeout, zword routine, bool hot_keys);
bool is_terminator(int key);
int screen_read_line(int max, char* line, int timeout, bool continued);
int screen_read_key(int timeout);
void echo_replayed_line(const char* line, int key);
void erase_preloaded_input(const char* line);
bool check_click();

void op_read();
void op_read_char();
// Runs from op_extended, which has already decoded up to four operands into machine, zeroed the
// omitted ones and moved machine.pc past them.
void op_read_mouse();
