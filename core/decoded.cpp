// decoded.cpp: decoding runs of instructions once, the table of pages that finds them by
// address, and forgetting them.
#include "core/decoded.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/calls.h"

const void* const* decoded_labels = nullptr;
DecodedInstruction** const* decoded_pages = nullptr;
DecodedInstruction undecodable{};
uint32_t decode_floor = 0;
uint32_t store_guard = 0;

namespace {

constexpr int page_size = 256;
// A run of code is decoded up to this many instructions at a time.
constexpr int longest_run = 255;
constexpr size_t chunk_size = 4096;

// Pages that no instruction has been decoded in yet share one of these two.
DecodedInstruction* unfilled_page[page_size] = {};
DecodedInstruction* undecodable_page[page_size];

struct DecodedCode {
    std::vector<DecodedInstruction**> pages;
    std::vector<std::unique_ptr<DecodedInstruction*[]>> own_pages;
    // The instructions, in chunks that never move; a run lies inside one chunk.
    std::vector<std::unique_ptr<DecodedInstruction[]>> chunks;
    size_t used = chunk_size;  // in the last chunk
    const zbyte* image = nullptr;
};
DecodedCode code;

DecodedInstruction*& page_slot(uint32_t pc) {
    DecodedInstruction**& page = code.pages[pc / page_size];
    if (page == unfilled_page) {
        code.own_pages.push_back(std::make_unique<DecodedInstruction*[]>(page_size));
        page = code.own_pages.back().get();
    }
    return page[pc % page_size];
}

// Room for a run of the longest length and the link after it.
DecodedInstruction* room_for_run() {
    if (code.used + longest_run + 1 > chunk_size) {
        // Not cleared: each instruction is written whole when it is decoded.
        code.chunks.emplace_back(new DecodedInstruction[chunk_size]);
        code.used = 0;
    }
    return code.chunks.back().get() + code.used;
}

struct Operand {
    OperandKind kind;
    zword value;
};
Operand local(int n) { return {kind_local, zword(-n)}; }

// The operand of type 0 (large constant), 1 (small constant) or 2 (variable) at `at`.
Operand operand_at(int type, const zbyte*& at) {
    if (type == 0) {
        zword value = read_word_at(at);
        at += 2;
        return {kind_constant, value};
    }
    zbyte byte = *at++;
    if (type == 1) return {kind_constant, byte};
    if (byte == 0) return {kind_stack, 0};
    if (byte < 16) return local(byte);
    return {kind_global, zword(2 * (byte - 16))};
}

enum Form { long_form, one_operand, no_operand, two_operand_variable, variable_form };

// An instruction's opcode and operands as read from its bytes; `at` is after the operands.
struct ReadInstruction {
    Form form;
    int number;
    Operand operands[4];
    int count = 0;
    const zbyte* at;
};

// False for an instruction that the dispatch loop runs from its bytes alone: one with a
// second byte of operand types, or an extended one.
bool read_instruction(const zbyte* bytes, ReadInstruction& read) {
    zbyte opcode = bytes[0];
    const zbyte* at = bytes + 1;
    if (opcode < 0x80) {
        read.form = long_form;
        read.number = opcode & 0x1F;
        read.operands[0] = operand_at(opcode & 0x40 ? 2 : 1, at);
        read.operands[1] = operand_at(opcode & 0x20 ? 2 : 1, at);
        read.count = 2;
    } else if (opcode < 0xB0) {
        read.form = one_operand;
        read.number = opcode & 0x0F;
        read.operands[0] = operand_at((opcode >> 4) & 3, at);
        read.count = 1;
    } else if (opcode < 0xC0) {
        read.form = no_operand;
        read.number = opcode & 0x0F;
    } else {
        read.form = opcode < 0xE0 ? two_operand_variable : variable_form;
        read.number = opcode & 0x1F;
        if (read.form == variable_form && (read.number == 12 || read.number == 26)) return false;
        zbyte types = *at++;
        for (int shift = 6; shift >= 0; shift -= 2) {
            int type = (types >> shift) & 3;
            if (type == 3) break;
            read.operands[read.count++] = operand_at(type, at);
        }
    }
    read.at = at;
    return true;
}

// A variable named by a constant operand (a local or a global, not the stack).
bool names_variable(const Operand& operand) {
    return operand.kind == kind_constant && operand.value >= 1 && operand.value <= 255;
}
Operand named(const Operand& operand) {
    if (operand.value < 16) return local(operand.value);
    return {kind_global, zword(2 * (operand.value - 16))};
}

// What decoding gives: the operation, or decoded_undecoded, and whether the run of code goes
// on after the instruction.
struct Decoding {
    int operation = decoded_undecoded;
    bool runs_on = true;
};

class Decoder {
public:
    Decoder(DecodedInstruction& decoded, ReadInstruction& read) : decoded_(decoded), read_(read) {}

