// arithmetic.cpp: comparisons, arithmetic and logic, shifts, random numbers, memory and table
// opcodes, and the opcodes that name a variable by its number.
#include "core/arithmetic.h"

#include "core/calls.h"
#include "core/interpreter.h"
#include "core/story.h"
#include "host/host.h"

namespace {

uint32_t random_seed = 1;
int random_interval = 0;  // 0: random mode; otherwise the cycle length of predictable mode
int random_counter = 0;

zword a() { return machine.operands[0]; }
zword b() { return machine.operands[1]; }

int next_random_value() {
    // An interval of 3 gives 0, 1, 2, 0 and so on, which op_random turns into 1, 2, 3, 1 for a
    // range of at least 3.
    if (random_interval != 0) {
        int value = random_counter;
        if (++random_counter >= random_interval) random_counter = 0;
        return value;
    }
    random_seed = random_seed * 22695477u + 1u;
    // The mask keeps the result within 0 to 32767, so the remainder in op_random cannot be
    // negative.
    return (int32_t(random_seed) >> 16) & 0x7FFF;
}

}  // namespace

void seed_random(int value) {
    // A negative value matches no branch and changes nothing.
    if (value == 0) {
        random_seed = host_random_seed();
        random_interval = 0;
    } else if (value >= 1000) {
        random_seed = uint32_t(value);
        random_interval = 0;
    } else if (value > 0) {
        random_interval = value;
        random_counter = 0;
    }
}

RandomState random_state() { return {random_seed, random_interval, random_counter}; }

bool set_random_state(const RandomState& state) {
    bool predictable = state.interval > 0 && state.interval < 1000 && state.counter >= 0 && state.counter < state.interval;
    // In random mode the counter may be left over from an earlier cycle, so a value up to 999 is
    // accepted although it is not used.
    if (!predictable && (state.interval != 0 || state.counter < 0 || state.counter >= 1000)) return false;
    random_seed = state.seed;
    random_interval = state.interval;
    random_counter = state.counter;
    return true;
}

// Shift counts outside -15..15 shift every bit out.
void op_art_shift() {
    int places = signed_operand(1);
    int16_t value = signed_operand(0);
    if (places > 15 || places < -15)
        store_result(places < 0 && value < 0 ? zword(0xFFFF) : zword(0));
    else if (places > 0)
        store_result(zword(uint32_t(a()) << places));
    else
        store_result(zword(value >> -places));
}

// Unlike op_art_shift, this shifts the unsigned operand, so zeros come in from the left: 0xFFF0
// shifted by -2 gives 0x3FFC here and 0xFFFC there.
void op_log_shift() {
    int places = signed_operand(1);
    if (places > 15 || places < -15)
        store_result(0);
    else if (places > 0)
        store_result(zword(uint32_t(a()) << places));
    else
        store_result(zword(a() >> -places));
}

void op_random() {
    int range = signed_operand(0);
    if (range > 0) {
        store_result(zword(next_random_value() % range + 1));
    } else {
        // The sign is turned, so an operand of -5 starts a cycle of 5 and 0 asks for a fresh seed.
        seed_random(-range);
        store_result(0);
    }
}

void op_copy_table() {
    zword first = a();
    zword second = b();
    zword size = machine.operands[2];
    if (second == 0) {
        for (uint32_t i = 0; i < size; ++i) store_byte(zword(first + i), 0);
    } else if (int16_t(size) < 0 || first > second) {
        // A negative size forces a forward copy even where the tables overlap, which can repeat
        // bytes on purpose; 0xFFFC copies 4 bytes.
        uint32_t count = int16_t(size) < 0 ? uint32_t(-int32_t(int16_t(size))) : size;
        for (uint32_t i = 0; i < count; ++i) store_byte(zword(second + i), get_byte(zword(first + i)));
    } else {
        // Copying from the end keeps source bytes from being overwritten before they are read when
        // second lies inside the first table.
        for (uint32_t i = size; i-- > 0;) store_byte(zword(second + i), get_byte(zword(first + i)));
    }
}

void op_scan_table() {
    zword x = a();
    zword address = b();
    zword length = machine.operands[2];
    // The top bit selects words over bytes and the low seven bits give the step: 0x82 compares
    // words 2 bytes apart, 0x03 bytes 3 apart.
    int form = machine.operand_count < 4 ? 0x82 : machine.operands[3];
    bool found = false;
    for (uint32_t i = 0; i < length && !found; ++i) {
        zword entry = (form & 0x80) ? get_word(address) : get_byte(address);
        if (entry == x)
            found = true;
        else
            address = zword(address + (form & 0x7F));
    }
    if (!found) address = 0;
    store_result(address);
    branch_on(address != 0);
}

void op_pull() {
    if (header.version != 6) {
        // The pop comes before the write, so with variable 0 the value replaces the entry that was
        // below it.
        zword value = pop_value();
        write_variable_in_place(machine, a(), value);
        return;
    }
    zword value;
    if (machine.operand_count == 1) {
        zword stack = a();
        // The table's first word counts its free slots. A pop raises the count and reads the slot
        // it then names: 3 becomes 4, and the word at stack + 8 is taken.
        zword free_count = zword(get_word(stack) + 1);
        store_word(stack, free_count);
        value = get_word(zword(stack + 2 * free_count));
    } else {
        value = pop_value();
    }
    store_result(value);
}

void op_pop_stack() {
    if (machine.operand_count >= 2) {
        // Dropping entries from a table needs only a higher free count; the words themselves stay.
        store_word(b(), zword(get_word(b()) + a()));
    } else {
        for (uint32_t i = 0; i < a() && machine.sp < stack_size; ++i) pop_value();
    }
}

void op_push_stack() {
    zword stack = b();
    zword free_count = get_word(stack);
    // The reverse of the pop in op_pull: the value goes into the slot that the count names, then
    // the count falls. At 0 the stack is full, nothing is stored and the branch sees false.
    if (free_count != 0) {
        store_word(zword(stack + 2 * free_count), a());
        store_word(stack, zword(free_count - 1));
    }
    branch_on(free_count != 0);
}
