// decoded.h: instructions decoded once, for the dispatch loop to run again without reading
// their bytes. Each decoded instruction names the label of the loop that runs it, which is
// specialised for the kinds of its operands, and holds its operands, its store variable and
// its branch already read. The instructions of a straight run of code lie one after another,
// so that the next one is found without a look-up, and a branch keeps the instruction it
// leads to once it has been taken.
//
// Only code at or above decode_floor is decoded: no store reaches it there but through
// note_store_at, and a store there forgets every decoded instruction and raises the floor
// past the 16-bit addresses. Loading a story, restart, restore and undo forget them too.
#pragma once

#include <cstdint>

#include "core/machine.h"

// Where an operand's value comes from: a constant, a local (its number), the stack (popped),
// or a global (its byte offset in the global table).
enum OperandKind : zbyte { kind_constant = 0, kind_local = 1, kind_stack = 2, kind_global = 3 };

struct DecodedInstruction {
    const void* label;  // the dispatch loop's label that runs it
    // The instruction that a taken branch or a jump leads to, once found; for a link, the
    // instruction that this run of code runs into.
    DecodedInstruction* target;
    uint32_t pc;         // the address of its opcode byte
    uint32_t target_pc;  // a branch's or jump's target; for a call, the address after its operands
    zword operands[4];   // a constant, a local's number or a global's byte offset, as their kinds say
    zbyte kinds;         // the operands' kinds, two bits each, the first operand's lowest
    zbyte count;         // how many operands it has
    zbyte pops;          // how many of them come from the stack
    zbyte store;         // the variable that receives its result
    zbyte sense;         // a branch is taken when its condition is this (0 or 1)
    zbyte returns;       // a branch that returns: 1 returns false, 2 true; 0 a branch to target_pc
    zbyte call_type;     // for a call: call_store or call_discard
};

// The operations that decoded instructions are run by. Each family is specialised for the
// kinds of its operands: a pair for the first two, each of four kinds (constant, local,
// stack, global, in that order); a variable named by the first operand, a local or a global,
// with the kind of the second; one operand of each kind; a local or a global.
#define DECODED_KIND_PAIRS(M, family, op)                                                     \
    M(family, op, constant, constant) M(family, op, constant, local)                         \
    M(family, op, constant, stack) M(family, op, constant, global)                           \
    M(family, op, local, constant) M(family, op, local, local) M(family, op, local, stack)   \
    M(family, op, local, global) M(family, op, stack, constant) M(family, op, stack, local)  \
    M(family, op, stack, stack) M(family, op, stack, global) M(family, op, global, constant) \
    M(family, op, global, local) M(family, op, global, stack) M(family, op, global, global)
#define DECODED_NAMED_PAIRS(M, family, op)                                                    \
    M(family, op, local, constant) M(family, op, local, local) M(family, op, local, stack)   \
    M(family, op, local, global) M(family, op, global, constant) M(family, op, global, local) \
    M(family, op, global, stack) M(family, op, global, global)
#define DECODED_KINDS(M, family, op) \
    M(family, op, constant) M(family, op, local) M(family, op, stack) M(family, op, global)
#define DECODED_NAMED(M, family, op) M(family, op, local) M(family, op, global)

// PAIR, NAMED_PAIR, ONE and NAMED are given (family, op) and expand to the specialised
// operations; SINGLE is given (op).
#define DECODED_OPERATIONS(PAIR, NAMED_PAIR, ONE, NAMED, SINGLE)                             \
    PAIR(branch, je) PAIR(branch, jl) PAIR(branch, jg) PAIR(branch, test)                    \
    PAIR(result, or) PAIR(result, and) PAIR(result, add) PAIR(result, sub)                   \
    PAIR(result, mul) PAIR(result, div) PAIR(result, mod) PAIR(result, loadw)                \
    PAIR(result, loadb)                                                                      \
    NAMED_PAIR(step_branch, inc_chk) NAMED_PAIR(step_branch, dec_chk) NAMED_PAIR(set, store) \
    ONE(branch_one, jz) ONE(give, ret) ONE(give, push)                                       \
    NAMED(step, inc) NAMED(step, dec) NAMED(take, load)                                      \
    SINGLE(undecoded) SINGLE(bytes) SINGLE(link) SINGLE(leave) SINGLE(jump) SINGLE(rtrue)    \
    SINGLE(rfalse) SINGLE(ret_popped) SINGLE(call) SINGLE(storew) SINGLE(storeb)

#define DECODED_ENUM_PAIR(family, op, a, b) decoded_##op##_##a##_##b,
#define DECODED_ENUM_ONE(family, op, a) decoded_##op##_##a,
#define DECODED_ENUM_PAIRS(family, op) DECODED_KIND_PAIRS(DECODED_ENUM_PAIR, family, op)
#define DECODED_ENUM_NAMED_PAIRS(family, op) DECODED_NAMED_PAIRS(DECODED_ENUM_PAIR, family, op)
#define DECODED_ENUM_KINDS(family, op) DECODED_KINDS(DECODED_ENUM_ONE, family, op)
#define DECODED_ENUM_NAMED(family, op) DECODED_NAMED(DECODED_ENUM_ONE, family, op)
#define DECODED_ENUM_SINGLE(op) decoded_##op,
enum DecodedOperation : int {
    DECODED_OPERATIONS(DECODED_ENUM_PAIRS, DECODED_ENUM_NAMED_PAIRS, DECODED_ENUM_KINDS, DECODED_ENUM_NAMED,
                       DECODED_ENUM_SINGLE)
    decoded_operation_count
};
#undef DECODED_ENUM_SINGLE
#undef DECODED_ENUM_NAMED
#undef DECODED_ENUM_KINDS
#undef DECODED_ENUM_NAMED_PAIRS
#undef DECODED_ENUM_PAIRS
#undef DECODED_ENUM_ONE
#undef DECODED_ENUM_PAIR

// The dispatch loop's labels, in the order of DecodedOperation; set by the loop before it
// decodes anything.
extern const void* const* decoded_labels;

// The decoded instruction at each address, by pages of 256 addresses: null where none is
// decoded yet, and `undecodable` below decode_floor, where code is run from its bytes
// (its operation, bytes, runs the instruction at the loop's pc).
extern DecodedInstruction** const* decoded_pages;
extern DecodedInstruction undecodable;
extern uint32_t decode_floor;

// The instruction at pc, which lies inside the story, decoded now if it was not yet.
DecodedInstruction* decode_at(uint32_t pc);
ALWAYS_INLINE DecodedInstruction* decoded_at(size_t pc) {
    DecodedInstruction* decoded = decoded_pages[pc >> 8][pc & 0xFF];
    return decoded ? decoded : decode_at(uint32_t(pc));
}

// Forgets every decoded instruction, and takes the story's image, size and floor afresh.
void forget_decoded_instructions();
// Whether the pages are laid out for the story's image.
bool decoded_for_this_story();
