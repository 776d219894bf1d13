// search_memory.h: the remembered property searches and the bytes they have read. A store
// into one of those bytes makes the object code forget its searches, which it then makes
// afresh.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/machine.h"

// A property looked for in a list: the address of its data, and what get_prop reads there
// (nothing when the list lacks it: the address is then 0).
enum PropertyWidth : zbyte { absent, one_byte, one_word };
struct FoundProperty {
    zword data;
    PropertyWidth width;
};

// What the search for a property of an object found, in a slot that the object and the
// number (below 256) choose. As the number's factor is odd, different numbers below 256 choose
// different slots for one object, so a slot holds the object (bits 16 to 29) but not the
// number; then the width (bits 30 and 31) and the data address. 0 is an empty slot. Objects
// past the table are never remembered.
using RememberedSearch = uint32_t;
constexpr int remembered_count = 8192;
extern RememberedSearch remembered[remembered_count];

ALWAYS_INLINE RememberedSearch& slot_of(zword object, int number) {
    return remembered[(object + unsigned(number) * 251u) % remembered_count];
}
ALWAYS_INLINE bool remembers(RememberedSearch slot, zword object) { return (slot >> 16 & 0x3FFF) == object; }
ALWAYS_INLINE FoundProperty found_in(RememberedSearch slot) { return {zword(slot), PropertyWidth(slot >> 30)}; }
inline RememberedSearch remembered_search(zword object, FoundProperty found) {
    return uint32_t(found.width) << 30 | uint32_t(object) << 16 | found.data;
}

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
    note_store_at(address);
}
inline void before_word_store(zword address) {
    if (searched_word(address)) forget_property_searches();
    note_store_at(uint32_t(address) + 1);
}
