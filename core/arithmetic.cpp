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
int16_t signed_a() { return int16_t(machine.operands[0]); }
int16_t signed_b() { return int16_t(machine.operands[1]); }

int next_random_value() {
    if (random_interval != 0) {
        int value = random_counter;
        if (++random_counter >= random_interval) random_counter = 0;
        return value;
    }
    random_seed = random_seed * 22695477u + 1u;
    return (int32_t(random_seed) >> 16) & 0x7FFF;
}

}  // namespace

void seed_random(int value) {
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

zword read_variable_in_place(int variable) {
    if (variable == 0) return machine.sp < stack_size ? machine.stack[machine.sp] : zword(0);
    if (variable < 16) return local_variable(variable);
    return get_word(global_address(variable));
}

void write_variable_in_place(int variable, zword value) {
    if (variable == 0) {
        // On an empty stack there is nothing to overwrite: the value is pushed.
        if (machine.sp < stack_size)
            machine.stack[machine.sp] = value;
        else
            push_value(value);
    } else if (variable < 16) {
        local_variable(variable) = value;
    } else {
        put_word_raw(global_address(variable), value);
    }
}

void op_jz() { branch_on(a() == 0); }

void op_je() {
    int count = machine.operand_count;
    const zword* op = machine.operands;
    branch_on(count >= 2 && (op[0] == op[1] || (count >= 3 && op[0] == op[2]) || (count >= 4 && op[0] == op[3])));
}

void op_jl() { branch_on(signed_a() < signed_b()); }
void op_jg() { branch_on(signed_a() > signed_b()); }
void op_test() { branch_on((a() & b()) == b()); }

void op_or() { store_result(a() | b()); }
void op_and() { store_result(a() & b()); }
void op_not() { store_result(zword(~a())); }
void op_add() { store_result(zword(a() + b())); }
void op_sub() { store_result(zword(a() - b())); }
void op_mul() { store_result(zword(int32_t(signed_a()) * signed_b())); }

// After an ignored division by zero the result is 0.
void op_div() {
    if (b() == 0) {
        runtime_error("Division by zero");
        store_result(0);
        return;
    }
    store_result(zword(int32_t(signed_a()) / int32_t(signed_b())));
}

void op_mod() {
    if (b() == 0) {
        runtime_error("Division by zero");
        store_result(0);
        return;
    }
    store_result(zword(int32_t(signed_a()) % int32_t(signed_b())));
}

// Shift counts outside -15..15 shift every bit out.
void op_art_shift() {
    int places = signed_b();
    int16_t value = signed_a();
    if (places > 15 || places < -15)
        store_result(places < 0 && value < 0 ? zword(0xFFFF) : zword(0));
    else if (places > 0)
        store_result(zword(uint32_t(a()) << places));
    else
        store_result(zword(value >> -places));
}

void op_log_shift() {
    int places = signed_b();
    if (places > 15 || places < -15)
        store_result(0);
    else if (places > 0)
        store_result(zword(uint32_t(a()) << places));
    else
        store_result(zword(a() >> -places));
}

void op_random() {
    int range = signed_a();
    if (range > 0) {
        store_result(zword(next_random_value() % range + 1));
    } else {
        seed_random(-range);
        store_result(0);
    }
}

void op_loadb() { store_result(get_byte(zword(a() + b()))); }
void op_loadw() { store_result(get_word(zword(a() + 2 * b()))); }
void op_storeb() { store_byte(zword(a() + b()), zbyte(machine.operands[2])); }
void op_storew() { store_word(zword(a() + 2 * b()), machine.operands[2]); }

void op_copy_table() {
    zword first = a();
    zword second = b();
    zword size = machine.operands[2];
    if (second == 0) {
        for (uint32_t i = 0; i < size; ++i) store_byte(zword(first + i), 0);
    } else if (int16_t(size) < 0 || first > second) {
        uint32_t count = int16_t(size) < 0 ? uint32_t(-int32_t(int16_t(size))) : size;
        for (uint32_t i = 0; i < count; ++i) store_byte(zword(second + i), get_byte(zword(first + i)));
    } else {
        for (uint32_t i = size; i-- > 0;) store_byte(zword(second + i), get_byte(zword(first + i)));
    }
}

void op_scan_table() {
    zword x = a();
    zword address = b();
    zword length = machine.operands[2];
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

void op_inc() { write_variable_in_place(a(), zword(read_variable_in_place(a()) + 1)); }
void op_dec() { write_variable_in_place(a(), zword(read_variable_in_place(a()) - 1)); }

void op_inc_chk() {
    zword value = zword(read_variable_in_place(a()) + 1);
    write_variable_in_place(a(), value);
    branch_on(int16_t(value) > signed_b());
}

void op_dec_chk() {
    zword value = zword(read_variable_in_place(a()) - 1);
    write_variable_in_place(a(), value);
    branch_on(int16_t(value) < signed_b());
}

void op_load() { store_result(read_variable_in_place(a())); }
void op_store() { write_variable_in_place(a(), b()); }
void op_push() { push_value(a()); }

void op_pull() {
    if (header.version != 6) {
        zword value = pop_value();
        write_variable_in_place(a(), value);
        return;
    }
    zword value;
    if (machine.operand_count == 1) {
        zword stack = a();
        zword free_count = zword(get_word(stack) + 1);
        store_word(stack, free_count);
        value = get_word(zword(stack + 2 * free_count));
    } else {
        value = pop_value();
    }
    store_result(value);
}

void op_pop() { pop_value(); }

void op_pop_stack() {
    if (machine.operand_count >= 2) {
        store_word(b(), zword(get_word(b()) + a()));
    } else {
        for (uint32_t i = 0; i < a() && machine.sp < stack_size; ++i) pop_value();
    }
}

void op_push_stack() {
    zword stack = b();
    zword free_count = get_word(stack);
    if (free_count != 0) {
        store_word(zword(stack + 2 * free_count), a());
        store_word(stack, zword(free_count - 1));
    }
    branch_on(free_count != 0);
}
