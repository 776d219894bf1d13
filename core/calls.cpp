// calls.cpp: routine frames on the evaluation stack, calls and returns, the store and branch
// conventions, direct calls from the interpreter into the story, and control-flow opcodes.
#include "core/calls.h"

#include <algorithm>
#include <cstring>

#include "core/interpreter.h"

namespace {

// A call that cannot be made pushes no frame; the instruction completes as if the routine
// had returned 0 at once.
bool refuse_call(const char* message, int call_type) {
    runtime_error(message);
    if (call_type == call_store) store_result(0);
    return false;
}

}  // namespace

// Returns whether the frame was pushed.
static bool push_frame(zword routine, int argument_count, const zword* arguments, int call_type) {
    uint32_t address = unpack_address(routine, header.routines_offset);
    if (address >= uint32_t(story_size)) return refuse_call("Call to illegal address", call_type);
    int locals = story_image[address];
    if (locals > 15) return refuse_call("Call to non-routine", call_type);
    // Room for the four frame words and every local, so that no push of the frame is lost.
    if (machine.sp < uint32_t(4 + std::max(argument_count, locals)))
        return refuse_call("Stack overflow", call_type);

    zword* stack = machine.stack;
    uint32_t sp = machine.sp;
    uint32_t offset = machine.pc;
    stack[--sp] = zword(offset >> 9);
    stack[--sp] = zword(offset & 0x1FF);
    stack[--sp] = zword(machine.fp - 1);
    stack[--sp] = zword(argument_count | (call_type << 8));
    machine.fp = sp;

    // In versions 1-4 the initial values of the locals follow their count; later ones are 0.
    // They lie inside the story or its padding, as the routine starts inside the story.
    const zbyte* initial = story_image + address + 1;
    bool initial_values = header.version <= 4;
    for (int i = 0; i < locals; ++i) {
        zword value = initial_values ? read_word_at(initial + 2 * i) : zword(0);
        stack[--sp] = i < argument_count ? arguments[i] : value;
    }
    machine.sp = sp;
    machine.pc = address + 1 + (initial_values ? 2 * locals : 0);
    return true;
}

void call_routine(zword routine, int argument_count, const zword* arguments, int call_type) {
    push_frame(routine, argument_count, arguments, call_type);
}

void return_from_routine(zword value) {
    machine.sp = machine.fp;
    int call_type = pop_value() >> 8;
    // A damaged frame cannot move fp outside the stack.
    machine.fp = std::min<uint32_t>(zword(pop_value() + 1), stack_size);
    uint32_t low = pop_value();
    uint32_t high = pop_value();
    machine.pc = low | (high << 9);
    // A damaged frame's return address outside the story reads no result byte there; the
    // dispatch loop stops at it.
    if (machine.pc >= uint32_t(story_size)) return;
    if (call_type == call_store) {
        store_result(value);
    } else if (call_type == call_direct) {
        const OperandRecord& saved = machine.operand_ring[machine.ring_index];
        std::memcpy(machine.operands, saved.operands, sizeof machine.operands);
        machine.operand_count = saved.operand_count;
        machine.ring_index = (machine.ring_index + 2) % 3;
        set_exit_level(machine.exit_level + 1);
        push_value(value);
    }
}

int16_t direct_call(zword routine) {
    if (routine == 0) return 0;
    machine.ring_index = (machine.ring_index + 1) % 3;
    OperandRecord& saved = machine.operand_ring[machine.ring_index];
    std::memcpy(saved.operands, machine.operands, sizeof saved.operands);
    saved.operand_count = machine.operand_count;
    if (!push_frame(routine, 0, nullptr, call_direct)) {
        machine.ring_index = (machine.ring_index + 2) % 3;
        return 0;
    }
    interpret();
    set_exit_level(machine.exit_level - 1);
    return int16_t(pop_value());
}

void op_catch() { store_result(zword(machine.fp)); }

void op_throw() {
    // An ignored error skips the throw.
    if (machine.operands[1] >= stack_size) {
        runtime_error("Bad stack frame");
        return;
    }
    machine.fp = machine.operands[1];
    return_from_routine(machine.operands[0]);
}

void op_check_arg_count() {
    if (machine.fp >= stack_size)
        branch_on(machine.operands[0] == 0);
    else
        branch_on((machine.stack[machine.fp] & 0xFF) >= machine.operands[0]);
}
