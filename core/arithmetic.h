// arithmetic.h: comparisons, arithmetic, random numbers, memory, table and variable opcodes.
// The opcodes that most instructions run are defined here, so that the dispatch loop can
// inline them.
#pragma once

#include "core/calls.h"
#include "core/interpreter.h"
#include "core/machine.h"
#include "core/story.h"

void seed_random(int value);
// The generator as it stands, to be put back where a game is taken up again.
struct RandomState {
    uint32_t seed;
    int interval;  // 0: random mode; else predictable mode's cycle, 1..999
    int counter;   // 0..interval - 1
};
RandomState random_state();
// False, the generator unchanged, for a state that the generator never reaches.
bool set_random_state(const RandomState& state);

// In-place variable access: variable 0 is the top of the stack, neither popped nor pushed.
template <class State>
ALWAYS_INLINE zword read_variable_in_place(State& regs, int variable) {
    if (is_local(variable)) return local_variable(regs, variable);
    // sp is the index of the top word, and sp equal to stack_size means an empty stack, which
    // reads as 0 here.
    if (variable == 0) return regs.sp < stack_size ? machine.stack()[regs.sp] : zword(0);
    return read_word_at(named_global(regs, variable));
}

template <class State>
ALWAYS_INLINE void write_variable_in_place(State& regs, int variable, zword value) {
    if (is_local(variable)) {
        local_variable(regs, variable) = value;
    } else if (variable == 0) {
        // On an empty stack there is nothing to overwrite: the value is pushed.
        if (regs.sp < stack_size)
            machine.stack()[regs.sp] = value;
        else
            push_value(regs, value);
    } else if (variable < 256) {
        write_word_at(global_variable(regs, variable), value);
    } else {
        wide_global_stored = true;
        zbyte* global = named_global(regs, variable);
        note_store_at(uint32_t(global - image_of(regs)) + 1);
        load_labels(regs);  // the labels change for a store past the story's end
        write_word_at(global, value);
    }
}

// Reads the operand as two's complement, so 0xFFFF is -1.
template <class State>
ALWAYS_INLINE int16_t signed_operand(State& regs, int n) { return int16_t(regs.operands[n]); }
inline int16_t signed_operand(int n) { return signed_operand(machine, n); }

ALWAYS_INLINE void op_jz(Registers& regs) { branch_on(regs, regs.operands[0] == 0); }

// Branches when the first operand equals one of up to three others: 5, 3, 5 is a match. The count
// checks keep operands that the instruction did not supply out of the comparison; with a single
// operand the condition is false.
ALWAYS_INLINE void op_je(Registers& regs) {
    int count = regs.operand_count;
    const zword* op = regs.operands;
    branch_on(regs, count >= 2 && (op[0] == op[1] || (count >= 3 && op[0] == op[2]) ||
                                   (count >= 4 && op[0] == op[3])));
}

// The comparison is signed: 0xFFFF counts as -1 and is less than 1.
ALWAYS_INLINE void op_jl(Registers& regs) { branch_on(regs, signed_operand(regs, 0) < signed_operand(regs, 1)); }
ALWAYS_INLINE void op_jg(Registers& regs) { branch_on(regs, signed_operand(regs, 0) > signed_operand(regs, 1)); }
ALWAYS_INLINE void op_test(Registers& regs) {
    // True when each bit set in the second operand is also set in the first, hence also when the
    // second is 0.
    branch_on(regs, (regs.operands[0] & regs.operands[1]) == regs.operands[1]);
}

ALWAYS_INLINE void op_or(Registers& regs) { store_result(regs, regs.operands[0] | regs.operands[1]); }
ALWAYS_INLINE void op_and(Registers& regs) { store_result(regs, regs.operands[0] & regs.operands[1]); }
ALWAYS_INLINE void op_not(Registers& regs) { store_result(regs, zword(~regs.operands[0])); }
// Results wrap to 16 bits, which suits signed and unsigned operands alike: 0xFFFF plus 1 is 0.
ALWAYS_INLINE void op_add(Registers& regs) { store_result(regs, zword(regs.operands[0] + regs.operands[1])); }
ALWAYS_INLINE void op_sub(Registers& regs) { store_result(regs, zword(regs.operands[0] - regs.operands[1])); }
ALWAYS_INLINE void op_mul(Registers& regs) {
    // The 32-bit product holds even -32768 times -32768; its low 16 bits are stored.
    store_result(regs, zword(int32_t(signed_operand(regs, 0)) * signed_operand(regs, 1)));
}

