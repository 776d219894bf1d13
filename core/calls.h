// calls.h: routine frames, calls and returns, store and branch conventions.
#pragma once

#include "core/interpreter.h"
#include "core/machine.h"

enum CallType { call_store = 0, call_discard = 1, call_direct = 2 };

void call_routine(zword routine, int argument_count, const zword* arguments, int call_type);
void return_from_routine(zword value);

// The store byte after an instruction names the variable that receives its result.
ALWAYS_INLINE void store_result(zword value) {
    int variable = code_byte();
    if (variable == 0)
        push_value(value);
    else if (variable < 16)
        local_variable(variable) = value;
    else
        put_word_raw(global_address(variable), value);
}

// The branch bytes after an instruction: bit 7 says on which condition to branch, bit 6 a
// one-byte offset of 0..63, else a signed 14-bit offset; offsets 0 and 1 return false and true.
ALWAYS_INLINE void branch_on(bool condition) {
    zbyte first = code_byte();
    int offset = first & 0x3F;
    if (!(first & 0x40)) {
        offset = (offset << 8) | code_byte();
        if (offset & 0x2000) offset -= 0x4000;
    }
    if (bool(first & 0x80) != condition) return;
    if (offset == 0 || offset == 1)
        return_from_routine(zword(offset));
    else
        machine.pc += offset - 2;
}

int16_t direct_call(zword routine);

inline void op_call_vs() {
    if (machine.operand_count == 0 || machine.operands[0] == 0)
        store_result(0);
    else
        call_routine(machine.operands[0], machine.operand_count - 1, machine.operands + 1, call_store);
}

inline void op_call_vn() {
    if (machine.operand_count > 0 && machine.operands[0] != 0)
        call_routine(machine.operands[0], machine.operand_count - 1, machine.operands + 1, call_discard);
}

inline void op_ret() { return_from_routine(machine.operands[0]); }
inline void op_ret_popped() { return_from_routine(pop_value()); }
inline void op_rtrue() { return_from_routine(1); }
inline void op_rfalse() { return_from_routine(0); }

inline void op_jump() {
    int32_t target = int32_t(machine.pc) + int16_t(machine.operands[0]) - 2;
    // An ignored error leaves pc after the jump.
    if (target < 0 || target >= story_size)
        runtime_error("Jump to illegal address");
    else
        machine.pc = uint32_t(target);
}

void op_catch();
void op_throw();
void op_check_arg_count();
