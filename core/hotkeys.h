// hotkeys.h: the interpreter's own commands and the prompts they use.
#pragma once

constexpr int hot_key_first = 1000;
constexpr int hot_key_last = 1007;

// Set when the player ends the story with the exit hot key: the story says nothing after it,
// so no last [MORE] holds its words on the screen.
extern bool exited_by_hot_key;

int dispatch_hot_key(int code);
int ask_yes_no(const char* question);
int read_number();
void read_text(int max, char* buffer);
