// story.h: loading the story file, the header cache and guarded stores into dynamic memory.
#pragma once

#include <cstdio>

#include "core/machine.h"

extern FILE* story_file;

void load_story();
void write_back_header();
void store_guarded_byte(zword address, zbyte value);

// Stores into dynamic memory; a store outside it, or into the byte of Flags 2 that
// switches the transcript, takes the guarded path.
ALWAYS_INLINE void store_byte(zword address, zbyte value) {
    if (address >= header.dynamic_size || address == 17)
        store_guarded_byte(address, value);
    else
        story_image[address] = value;
}

ALWAYS_INLINE void store_word(zword address, zword value) {
    if (uint32_t(address) + 1 >= header.dynamic_size || address == 16 || address == 17) {
        store_guarded_byte(address, zbyte(value >> 8));
        store_guarded_byte(zword(address + 1), zbyte(value));
    } else {
        write_word_at(story_image + address, value);
    }
}
