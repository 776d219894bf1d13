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

// Where an operand's value comes from: a constant, a local (its number negated), the stack
// (popped), or a global (its byte offset in the global table).
enum OperandKind : zbyte { kind_constant = 0, kind_local = 1, kind_stack = 2, kind_global = 3 };

struct DecodedInstruction {
    const void* label;  // the dispatch loop's label that runs it
    // The instruction that a taken branch or a jump leads to, once found; for a link, the
    // instruction that this run of code runs into.
    // For a call to a constant routine, the routine's first instruction, once found.
    DecodedInstruction* target;
    uint32_t pc;         // the address of its opcode byte
    uint32_t target_pc;  // a branch's or jump's target; for a call, the address after its operands
    zword operands[4];   // as their kinds say (see OperandKind)
    zword store;         // the variable that receives its result, as an operand of store_kind
    zbyte kinds;         // the operands' kinds, two bits each, the first operand's lowest
    zbyte count;         // how many operands it has
    zbyte pops;          // how many of them come from the stack
    zbyte store_kind;    // a local, the stack or a global; kind_constant where nothing is stored
    zbyte returns;       // a branch that returns: 1 returns false, 2 true; 0 a branch to target_pc
};

// The operations that decoded instructions are run by. Each is specialised for the kinds of
// up to three of its operands, `none` where it has fewer: OP(BY, THIRD, family, op) gives
// the kinds of the first two (BY), and for each of those the kinds of the third (THIRD),
// which for an instruction that stores is the kind of its store variable, and for one that
// branches the condition on which it branches. Kinds go in the order of OperandKind.
#define DECODED_OPERATIONS(OP, SINGLE)                                                           \
    OP(PAIR, BRANCHES, branch, je) OP(PAIR, BRANCHES, branch, jl)                           \
    OP(PAIR, BRANCHES, branch, jg) OP(PAIR, BRANCHES, branch, test)                         \
    OP(PAIR, STORES, result, or) OP(PAIR, STORES, result, and) OP(PAIR, STORES, result, add)    \
    OP(PAIR, STORES, result, sub) OP(PAIR, STORES, result, mul) OP(PAIR, STORES, result, div)   \
    OP(PAIR, STORES, result, mod) OP(PAIR, STORES, result, loadw)                               \
    OP(PAIR, STORES, result, loadb) OP(PAIR, ALL, put, storew) OP(PAIR, ALL, put, storeb)       \
    OP(NAMED, BRANCHES, step_branch, inc_chk) OP(NAMED, BRANCHES, step_branch, dec_chk)     \
    OP(NAMED, NONE, set, store) OP(ONE, BRANCHES, branch_one, jz) OP(ONE, NONE, give, ret)    \
    OP(ONE, NONE, give, push) OP(NAMED_ONE, NONE, step, inc) OP(NAMED_ONE, NONE, step, dec)     \
    OP(NAMED_ONE, STORES, take, load) OP(ONE, NONE, call_constant, call_constant_1)             \
    OP(PAIR, NONE, call_constant, call_constant_2) OP(PAIR, ALL, call_constant, call_constant_3) \
    SINGLE(call_constant_0) SINGLE(undecoded) SINGLE(bytes) SINGLE(link) SINGLE(leave)          \
    SINGLE(jump) SINGLE(rtrue) SINGLE(rfalse) SINGLE(ret_popped)  \
    SINGLE(call_1) SINGLE(call_2) SINGLE(call_3) SINGLE(call_4)

// The kinds of the third operand, for the first two (a, b).
#define DECODED_THIRD_NONE(M, family, op, a, b) M(family, op, a, b, none)
#define DECODED_THIRD_STORES(M, family, op, a, b) \
    M(family, op, a, b, local) M(family, op, a, b, stack) M(family, op, a, b, global)
// A branch is taken when its condition is false, or when it is true.
#define DECODED_THIRD_BRANCHES(M, family, op, a, b) M(family, op, a, b, if_false) M(family, op, a, b, if_true)
#define DECODED_THIRD_ALL(M, family, op, a, b) \
    M(family, op, a, b, constant) M(family, op, a, b, local) M(family, op, a, b, stack) M(family, op, a, b, global)
// The kinds of the first two: each of four; a variable that the first names (a local or a
// global) and the second of each kind; one of each kind; a named variable alone.
#define DECODED_BY_PAIR(THIRD, M, family, op)                                                 \
    THIRD(M, family, op, constant, constant) THIRD(M, family, op, constant, local)           \
    THIRD(M, family, op, constant, stack) THIRD(M, family, op, constant, global)             \
    THIRD(M, family, op, local, constant) THIRD(M, family, op, local, local)                 \
    THIRD(M, family, op, local, stack) THIRD(M, family, op, local, global)                   \
    THIRD(M, family, op, stack, constant) THIRD(M, family, op, stack, local)                 \
    THIRD(M, family, op, stack, stack) THIRD(M, family, op, stack, global)                   \
    THIRD(M, family, op, global, constant) THIRD(M, family, op, global, local)               \
    THIRD(M, family, op, global, stack) THIRD(M, family, op, global, global)
#define DECODED_BY_NAMED(THIRD, M, family, op)                                                \
    THIRD(M, family, op, local, constant) THIRD(M, family, op, local, local)                 \
    THIRD(M, family, op, local, stack) THIRD(M, family, op, local, global)                   \
    THIRD(M, family, op, global, constant) THIRD(M, family, op, global, local)               \
    THIRD(M, family, op, global, stack) THIRD(M, family, op, global, global)
#define DECODED_BY_ONE(THIRD, M, family, op)                                                  \
    THIRD(M, family, op, constant, none) THIRD(M, family, op, local, none)                   \
    THIRD(M, family, op, stack, none) THIRD(M, family, op, global, none)
#define DECODED_BY_NAMED_ONE(THIRD, M, family, op) \
    THIRD(M, family, op, local, none) THIRD(M, family, op, global, none)
// Expands M(family, op, a, b, c) for each specialisation of the operation.
#define DECODED_SPECIALISATIONS(M, by, third, family, op) DECODED_BY_##by(DECODED_THIRD_##third, M, family, op)

#define DECODED_ENUM_NAME(family, op, a, b, c) decoded_##op##_##a##_##b##_##c,
#define DECODED_ENUM_OP(by, third, family, op) DECODED_SPECIALISATIONS(DECODED_ENUM_NAME, by, third, family, op)
#define DECODED_ENUM_SINGLE(op) decoded_##op,
enum DecodedOperation : int { DECODED_OPERATIONS(DECODED_ENUM_OP, DECODED_ENUM_SINGLE) decoded_operation_count };
#undef DECODED_ENUM_SINGLE
#undef DECODED_ENUM_OP
#undef DECODED_ENUM_NAME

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
