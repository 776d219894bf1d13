// objects.cpp: the object tree, attributes, properties and the object-watching trace.
//
// Object 0 is "no object": it has no attributes, no relatives and no properties, every change
// to it is dropped and nothing is reported, so a story that reaches it goes on. All object
// table addresses are 16-bit and so inside the image; every walk along the tree or a
// property list is bounded.
#include "core/objects.h"

#include <algorithm>
#include <cstring>

#include "core/calls.h"
#include "core/interpreter.h"
#include "core/search_memory.h"
#include "core/streams.h"
#include "core/text.h"

bool watch_attribute_assignment = false;
bool watch_attribute_testing = false;
bool watch_object_movement = false;
bool watch_object_locating = false;

void reset_watch_flags() {
    watch_attribute_assignment = false;
    watch_attribute_testing = false;
    watch_object_movement = false;
    watch_object_locating = false;
}

// The property helpers take the table layout, versions 1-3's or the later one, as an
// argument, so that a search along a list can fix it once.
static int property_mask(bool small = small_objects()) { return small ? 0x1F : 0x3F; }

static void write_link(zword entry, Link link, zword value) {
    if (small_objects()) {
        zword at = zword(entry + 4 + link);
        before_store(at);
        story_image[at] = zbyte(value);
    } else {
        zword at = zword(entry + 6 + 2 * link);
        before_word_store(at);
        put_word_raw(at, value);
    }
}

// Where the entry of an object (not 0) holds the address of its property table.
ALWAYS_INLINE static zword table_pointer(zword object) {
    return zword(object_address(object) + (small_objects() ? 7 : 12));
}

ALWAYS_INLINE static zword table_of(zword object) {
    if (object == 0) return 0;
    return get_word(table_pointer(object));
}

zword property_table_address(zword object) { return table_of(object); }

// The first size byte of a property table.
ALWAYS_INLINE static zword properties_of_table(zword table) { return zword(table + 1 + 2 * get_byte(table)); }

ALWAYS_INLINE static zword first_property(zword object) { return properties_of_table(table_of(object)); }

static bool long_size_byte(zbyte size, bool small = small_objects()) { return !small && (size & 0x80); }

// Bytes taken by the size byte (or bytes) of the property at address.
static int size_bytes(zword address) { return long_size_byte(get_byte(address)) ? 2 : 1; }

static int short_form_length(zbyte size, bool small = small_objects()) {
    return small ? (size >> 5) + 1 : (size >> 6) + 1;
}

// The second size byte's length field holds 1 to 63, and 0 for 64: compilers write 64-byte
// properties that way.
static int long_form_length(zbyte second) { return (second & 0x3F) == 0 ? 64 : second & 0x3F; }

// The property after the one at address, whose first size byte is size.
static zword property_after(zword address, zbyte size, bool small = small_objects()) {
    if (long_size_byte(size, small)) return zword(address + 2 + long_form_length(get_byte(zword(address + 1))));
    return zword(address + 1 + short_form_length(size, small));
}

zword next_property(zword address) { return property_after(address, get_byte(address)); }

static int property_number(zword address) { return get_byte(address) & property_mask(); }

static zword property_data(zword address) { return zword(address + size_bytes(address)); }

static bool one_byte_property(zword address) {
    return (get_byte(address) & (small_objects() ? 0xE0 : 0xC0)) == 0;
}

// The size byte where the search for property number stops: the first whose number is not
// above it. 0 when there is no list to search (object 0) or the list is damaged: numbers
// descend, so a sound list has no more than mask + 1 entries before its end. `read` is told
// the address of each size byte the search reads.
template <bool small, class Read = void (*)(zword)>
static zword search_list(zword address, int number, Read read = [](zword) {}) {
    const int mask = property_mask(small);
    for (int steps = 0; steps <= mask; ++steps) {
        zbyte size = get_byte(address);
        read(address);
        if ((size & mask) <= number) return address;
        if (long_size_byte(size, small)) read(zword(address + 1));
        address = property_after(address, size, small);
    }
    return 0;
}

static FoundProperty found_at(zword address, int number) {
    if (address == 0 || property_number(address) != number) return {0, absent};
    return {property_data(address), one_byte_property(address) ? one_byte : one_word};
}

uint8_t searched_bytes[0x10001];
bool wide_global_stored = false;

RememberedSearch remembered[remembered_count];

namespace {
// The lowest and highest address marked in searched_bytes; low > high when none is.
uint32_t marked_low = 0x10000, marked_high = 0;

// Searches the list and marks the bytes the search reads: the table's address in the object
// entry, the length of the name and each size byte up to the one where it stops. The search
// is not remembered when one of them lies in the header or the global variables, which
// change without store_byte.
template <bool small>
FoundProperty find_and_remember(zword object, int number, RememberedSearch& slot) {
    bool storable = true;
    auto mark = [&](zword address) {
        searched_bytes[address] = 1;
        marked_low = std::min<uint32_t>(marked_low, address);
        marked_high = std::max<uint32_t>(marked_high, address);
        if (address < 64 || zword(address - header.global_table) < 2 * 240) storable = false;
    };
    zword pointer = table_pointer(object);
    mark(pointer);
    mark(zword(pointer + 1));
    zword table = get_word(pointer);
    mark(table);
    FoundProperty found = found_at(search_list<small>(properties_of_table(table), number, mark), number);
    if (storable) slot = remembered_search(object, found);
    return found;
}

// The searches made afresh are out of line, so that a remembered one saves no registers.
[[gnu::noinline]] FoundProperty find_afresh(zword object, int number, RememberedSearch& slot) {
    return small_objects() ? find_and_remember<true>(object, number, slot)
                           : find_and_remember<false>(object, number, slot);
}

[[gnu::noinline]] FoundProperty forget_and_find(zword object, int number) {
    forget_property_searches();
    return find_afresh(object, number, slot_of(object, number));
}
}  // namespace