    Decoding decode() {
        switch (read_.form) {
        case long_form:
        case two_operand_variable: return two_operands();
        case one_operand: return one();
        case no_operand: return none();
        case variable_form: return variable();
        }
        return {};
    }

private:
    DecodedInstruction& decoded_;
    ReadInstruction& read_;
    int sense_ = 0;  // a branch is taken when its condition is this

    void take_operands(int count) {
        decoded_.count = zbyte(count);
        for (int i = 0; i < count; ++i) {
            decoded_.operands[i] = read_.operands[i].value;
            decoded_.kinds = zbyte(decoded_.kinds | read_.operands[i].kind << (2 * i));
            if (read_.operands[i].kind == kind_stack) ++decoded_.pops;
        }
    }
    int kind(int i) const { return read_.operands[i].kind; }
    // The store variable's kind counts from the local (0) for the operation's index.
    int take_store() {
        Operand store = operand_at(2, read_.at);
        decoded_.store = store.value;
        decoded_.store_kind = store.kind;
        return store.kind - kind_local;
    }
    // False where the branch leads outside the story, which the loop reports from the bytes.
    bool take_branch() {
        const zbyte* at = read_.at;
        bool one_byte = at[0] & 0x40;
        sense_ = at[0] >> 7;
        std::ptrdiff_t offset = one_byte ? at[0] & 0x3F : std::ptrdiff_t(int16_t(uint16_t(read_word_at(at) << 2))) >> 2;
        read_.at += one_byte ? 1 : 2;
        if (size_t(offset) <= 1) {
            decoded_.returns = zbyte(offset + 1);
            return true;
        }
        return leads_to(std::ptrdiff_t(read_.at - story_image) + offset - 2);
    }
    bool leads_to(std::ptrdiff_t target) {
        if (target < 0 || target >= story_size) return false;
        decoded_.target_pc = uint32_t(target);
        return true;
    }

    // je, jl, jg, test.
    Decoding branching_pair(int first) {
        take_operands(2);
        if (!take_branch()) return {};
        return {first + 2 * (4 * kind(0) + kind(1)) + sense_};
    }
    Decoding storing_pair(int first) {
        take_operands(2);
        return {first + 3 * (4 * kind(0) + kind(1)) + take_store()};
    }
    // inc_chk, dec_chk, store: the first operand names a local or a global.
    Decoding named_pair(int first, bool branches) {
        if (!names_variable(read_.operands[0])) return {};
        read_.operands[0] = named(read_.operands[0]);
        take_operands(2);
        int index = 4 * (kind(0) == kind_global) + kind(1);
        if (!branches) return {first + index};
        if (!take_branch()) return {};
        return {first + 2 * index + sense_};
    }
    Decoding named_one(int first, bool stores) {
        if (!names_variable(read_.operands[0])) return {};
        read_.operands[0] = named(read_.operands[0]);
        take_operands(1);
        int index = kind(0) == kind_global;
        return {stores ? first + 3 * index + take_store() : first + index};
    }
    // A routine given as a constant that is not 0, with up to three arguments, has labels
    // of its own.
    Decoding call(int call_type) {
        int count = read_.count;
        if (count == 0) return {};
        take_operands(count);
        decoded_.target_pc = uint32_t(read_.at - story_image);
        if (call_type == call_store) take_store();
        if (kind(0) != kind_constant || decoded_.operands[0] == 0) return {decoded_call_1 + count - 1};
        if (count == 1) return {decoded_call_constant_0};
        if (count == 2) return {decoded_call_constant_1_constant_none_none + kind(1)};
        if (count == 3) return {decoded_call_constant_2_constant_constant_none + 4 * kind(1) + kind(2)};
        return {decoded_call_constant_3_constant_constant_constant + 16 * kind(1) + 4 * kind(2) + kind(3)};
    }
    Decoding returns(int operation) { return {operation, false}; }
    Decoding two_operands() {
        int n = read_.number;
        if (n == 25 || n == 26) return call(n == 25 ? call_store : call_discard);
        if (read_.count != 2) return {};
        switch (n) {
        case 1: return branching_pair(decoded_je_constant_constant_if_false);
        case 2: return branching_pair(decoded_jl_constant_constant_if_false);
        case 3: return branching_pair(decoded_jg_constant_constant_if_false);
        case 4: return named_pair(decoded_dec_chk_local_constant_if_false, true);
        case 5: return named_pair(decoded_inc_chk_local_constant_if_false, true);
        case 7: return branching_pair(decoded_test_constant_constant_if_false);
        case 8: return storing_pair(decoded_or_constant_constant_local);
        case 9: return storing_pair(decoded_and_constant_constant_local);
        case 13: return named_pair(decoded_store_local_constant_none, false);
        case 15: return storing_pair(decoded_loadw_constant_constant_local);
        case 16: return storing_pair(decoded_loadb_constant_constant_local);
        case 20: return storing_pair(decoded_add_constant_constant_local);
        case 21: return storing_pair(decoded_sub_constant_constant_local);
        case 22: return storing_pair(decoded_mul_constant_constant_local);
        case 23: return storing_pair(decoded_div_constant_constant_local);
        case 24: return storing_pair(decoded_mod_constant_constant_local);
        default: return {};
        }
    }

