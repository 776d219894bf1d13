// story.cpp: (not yet written)
#include "core/story.h"

FILE* story_file = {};
void load_story() {}
void write_back_header() {}
void store_byte(zword address, zbyte value) {}
void store_word(zword address, zword value) {}
