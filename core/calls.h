// calls.h: routine frames, calls and returns, store and branch conventions. The hot paths are
// written once for either register set (see Registers) and inlined into the dispatch loop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/interpreter.h"
#include "core/machine.h"

enum CallType { call_store = 0, call_discard = 1, call_direct = 2 };

// A result into variable 0..255: pushed, or into a local or a global.
template <class State>
ALWAYS_INLINE void store_variable(State& regs, int variable, zword value) {
    if (variable == 0)
        push_value(regs, value);
    else if (variable < 16)
        local_variable(regs, variable) = value;
    else
        write_word_at(global_variable(regs, variable), value);
}

// The store byte after an instruction names the variable that receives its result.
template <class State>
ALWAYS_INLINE void store_result(State& regs, zword value) {
    store_variable(regs, code_byte(regs), value);
}
ALWAYS_INLINE void store_result(zword value) { store_result(machine, value); }

// Whether the story has popped an empty stack since it was loaded.
extern bool underflow_reported;

// A call that cannot be made pushes no frame; the instruction completes as if the routine
// had returned 0 at once. Runs on the machine's registers.
void refuse_call(const char* message, int call_type);
// The end of a routine that the interpreter called itself: hands the value to direct_call.
void end_direct_call(zword value);

// Pushes a frame for the routine at the packed address and enters it; returns false when the
// call is refused.
template <class State>
ALWAYS_INLINE bool push_frame(State& regs, zword routine, int argument_count, const zword* arguments,
                              int call_type) {
    uint32_t address = unpack_routine(routine);
    const char* refusal = nullptr;
    int locals = 0;
    if (address >= uint32_t(story_size)) {
        refusal = "Call to illegal address";
    } else if ((locals = image_of(regs)[address]) > 15) {
        refusal = "Call to non-routine";
    } else if (regs.sp < uint32_t(4 + std::max(argument_count, locals))) {
        // Room for the four frame words and every local, or the story ends.
        stack_overflow();
    }
    if (refusal) {
        save_registers(regs);
        refuse_call(refusal, call_type);
        load_registers(regs);
        return false;
    }

    zword* stack = machine.stack();
    uint32_t sp = regs.sp;
    uint32_t offset = uint32_t(regs.pc);
    stack[--sp] = zword(offset >> 9);
    stack[--sp] = zword(offset & 0x1FF);
    stack[--sp] = zword(regs.fp - 1);
    stack[--sp] = zword(argument_count | (call_type << 8));
    count_move(regs);
    machine.frame_locals[sp] = zbyte(locals);
    enter_frame(regs, sp);

    // In versions 1-4 the initial values of the locals follow their count; later ones are 0.
    // They lie inside the story or its padding, as the routine starts inside the story.
    const zbyte* initial = image_of(regs) + address + 1;
    bool initial_values = header.version <= 4;
    if (initial_values) {
        for (int i = 0; i < locals; ++i) stack[--sp] = read_word_at(initial + 2 * i);
    } else {
        // As many zero words as a routine can have locals, in two overlapping stores of eight
        // words: those below its own locals are free stack, or the floor under it.
        zword* lowest = stack + sp - 15;
        std::memset(lowest, 0, 8 * sizeof(zword));
        std::memset(lowest + 7, 0, 8 * sizeof(zword));
        sp -= uint32_t(locals);
    }
    // The arguments (at most 7) take the place of the first locals; a constant index each.
    zword* first_local = stack + regs.fp - 1;
    switch (std::min(argument_count, locals)) {
    default: first_local[-6] = arguments[6]; [[fallthrough]];
    case 6: first_local[-5] = arguments[5]; [[fallthrough]];
    case 5: first_local[-4] = arguments[4]; [[fallthrough]];
    case 4: first_local[-3] = arguments[3]; [[fallthrough]];
    case 3: first_local[-2] = arguments[2]; [[fallthrough]];
    case 2: first_local[-1] = arguments[1]; [[fallthrough]];
    case 1: first_local[0] = arguments[0]; [[fallthrough]];
    case 0: break;
    }
    regs.sp = sp;
    regs.pc = address + 1 + (initial_values ? 2 * locals : 0);
    return true;
}

template <class State>
ALWAYS_INLINE void call_routine(State& regs, zword routine, int argument_count, const zword* arguments,
                                int call_type) {
    push_frame(regs, routine, argument_count, arguments, call_type);
}
inline void call_routine(zword routine, int argument_count, const zword* arguments, int call_type) {
    call_routine(machine, routine, argument_count, arguments, call_type);
}

