// interpreter.h: the interpreter thread's main routine, the dispatch loop and its tables.
#pragma once

#include <string>

#include "core/machine.h"

// A handler runs on the registers of the dispatch loop. Most handlers work on the machine's
// registers instead, and are listed in the tables through on_machine.
using OpcodeHandler = void (*)(Registers& regs);

// Copies the operands that the instruction has to `machine`; a constant index each.
ALWAYS_INLINE void give_operands(Registers& regs) {
    machine.operand_count = regs.operand_count;
    switch (regs.operand_count) {
    default: machine.operands[7] = regs.operands[7]; [[fallthrough]];
    case 7: machine.operands[6] = regs.operands[6]; [[fallthrough]];
    case 6: machine.operands[5] = regs.operands[5]; [[fallthrough]];
    case 5: machine.operands[4] = regs.operands[4]; [[fallthrough]];
    case 4: machine.operands[3] = regs.operands[3]; [[fallthrough]];
    case 3: machine.operands[2] = regs.operands[2]; [[fallthrough]];
    case 2: machine.operands[1] = regs.operands[1]; [[fallthrough]];
    case 1: machine.operands[0] = regs.operands[0]; [[fallthrough]];
    case 0: break;
    }
}

// Extended opcodes all work on the machine's registers.
using MachineHandler = void (*)();

template <MachineHandler handler>
ALWAYS_INLINE void on_machine(Registers& regs) {
    save_registers(regs);
    give_operands(regs);
    handler();
    load_registers(regs);
}

extern const OpcodeHandler op0_handlers[16];
extern const OpcodeHandler op1_handlers[16];
extern const OpcodeHandler op2_handlers[32];
extern const OpcodeHandler var_handlers[32];
extern const MachineHandler ext_handlers[29];

// Default file names, derived from the story's path at start-up.
extern std::string transcript_name;
extern std::string record_name;
extern std::string save_name;
extern std::string aux_name;

#ifdef TELLMOOR_INSTRUCTION_BUDGET
extern long instruction_budget;
#endif

int interpreter_main();
void reset_globals();
void interpret();
void runtime_error(const char* message);
// The same from code that may hold the loop's registers.
template <class State>
inline void runtime_error(State& regs, const char* message) {
    save_registers(regs);
    runtime_error(message);
    load_registers(regs);
}
void derive_file_names(const std::string& story_path);
void select_version_slots(int version);


void op_quit();
void op_nop();
void op_piracy();
void op_extended();
void illegal_opcode();
void op_check_unicode();
void op_make_menu();
