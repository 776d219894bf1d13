// dictionary.cpp: (not yet written)
#include "core/dictionary.h"

char entry_text[10] = {};
zword entry_code[3] = {};
void copy_to_entry(zword address, int length) {}
void encode_entry(int pad) {}
zword lookup_word(int pad, zword dictionary) { return {}; }
void tokenise_text(zword text, zword parse, zword dictionary, int flag) {}
void add_parse_entry(zword text, int length, int position, zword parse, zword dictionary, int flag) {}
int complete_word(const char* typed, std::string& result) { return {}; }
void op_tokenise() {}
void op_encode_text() {}
