// story.h: loading the story file, the header cache and guarded stores into dynamic memory.
#pragma once

#include <cstdio>

#include "core/machine.h"
#include "core/search_memory.h"

extern FILE* story_file;

void load_story();
void write_back_header();
// The header's screen size fields, into the image.
void write_screen_size();
void store_guarded_byte(zword address, zbyte value);

// Of the header, a story may write Flags 2 only (bytes 16 and 17).
constexpr zword header_length = 64;

// Stores into dynamic memory; a store outside it or into the header but Flags 2's first byte,
// or into a byte that a remembered property search has read, takes the guarded path.
template <class State>
ALWAYS_INLINE void store_byte(State& regs, zword address, zbyte value) {
    if (address >= header.dynamic_size || (address < header_length && address != 16) ||
        searched_byte(address)) {
        save_registers(regs);
        store_guarded_byte(address, value);
        load_registers(regs);
    } else {
        image_of(regs)[address] = value;
    }
}

template <class State>
ALWAYS_INLINE void store_word(State& regs, zword address, zword value) {
    if (uint32_t(address) + 1 >= header.dynamic_size || address < header_length || searched_word(address)) {
        save_registers(regs);
        store_guarded_byte(address, zbyte(value >> 8));
        store_guarded_byte(zword(address + 1), zbyte(value));
        load_registers(regs);
    } else {
        write_word_at(image_of(regs) + address, value);
    }
}

ALWAYS_INLINE void store_byte(zword address, zbyte value) { store_byte(machine, address, value); }
ALWAYS_INLINE void store_word(zword address, zword value) { store_word(machine, address, value); }