// Pops the four words of the frame at sp: the call type and argument count, fp - 1, and the
// return address's low 9 bits and the rest. A frame cut off by the top of the stack (a damaged
// fp) reads 0 for the words past it, as each pop would.
template <class State>
ALWAYS_INLINE void pop_frame(State& regs, zword (&words)[4]) {
    if (regs.sp <= stack_size - 4) {
        const zword* top = machine.stack() + regs.sp;
        for (int i = 0; i < 4; ++i) words[i] = top[i];
        regs.sp += 4;
    } else {
        for (zword& word : words) word = pop_value(regs);
    }
}

template <class State>
ALWAYS_INLINE void return_from_routine(State& regs, zword value) {
    regs.sp = regs.fp;
    zword frame[4];
    pop_frame(regs, frame);
    int call_type = frame[0] >> 8;
    // A damaged frame cannot move fp outside the stack.
    enter_frame(regs, std::min<uint32_t>(zword(frame[1] + 1), stack_size));
    regs.pc = frame[2] | (uint32_t(frame[3]) << 9);
    // A damaged frame's return address outside the story reads no result byte there; the
    // dispatch loop stops at it.
    if (regs.pc >= uint32_t(story_size)) return;
    if (call_type == call_store) {
        store_result(regs, value);
    } else if (call_type == call_direct) {
        save_registers(regs);
        end_direct_call(value);
        load_registers(regs);
    }
}
inline void return_from_routine(zword value) { return_from_routine(machine, value); }

// The branch bytes after an instruction: bit 7 says on which condition to branch, bit 6 a
// one-byte offset of 0..63, else a signed 14-bit offset; offsets 0 and 1 return false and true.
template <class State>
ALWAYS_INLINE void branch_on(State& regs, bool condition) {
    const zbyte* at = image_of(regs) + regs.pc;
    zbyte first = at[0];
    bool one_byte = first & 0x40;
    regs.pc += one_byte ? 1 : 2;
    if (bool(first & 0x80) != condition) return;
    // The 14-bit offset is sign-extended by a shift up to bit 15 and back; it is as wide as pc,
    // which it then moves with no further widening.
    std::ptrdiff_t offset =
        one_byte ? first & 0x3F : std::ptrdiff_t(int16_t(uint16_t(read_word_at(at) << 2))) >> 2;
    if (size_t(offset) <= 1) {
        return_from_routine(regs, zword(offset));
    } else {
        regs.pc += offset - 2;
        count_move(regs);
    }
}
ALWAYS_INLINE void branch_on(bool condition) { branch_on(machine, condition); }

int16_t direct_call(zword routine);

ALWAYS_INLINE void op_call_vs(Registers& regs) {
    if (regs.operand_count == 0 || regs.operands[0] == 0)
        store_result(regs, 0);
    else
        call_routine(regs, regs.operands[0], regs.operand_count - 1, regs.operands + 1, call_store);
}

ALWAYS_INLINE void op_call_vn(Registers& regs) {
    if (regs.operand_count > 0 && regs.operands[0] != 0)
        call_routine(regs, regs.operands[0], regs.operand_count - 1, regs.operands + 1, call_discard);
}

ALWAYS_INLINE void op_ret(Registers& regs) { return_from_routine(regs, regs.operands[0]); }
ALWAYS_INLINE void op_ret_popped(Registers& regs) { return_from_routine(regs, pop_value(regs)); }
ALWAYS_INLINE void op_rtrue(Registers& regs) { return_from_routine(regs, 1); }
ALWAYS_INLINE void op_rfalse(Registers& regs) { return_from_routine(regs, 0); }

ALWAYS_INLINE void op_jump(Registers& regs) {
    size_t target = regs.pc + int16_t(regs.operands[0]) - 2;
    // An ignored error leaves pc after the jump; a target before the story wraps above it.
    // The test against pc_bound, which the next fetch makes too, comes first.
    count_move(regs);
    if (target < machine.pc_bound || target < size_t(story_size))
        regs.pc = target;
    else
        runtime_error(regs, "Jump to illegal address");
}

ALWAYS_INLINE void op_catch(Registers& regs) { store_result(regs, zword(regs.fp)); }
void op_throw();
void op_check_arg_count();
