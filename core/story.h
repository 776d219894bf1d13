// story.h: loading the story file, the header cache and guarded stores into dynamic memory.
#pragma once

#include <cstdio>

#include "core/machine.h"

extern FILE* story_file;

void load_story();
void write_back_header();
void store_byte(zword address, zbyte value);
void store_word(zword address, zword value);
