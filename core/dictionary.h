// dictionary.h: word encoding, dictionary search, tokenisation and word completion.
#pragma once

#include <string>

#include "core/machine.h"

extern char entry_text[10];
extern zword entry_code[3];

void copy_to_entry(zword address, int length);
void encode_entry(int pad);
zword lookup_word(int pad, zword dictionary);
void tokenise_text(zword text, zword parse, zword dictionary, int flag);
void add_parse_entry(zword text, int length, int position, zword parse, zword dictionary, int flag);
// 0: one entry matches, 1: several, 2: none. result receives the characters to append.
int complete_word(const char* typed, std::string& result);

void op_tokenise();
void op_encode_text();
