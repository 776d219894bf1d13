// calls.cpp: routine frames on the evaluation stack, calls and returns, the store and branch
// conventions, direct calls from the interpreter into the story, and control-flow opcodes.
#include "core/calls.h"

#include <cstring>

#include "core/decoded.h"
#include "core/interpreter.h"
#include "host/host.h"

bool underflow_reported = false;

void stack_overflow() { host_fatal_error("Stack overflow"); }

// Only the first underflow is reported; later ones return silently while the flag stays set.
void stack_underflow() {
    if (underflow_reported) return;
    underflow_reported = true;
    runtime_error("Stack underflow");
}

void forget_decoded_code() {
    std::memset(machine.frame_locals, 0, sizeof machine.frame_locals);
    forget_decoded_instructions();
}

// Only call_store has a store byte to receive the 0; for call_direct, direct_call returns 0
// itself.
void refuse_call(const char* message, int call_type) {
    runtime_error(message);
    if (call_type == call_store) store_result(0);
}

// Undoes direct_call's setup: restores the interrupted instruction's operands, raises the exit
// level to end the nested interpret(), and leaves the value for direct_call to pop.
void end_direct_call(zword value) {
    const OperandRecord& saved = machine.operand_ring[machine.ring_index];
    std::memcpy(machine.operands, saved.operands, sizeof machine.operands);
    machine.operand_count = saved.operand_count;
    // Adding 2 modulo 3 steps back one record: 0 becomes 2.
    machine.ring_index = (machine.ring_index + 2) % 3;
    set_exit_level(machine.exit_level + 1);
    push_value(value);
}

int16_t direct_call(zword routine) {
    if (routine == 0) return 0;
    machine.ring_index = (machine.ring_index + 1) % 3;
    OperandRecord& saved = machine.operand_ring[machine.ring_index];
    std::memcpy(saved.operands, machine.operands, sizeof saved.operands);
    saved.operand_count = machine.operand_count;
    // Without a frame end_direct_call never runs, so the ring must step back here.
    if (!push_frame(machine, routine, 0, nullptr, call_direct)) {
        machine.ring_index = (machine.ring_index + 2) % 3;
        return 0;
    }
    interpret();
    set_exit_level(machine.exit_level - 1);
    return int16_t(pop_value());
}

void op_throw() {
    // An ignored error skips the throw.
    if (machine.operands[1] >= stack_size) {
        runtime_error("Bad stack frame");
        return;
    }
    // The return sets sp to this fp, dropping the frames pushed after it.
    machine.fp = machine.operands[1];
    return_from_routine(machine.operands[0]);
}

// The frame word's low byte is the argument count: 0x0102 satisfies 1 and 2, not 3. Without a
// frame, only 0 holds.
void op_check_arg_count() {
    if (machine.fp >= stack_size)
        branch_on(machine.operands[0] == 0);
    else
        branch_on((machine.stack()[machine.fp] & 0xFF) >= machine.operands[0]);
}
