// decoder.h: instructions decoded once. The dispatch loop runs an instruction of static or
// high memory from its decoded form, which says which handler runs it and where each operand
// comes from; the rest of its bytes (store and branch bytes, inline text) the handler reads.
#pragma once

#include <array>
#include <cstdint>

#include "core/machine.h"

enum OperandKind : zbyte { operand_local, operand_constant, operand_global, operand_stack };

// The handlers of decoded instructions, as numbered for the dispatch loop: each opcode table's
// slots in turn. One-operand opcodes, and two-operand ones with exactly two operands, have a
// handler for each kind of operand (each pair of kinds), so that none tests the kind.
enum DecodedHandler : uint16_t {
    decoded_redecode = 0,  // the bytes changed since the instruction was decoded
    decoded_from_bytes = 1,  // decoded afresh each time (an extended opcode)
    decoded_op0 = 2,
    decoded_op1 = decoded_op0 + 16,          // + 16 * kind + slot
    decoded_op2_two = decoded_op1 + 4 * 16,  // + 32 * (4 * first kind + second kind) + slot
    decoded_op2 = decoded_op2_two + 16 * 32,
    decoded_var = decoded_op2 + 32,
    decoded_handler_count = decoded_var + 32,
};

struct DecodedInstruction {
    DecodedHandler handler;
    zbyte operand_count;
    zbyte length;            // of the opcode and its operands
    uint32_t operand_end;    // where the handler starts reading
    OperandKind kinds[8];
    // A constant, a local's number or a global's offset in the global table.
    zword values[8];
};

// The decoded instructions of a page of code, by address; null where none starts.
constexpr int decoded_page_bits = 12;
constexpr uint32_t decoded_page_size = 1u << decoded_page_bits;
using DecodedPage = std::array<DecodedInstruction*, decoded_page_size>;
constexpr uint32_t decoded_page_count = (uint32_t(1) << 19) >> decoded_page_bits;  // 512 KiB
// Pages with no decoded instruction point to one shared empty page.
extern DecodedPage* decoded_pages[decoded_page_count];

// The instruction decoded at address (below story_size), or null.
ALWAYS_INLINE DecodedInstruction* decoded_at(size_t address) {
    return (*decoded_pages[address >> decoded_page_bits])[address & (decoded_page_size - 1)];
}

// Decodes the instruction at address, at or above the dynamic memory's end and below
// story_size, into a new entry or the one that held it before.
DecodedInstruction* decode_instruction(uint32_t address);

// A byte at address is about to change: the instructions that cover it are decoded again.
void forget_decoded_at(uint32_t address);
ALWAYS_INLINE void before_code_store(uint32_t address) {
    if (address >= header.dynamic_size) forget_decoded_at(address);
}

// Drops every decoded instruction (a story loaded or its memory replaced).
void forget_decoded_instructions();

// The number of instructions decoded and the bytes they and their pages take.
struct DecodedFootprint {
    size_t instructions;
    size_t bytes;
};
DecodedFootprint decoded_footprint();
