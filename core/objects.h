// objects.h: the object tree, attributes, properties and the object-watching trace. The
// opcodes that read the tree are defined here, so that the dispatch loop can inline them.
#pragma once

#include "core/calls.h"
#include "core/interpreter.h"
#include "core/machine.h"
#include "core/search_memory.h"

extern bool watch_attribute_assignment;
extern bool watch_attribute_testing;
extern bool watch_object_movement;
extern bool watch_object_locating;

void reset_watch_flags();

inline bool small_objects() { return header.version <= 3; }
inline int max_object() { return small_objects() ? 255 : 2000; }

// The entry address of an object, without validation: for objects met in the tree.
inline zword entry_of(zword object) {
    if (small_objects()) return zword(header.object_table + 62 + 9 * (object - 1));
    return zword(header.object_table + 126 + 14 * (object - 1));
}

enum Link { link_parent = 0, link_sibling = 1, link_child = 2 };

inline zword read_link(zword entry, Link link) {
    if (small_objects()) return get_byte(zword(entry + 4 + link));
    return get_word(zword(entry + 6 + 2 * link));
}

// The entry of an operand object; a number past the table is an error, and when it is
// ignored the entry is read all the same (a 16-bit address, inside the image).
template <class State>
inline zword object_address(State& regs, zword object) {
    if (object > max_object()) runtime_error(regs, "Illegal object number");
    return entry_of(object);
}
inline zword object_address(zword object) { return object_address(machine, object); }

// The link of an operand object; object 0 has none.
template <class State>
inline zword link_of(State& regs, zword object, Link link) {
    if (object == 0) return 0;
    return read_link(object_address(regs, object), link);
}

// The watch trace: "<tag><first object's name>", optionally " => <second object's name>".
void trace_objects(const char* tag, zword first, const zword* second = nullptr);
void trace_attribute(const char* tag, zword object, zword attribute);

// Checks the attribute operand; an ignored error skips the operation.
template <class State>
inline bool attribute_in_range(State& regs, zword attribute, bool quiet_for_sherlock) {
    if (attribute < (small_objects() ? 32 : 48)) return true;
    if (!(quiet_for_sherlock && story_quirk == quirk_sherlock)) runtime_error(regs, "Illegal attribute number");
    return false;
}

template <class State>
inline zword attribute_byte(State& regs, zword object, zword attribute) {
    return zword(object_address(regs, object) + attribute / 8);
}

inline zbyte attribute_mask(zword attribute) { return zbyte(0x80 >> (attribute % 8)); }

// A traced opcode prints its trace from the machine's registers.
template <class Trace>
inline void trace_with(Registers& regs, Trace trace) {
    save_registers(regs);
    trace();
    load_registers(regs);
}

ALWAYS_INLINE void op_test_attr(Registers& regs) {
    zword object = regs.operands[0], attribute = regs.operands[1];
    if (!attribute_in_range(regs, attribute, false)) return branch_on(regs, false);
    if (watch_attribute_testing) trace_with(regs, [&] { trace_attribute("@test_attr ", object, attribute); });
    branch_on(regs, object != 0 && (image_of(regs)[attribute_byte(regs, object, attribute)] & attribute_mask(attribute)));
}

ALWAYS_INLINE void op_jin(Registers& regs) {
    zword object = regs.operands[0], parent = regs.operands[1];
    if (watch_object_locating) trace_with(regs, [&] { trace_objects("@jin ", object, &parent); });
    branch_on(regs, link_of(regs, object, link_parent) == parent);
}

ALWAYS_INLINE void op_get_parent(Registers& regs) {
    zword object = regs.operands[0];
    if (watch_object_locating) trace_with(regs, [&] { trace_objects("@get_parent ", object); });
    store_result(regs, link_of(regs, object, link_parent));
}

ALWAYS_INLINE void op_get_child(Registers& regs) {
    zword object = regs.operands[0];
    if (watch_object_locating) trace_with(regs, [&] { trace_objects("@get_child ", object); });
    zword child = link_of(regs, object, link_child);
    store_result(regs, child);
    branch_on(regs, child != 0);
}

ALWAYS_INLINE void op_get_sibling(Registers& regs) {
    zword sibling = link_of(regs, regs.operands[0], link_sibling);
    store_result(regs, sibling);
    branch_on(regs, sibling != 0);
}

zword property_table_address(zword object);
zword next_property(zword address);
void unlink_object(zword object);

void op_set_attr();
void op_clear_attr();
void op_insert_obj();
void op_remove_obj();
void find_property_value();
void find_property_address();

// The value get_prop gives for a property found: its byte or word, or when it is absent the
// default from the object table.
template <class State>
ALWAYS_INLINE zword property_value(State& regs, FoundProperty property, zword number) {
    const zbyte* image = image_of(regs);
    if (property.width == absent) return read_word_at(image + zword(header.object_table + 2 * (number - 1)));
    return property.width == one_byte ? image[property.data] : read_word_at(image + property.data);
}

// The remembered search for a property of an object, when one may be trusted: none is for
// numbers from 256, nor after a store through a wide variable (see wide_global_stored). An
// empty slot is taken for object 0's, whose properties are all absent.
ALWAYS_INLINE bool recall_search(zword object, zword number, RememberedSearch& slot) {
    if (number >= 256 || wide_global_stored) return false;
    slot = slot_of(object, number);
    return remembers(slot, object);
}

// get_prop and get_prop_addr run in line for a remembered search, out of it for any other.
ALWAYS_INLINE void op_get_prop(Registers& regs) {
    RememberedSearch slot;
    zword number = regs.operands[1];
    if (recall_search(regs.operands[0], number, slot))
        return store_result(regs, property_value(regs, found_in(slot), number));
    on_machine<find_property_value>(regs);
}

ALWAYS_INLINE void op_get_prop_addr(Registers& regs) {
    RememberedSearch slot;
    if (recall_search(regs.operands[0], regs.operands[1], slot)) return store_result(regs, zword(slot));
    on_machine<find_property_address>(regs);
}

void op_get_prop_len();
void op_get_next_prop();
void op_put_prop();