    Decoding one() {
        switch (read_.number) {
        case 0:
            take_operands(1);
            if (!take_branch()) return {};
            return {decoded_jz_constant_none_if_false + 2 * kind(0) + sense_};
        case 5: return named_one(decoded_inc_local_none_none, false);
        case 6: return named_one(decoded_dec_local_none_none, false);
        case 8: return call(call_store);
        case 11: take_operands(1); return returns(decoded_ret_constant_none_none + kind(0));
        case 12: return jump();
        case 14: return named_one(decoded_load_local_none_local, true);
        case 15: return header.version >= 5 ? call(call_discard) : Decoding{};
        default: return {};
        }
    }
    Decoding jump() {
        if (kind(0) != kind_constant) return {};
        take_operands(1);
        if (!leads_to(std::ptrdiff_t(read_.at - story_image) + int16_t(decoded_.operands[0]) - 2)) return {};
        return returns(decoded_jump);
    }

    Decoding none() {
        switch (read_.number) {
        case 0: return returns(decoded_rtrue);
        case 1: return returns(decoded_rfalse);
        case 8: decoded_.pops = 1; return returns(decoded_ret_popped);
        default: return {};
        }
    }

    Decoding variable() {
        switch (read_.number) {
        case 0: return call(call_store);
        case 25: return call(call_discard);
        case 1:
        case 2:
            if (read_.count != 3) return {};
            take_operands(3);
            return {(read_.number == 1 ? decoded_storew_constant_constant_constant : decoded_storeb_constant_constant_constant) +
                    16 * kind(0) + 4 * kind(1) + kind(2)};
        case 8:
            if (read_.count != 1) return {};
            take_operands(1);
            return {decoded_push_constant_none_none + kind(0)};
        default: return {};
        }
    }
};

// Decodes the instruction at pc into `decoded`; returns the address after it, or 0 where
// the run of code ends with it.
uint32_t decode_instruction(uint32_t pc, DecodedInstruction& decoded) {
    decoded = DecodedInstruction{};
    decoded.pc = pc;
    ReadInstruction read;
    Decoding decoding;
    if (read_instruction(story_image + pc, read)) decoding = Decoder(decoded, read).decode();
    decoded.label = decoded_labels[decoding.operation];
    if (decoding.operation == decoded_undecoded || !decoding.runs_on) return 0;
    return uint32_t(read.at - story_image);
}

// The end of a run that does not end with a return or a jump.
DecodedInstruction run_end(int operation, DecodedInstruction* target, uint32_t pc) {
    DecodedInstruction end{};
    end.label = decoded_labels[operation];
    end.target = target;
    end.pc = pc;
    return end;
}

}  // namespace

DecodedInstruction* decode_at(uint32_t pc) {
    DecodedInstruction* first = room_for_run();
    DecodedInstruction* next = first;
    for (int count = 0;; ++count) {
        if (pc >= uint32_t(story_size) || count == longest_run) {
            *next = run_end(decoded_leave, nullptr, pc);
            break;
        }
        DecodedInstruction*& slot = page_slot(pc);
        if (slot) {
            *next = run_end(decoded_link, slot, pc);
            break;
        }
        slot = next;
        pc = decode_instruction(pc, *next);
        if (pc == 0) break;
        ++next;
    }
    code.used += size_t(next - first) + 1;
    return first;
}

namespace {

// Pages wholly below the floor share the undecodable page; the one that the floor cuts gets
// a page of its own.
void lay_out_pages(uint32_t floor) {
    code = DecodedCode{};
    code.image = story_image;
    decode_floor = floor;
    store_guard = std::min(uint32_t(story_size), floor);
    if (!story_image) {
        decoded_pages = nullptr;
        return;
    }
    std::fill(std::begin(undecodable_page), std::end(undecodable_page), &undecodable);
    size_t count = size_t(story_size) / page_size + 1;
    code.pages.assign(count, unfilled_page);
    for (size_t page = 0; page < count; ++page) {
        uint32_t start = uint32_t(page * page_size);
        if (start + page_size <= floor) {
            code.pages[page] = undecodable_page;
        } else {
            for (uint32_t pc = start; pc < floor; ++pc) page_slot(pc) = &undecodable;
        }
    }
    decoded_pages = code.pages.data();
}

}  // namespace

void forget_decoded_instructions() {
    // No store reaches code at or above dynamic memory but through note_store_at; the header
    // lies below it in any story that may be run.
    lay_out_pages(std::max<uint32_t>(header.dynamic_size, 64));
}

bool decoded_for_this_story() { return decoded_pages && code.image == story_image; }

void note_store_past_guard(uint32_t address) {
    if (address >= uint32_t(story_size)) {
        story_tail_written = true;
        dispatch_labels = checking_labels;
    }
    // Code that a store has reached is run from its bytes from then on, as is all code in
    // reach of a store.
    if (address >= decode_floor && decode_floor <= 0xFFFF) lay_out_pages(0x10001);
}
