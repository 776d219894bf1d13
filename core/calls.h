// calls.h: routine frames, calls and returns, store and branch conventions.
#pragma once

#include "core/machine.h"

enum CallType { call_store = 0, call_discard = 1, call_direct = 2 };

void call_routine(zword routine, int argument_count, const zword* arguments, int call_type);
void return_from_routine(zword value);

// The store byte after an instruction names the variable that receives its result.
inline void store_result(zword value) {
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
inline void branch_on(bool condition) {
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

void op_call_vs();
void op_call_vn();
void op_ret();
void op_ret_popped();
void op_rtrue();
void op_rfalse();
void op_jump();
void op_catch();
void op_throw();
void op_check_arg_count();
