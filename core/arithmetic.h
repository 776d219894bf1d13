// arithmetic.h: comparisons, arithmetic, random numbers, memory, table and variable opcodes.
// The opcodes that most instructions run are defined here, so that the dispatch loop can
// inline them.
#pragma once

#include "core/calls.h"
#include "core/interpreter.h"
#include "core/machine.h"
#include "core/story.h"

void seed_random(int value);

// In-place variable access: variable 0 is the top of the stack, neither popped nor pushed.
inline zword read_variable_in_place(int variable) {
    if (variable == 0) return machine.sp < stack_size ? machine.stack[machine.sp] : zword(0);
    if (variable < 16) return local_variable(variable);
    return get_word(global_address(variable));
}

inline void write_variable_in_place(int variable, zword value) {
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

inline int16_t signed_operand(int n) { return int16_t(machine.operands[n]); }

inline void op_jz() { branch_on(machine.operands[0] == 0); }

inline void op_je() {
    int count = machine.operand_count;
    const zword* op = machine.operands;
    branch_on(count >= 2 && (op[0] == op[1] || (count >= 3 && op[0] == op[2]) || (count >= 4 && op[0] == op[3])));
}

inline void op_jl() { branch_on(signed_operand(0) < signed_operand(1)); }
inline void op_jg() { branch_on(signed_operand(0) > signed_operand(1)); }
inline void op_test() { branch_on((machine.operands[0] & machine.operands[1]) == machine.operands[1]); }

inline void op_or() { store_result(machine.operands[0] | machine.operands[1]); }
inline void op_and() { store_result(machine.operands[0] & machine.operands[1]); }
inline void op_not() { store_result(zword(~machine.operands[0])); }
inline void op_add() { store_result(zword(machine.operands[0] + machine.operands[1])); }
inline void op_sub() { store_result(zword(machine.operands[0] - machine.operands[1])); }
inline void op_mul() { store_result(zword(int32_t(signed_operand(0)) * signed_operand(1))); }

// After an ignored division by zero the result is 0.
inline void op_div() {
    if (machine.operands[1] == 0) {
        runtime_error("Division by zero");
        store_result(0);
        return;
    }
    store_result(zword(int32_t(signed_operand(0)) / int32_t(signed_operand(1))));
}

inline void op_mod() {
    if (machine.operands[1] == 0) {
        runtime_error("Division by zero");
        store_result(0);
        return;
    }
    store_result(zword(int32_t(signed_operand(0)) % int32_t(signed_operand(1))));
}

void op_art_shift();
void op_log_shift();
void op_random();

inline void op_loadb() { store_result(get_byte(zword(machine.operands[0] + machine.operands[1]))); }
inline void op_loadw() { store_result(get_word(zword(machine.operands[0] + 2 * machine.operands[1]))); }
inline void op_storeb() { store_byte(zword(machine.operands[0] + machine.operands[1]), zbyte(machine.operands[2])); }
inline void op_storew() { store_word(zword(machine.operands[0] + 2 * machine.operands[1]), machine.operands[2]); }

void op_copy_table();
void op_scan_table();

inline void op_inc() {
    int variable = machine.operands[0];
    write_variable_in_place(variable, zword(read_variable_in_place(variable) + 1));
}

inline void op_dec() {
    int variable = machine.operands[0];
    write_variable_in_place(variable, zword(read_variable_in_place(variable) - 1));
}

inline void op_inc_chk() {
    zword value = zword(read_variable_in_place(machine.operands[0]) + 1);
    write_variable_in_place(machine.operands[0], value);
    branch_on(int16_t(value) > signed_operand(1));
}

inline void op_dec_chk() {
    zword value = zword(read_variable_in_place(machine.operands[0]) - 1);
    write_variable_in_place(machine.operands[0], value);
    branch_on(int16_t(value) < signed_operand(1));
}

inline void op_load() { store_result(read_variable_in_place(machine.operands[0])); }
inline void op_store() { write_variable_in_place(machine.operands[0], machine.operands[1]); }
inline void op_push() { push_value(machine.operands[0]); }
void op_pull();
inline void op_pop() { pop_value(); }
void op_pop_stack();
void op_push_stack();