// After an ignored division by zero the result is 0.
ALWAYS_INLINE bool divisor_is_zero(Registers& regs) {
    // A true result tells the caller that 0 is already stored, so it must not store a second
    // result.
    if (regs.operands[1] != 0) return false;
    runtime_error(regs, "Division by zero");
    store_result(regs, 0);
    return true;
}

// Division truncates toward zero: -11 / 2 is -5. In 32 bits -32768 / -1 is 32768, which is stored
// as 0x8000 without overflow.
ALWAYS_INLINE void op_div(Registers& regs) {
    if (!divisor_is_zero(regs))
        store_result(regs, zword(int32_t(signed_operand(regs, 0)) / int32_t(signed_operand(regs, 1))));
}

// The remainder takes the sign of the dividend: -13 % 5 is -3.
ALWAYS_INLINE void op_mod(Registers& regs) {
    if (!divisor_is_zero(regs))
        store_result(regs, zword(int32_t(signed_operand(regs, 0)) % int32_t(signed_operand(regs, 1))));
}

void op_art_shift();
void op_log_shift();
void op_random();

ALWAYS_INLINE void op_loadb(Registers& regs) {
    store_result(regs, image_of(regs)[zword(regs.operands[0] + regs.operands[1])]);
}
ALWAYS_INLINE void op_loadw(Registers& regs) {
    // The address wraps to 16 bits, which makes negative indexes work: base 100 with index 0xFFFF
    // reads at 98.
    store_result(regs, read_word_at(image_of(regs) + zword(regs.operands[0] + 2 * regs.operands[1])));
}
ALWAYS_INLINE void op_storeb(Registers& regs) {
    // Only the low byte of the operand is stored: 0x1234 writes 0x34.
    store_byte(regs, zword(regs.operands[0] + regs.operands[1]), zbyte(regs.operands[2]));
}
ALWAYS_INLINE void op_storew(Registers& regs) {
    store_word(regs, zword(regs.operands[0] + 2 * regs.operands[1]), regs.operands[2]);
}

void op_copy_table();
void op_scan_table();

// The operand is a variable's number, not its value. For variable 0 the top word changes where it
// lies; on an empty stack it reads as 0 and 1 is pushed.
ALWAYS_INLINE void op_inc(Registers& regs) {
    int variable = regs.operands[0];
    write_variable_in_place(regs, variable, zword(read_variable_in_place(regs, variable) + 1));
}

ALWAYS_INLINE void op_dec(Registers& regs) {
    int variable = regs.operands[0];
    write_variable_in_place(regs, variable, zword(read_variable_in_place(regs, variable) - 1));
}

ALWAYS_INLINE void op_inc_chk(Registers& regs) {
    // The sum wraps before the signed test: 0x7FFF becomes 0x8000, which compares as -32768. The
    // new value is written whether or not the branch is taken.
    zword value = zword(read_variable_in_place(regs, regs.operands[0]) + 1);
    write_variable_in_place(regs, regs.operands[0], value);
    branch_on(regs, int16_t(value) > signed_operand(regs, 1));
}

ALWAYS_INLINE void op_dec_chk(Registers& regs) {
    zword value = zword(read_variable_in_place(regs, regs.operands[0]) - 1);
    write_variable_in_place(regs, regs.operands[0], value);
    branch_on(regs, int16_t(value) < signed_operand(regs, 1));
}

// Loading variable 0 copies the top of the stack and leaves it there.
ALWAYS_INLINE void op_load(Registers& regs) { store_result(regs, read_variable_in_place(regs, regs.operands[0])); }
ALWAYS_INLINE void op_store(Registers& regs) { write_variable_in_place(regs, regs.operands[0], regs.operands[1]); }
ALWAYS_INLINE void op_push(Registers& regs) { push_value(regs, regs.operands[0]); }
void op_pull();
ALWAYS_INLINE void op_pop(Registers& regs) { pop_value(regs); }
void op_pop_stack();
void op_push_stack();