void forget_property_searches() {
    if (marked_low <= marked_high)
        std::memset(searched_bytes + marked_low, 0, marked_high - marked_low + 1);
    marked_low = 0x10000;
    marked_high = 0;
    wide_global_stored = false;
    std::memset(remembered, 0, sizeof remembered);
}

// The size byte where the search for property number stops in the object's list; 0 for
// object 0.
static zword search_property(zword object, int number) {
    if (object == 0) return 0;
    zword address = first_property(object);
    return small_objects() ? search_list<true>(address, number) : search_list<false>(address, number);
}

// A search for an object past the table reports the error each time, and is not remembered.
static FoundProperty find_property(zword object, int number) {
    if (object == 0 || object > max_object() || number > 255)
        return found_at(search_property(object, number), number);
    RememberedSearch slot;
    if (recall_search(object, zword(number), slot)) return found_in(slot);
    if (wide_global_stored) return forget_and_find(object, number);
    return find_afresh(object, number, slot_of(object, number));
}

void unlink_object(zword object) {
    if (object == 0) return;
    zword entry = object_address(object);
    zword parent = read_link(entry, link_parent);
    if (parent == 0) return;
    zword sibling = read_link(entry, link_sibling);
    zword parent_entry = entry_of(parent);
    zword first = read_link(parent_entry, link_child);
    if (first == object) {
        write_link(parent_entry, link_child, sibling);
    } else {
        // Find the child before this one; a damaged chain that lacks it is left as it is.
        zword before = first;
        int steps = 0;
        while (before != 0 && read_link(entry_of(before), link_sibling) != object) {
            if (++steps > max_object()) return;
            before = read_link(entry_of(before), link_sibling);
        }
        if (before == 0) return;
        write_link(entry_of(before), link_sibling, sibling);
    }
    write_link(entry, link_parent, 0);
    write_link(entry, link_sibling, 0);
}

void trace_objects(const char* tag, zword first, const zword* second) {
    begin_interpreter_message();
    print_cstring(tag);
    print_object_name(first);
    if (second) {
        print_cstring(" => ");
        print_object_name(*second);
    }
    end_interpreter_message();
}

void trace_attribute(const char* tag, zword object, zword attribute) {
    begin_interpreter_message();
    print_cstring(tag);
    print_object_name(object);
    print_cstring(" (");
    print_number(attribute);
    print_cstring(")");
    end_interpreter_message();
}

static void change_attribute(const char* tag, bool watched, bool set) {
    zword object = machine.operands[0], attribute = machine.operands[1];
    if (!attribute_in_range(machine, attribute, true)) return;
    if (watched) trace_attribute(tag, object, attribute);
    if (object == 0) return;
    zword at = attribute_byte(machine, object, attribute);
    before_store(at);
    zbyte& flags = story_image[at];
    flags = set ? zbyte(flags | attribute_mask(attribute)) : zbyte(flags & ~attribute_mask(attribute));
}

void op_set_attr() { change_attribute("@set_attr ", watch_attribute_assignment, true); }

void op_clear_attr() { change_attribute("@clear_attr ", watch_attribute_assignment, false); }

void op_insert_obj() {
    zword object = machine.operands[0], destination = machine.operands[1];
    if (watch_object_movement) trace_objects("@move_obj ", object, &destination);
    if (object == 0 || destination == 0) return;
    zword entry = object_address(object);
    zword destination_entry = object_address(destination);
    unlink_object(object);
    write_link(entry, link_parent, destination);
    write_link(entry, link_sibling, read_link(destination_entry, link_child));
    write_link(destination_entry, link_child, object);
}

void op_remove_obj() {
    zword object = machine.operands[0];
    if (watch_object_movement) trace_objects("@remove_obj ", object);
    unlink_object(object);
}

void find_property_value() {
    zword number = machine.operands[1];
    store_result(property_value(machine, find_property(machine.operands[0], number), number));
}

void find_property_address() {
    zword object = machine.operands[0];
    if (story_quirk == quirk_beyond_zork && object > 2000) return store_result(0);
    store_result(find_property(object, machine.operands[1]).data);
}

// The byte before a property's data is its size byte, or the second of two whose top bit is
// set; either way the length reads the same.
void op_get_prop_len() {
    zword data = machine.operands[0];
    if (data == 0) return store_result(0);
    zbyte size = get_byte(zword(data - 1));
    store_result(zword(long_size_byte(size) ? long_form_length(size) : short_form_length(size)));
}

void op_get_next_prop() {
    zword object = machine.operands[0], number = machine.operands[1];
    if (object == 0) return store_result(0);
    if (number == 0) return store_result(zword(property_number(first_property(object))));
    zword property = search_property(object, number);
    if (property == 0 || property_number(property) != number) runtime_error("No such property");
    if (property == 0 || property_number(property) == 0) return store_result(0);
    store_result(zword(property_number(next_property(property))));
}

void op_put_prop() {
    zword object = machine.operands[0], number = machine.operands[1], value = machine.operands[2];
    FoundProperty property = find_property(object, number);
    if (property.width == absent) {
        if (object != 0) runtime_error("No such property");
        return;
    }
    zword data = property.data;
    if (property.width == one_byte) {
        before_store(data);
        story_image[data] = zbyte(value);
    } else {
        before_word_store(data);
        put_word_raw(data, value);
    }
}
