// search_memory.h: the bytes that remembered property searches have read. A store into one
// of them makes the object code forget its searches, which it then makes afresh.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/machine.h"

// Nonzero at each address of the 16-bit space whose byte a remembered search has read; one
// byte more, so that a word at 0xFFFF reads inside.
extern uint8_t searched_bytes[0x10001];

void forget_property_searches();

// Set by a store through a variable numbered past 255, which may lie anywhere in the first
// 64 KiB (the dispatch loop makes no call for it): the next search forgets those remembered.
extern bool wide_global_stored;

ALWAYS_INLINE bool searched_byte(zword address) { return searched_bytes[address] != 0; }
ALWAYS_INLINE bool searched_word(zword address) {
    uint16_t both;
    std::memcpy(&both, searched_bytes + address, sizeof both);
    return both != 0;
}

// To be called before a store that does not go through store_byte or store_word.
inline void before_store(zword address) {
    if (searched_byte(address)) forget_property_searches();
}
inline void before_word_store(zword address) {
    if (searched_word(address)) forget_property_searches();
}
