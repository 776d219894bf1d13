// streams.cpp: (not yet written)
#include "core/streams.h"

bool screen_enabled = {};
bool transcript_active = {};
bool redirect_active = {};
bool record_active = {};
bool replay_active = {};
bool message_active = {};
bool transcript_name_chosen = {};
int transcript_width = {};
void reset_stream_flags() {}
void close_stream_files() {}
void send_word(const char* s) {}
void send_new_line() {}
void begin_interpreter_message() {}
void end_interpreter_message() {}
void transcript_open() {}
void transcript_close() {}
void transcript_char(int c) {}
void transcript_word(const char* s) {}
void transcript_new_line() {}
void transcript_write_input(const char* line, int key) {}
void transcript_erase_input(const char* line) {}
void redirect_open(zword table, zword width) {}
void redirect_close() {}
void redirect_word(const char* s) {}
void redirect_new_line() {}
void record_open() {}
void record_close() {}
void record_code(int c, bool bracket) {}
void record_key(int key) {}
void record_line(const char* line, int key) {}
void replay_open() {}
void replay_close() {}
int replay_code() { return {}; }
int replay_key() { return {}; }
int replay_line(char* line, int max) { return {}; }
int replay_line_end(int c) { return {}; }
void op_output_stream() {}
void op_input_stream() {}
