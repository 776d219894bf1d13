// streams.h: output and input streams: screen, transcript, memory tables, recording, playback.
#pragma once

#include "core/machine.h"

constexpr int no_width_limit = 9999;

extern bool screen_enabled;
extern bool transcript_active;
extern bool redirect_active;
extern bool record_active;
extern bool replay_active;
extern bool message_active;
extern bool transcript_name_chosen;
extern int transcript_width;

void reset_stream_flags();
// Closes the transcript, recording and playback files at the end of a story.
void close_stream_files();

// Whether every stream that takes a word now places it character by character, breaking no
// line before it: an unbuffered screen window without a transcript, or an unformatted memory
// stream.
bool words_placed_by_characters();
// The word's width is what host_string_width gives for it.
void send_word(const char* s, int width);
void send_new_line();
void begin_interpreter_message();
void end_interpreter_message();

void transcript_open();
void transcript_close();
void transcript_char(int c);
void transcript_word(const char* s);
void transcript_new_line();
void transcript_write_input(const char* line, int key);
void transcript_erase_input(const char* line);

// Starts a table of output stream 3, inside the current one if the stream is on already (up
// to 16 deep); redirect_close returns to the one before.
void redirect_open(zword table, zword width);
void redirect_close();
void redirect_word(const char* s);
void redirect_new_line();

void record_open();
void record_close();
void record_code(int c, bool bracket);
void record_key(int key);
void record_line(const char* line, int key);

void replay_open();
void replay_close();
int replay_code();
int replay_key();
// Reads one recorded line into line (at most max characters and a zero).
int replay_line(char* line, int max);
int replay_line_end(int c);

void op_output_stream();
void op_input_stream();
