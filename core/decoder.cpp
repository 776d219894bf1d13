// decoder.cpp: decoding instructions once, the pages that hold them by address, and their
// invalidation when their bytes change.
#include "core/decoder.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

DecodedPage empty_page{};
// Entries are never moved: a page and the dispatch loop hold their addresses.
std::deque<DecodedInstruction> decoded_entries;
std::vector<std::unique_ptr<DecodedPage>> allocated_pages;

// The longest decoded instruction: an opcode, two type bytes and eight large constants.
constexpr uint32_t longest_decoded = 1 + 2 + 8 * 2;

DecodedInstruction*& entry_slot(uint32_t address) {
    DecodedPage*& page = decoded_pages[address >> decoded_page_bits];
    if (page == &empty_page) {
        allocated_pages.push_back(std::make_unique<DecodedPage>());
        page = allocated_pages.back().get();
    }
    return (*page)[address & (decoded_page_size - 1)];
}

struct Decoding {
    DecodedInstruction& entry;
    const zbyte* code;  // the next byte to read

    void add(OperandKind kind, zword value) {
        entry.kinds[entry.operand_count] = kind;
        entry.values[entry.operand_count] = value;
        ++entry.operand_count;
    }
    void add_variable(zbyte variable) {
        if (variable == 0)
            add(operand_stack, 0);
        else if (variable < 16)
            add(operand_local, variable);
        else
            add(operand_global, zword(2 * (variable - 16)));
    }
    void add_small() { add(operand_constant, *code++); }
    void add_large() {
        add(operand_constant, read_word_at(code));
        code += 2;
    }
    // The operands that a byte of types (0 large constant, 1 small constant, 2 variable,
    // 3 omitted) gives from the left, up to the first omitted one.
    void add_typed(zbyte types) {
        for (int shift = 6; shift >= 0; shift -= 2) {
            int type = types >> shift & 3;
            if (type == 3) break;
            if (type == 0)
                add_large();
            else if (type == 1)
                add_small();
            else
                add_variable(*code++);
        }
    }
};

// Whether a byte of operand types gives exactly two operands.
bool two_operands(zbyte types) { return (types & 0x0F) == 0x0F && (types & 0xC0) != 0xC0 && (types & 0x30) != 0x30; }

DecodedHandler two_operand_handler(const DecodedInstruction& entry, int slot) {
    return DecodedHandler(decoded_op2_two + 32 * (4 * entry.kinds[0] + entry.kinds[1]) + slot);
}

void decode_into(DecodedInstruction& entry, uint32_t address) {
    const zbyte* start = story_image + address;
    entry.operand_count = 0;
    Decoding decoding{entry, start + 1};
    zbyte opcode = start[0];
    if (opcode < 0x80) {  // long form: two small constants or variables
        for (int bit : {0x40, 0x20}) {
            if (opcode & bit)
                decoding.add_variable(*decoding.code++);
            else
                decoding.add_small();
        }
        entry.handler = two_operand_handler(entry, opcode & 0x1F);
    } else if (opcode < 0xB0) {  // short form, one operand
        int type = opcode >> 4 & 3;
        if (type == 0)
            decoding.add_large();
        else if (type == 1)
            decoding.add_small();
        else
            decoding.add_variable(*decoding.code++);
        entry.handler = DecodedHandler(decoded_op1 + 16 * entry.kinds[0] + (opcode & 0x0F));
    } else if (opcode < 0xC0) {  // short form, no operand
        int slot = opcode & 0x0F;
        entry.handler = slot == 14 ? decoded_from_bytes : DecodedHandler(decoded_op0 + slot);
    } else if (opcode < 0xE0) {  // variable form of a two-operand opcode
        zbyte types = *decoding.code++;
        int slot = opcode & 0x1F;
        decoding.add_typed(types);
        entry.handler =
            two_operands(types) ? two_operand_handler(entry, slot) : DecodedHandler(decoded_op2 + slot);
    } else {  // variable form; call_vs2 and call_vn2 have a second byte of types
        int slot = opcode & 0x1F;
        entry.handler = DecodedHandler(decoded_var + slot);
        zbyte types = *decoding.code++;
        if (slot == 12 || slot == 26) {
            zbyte more_types = *decoding.code++;
            decoding.add_typed(types);
            decoding.add_typed(more_types);
        } else {
            decoding.add_typed(types);
        }
    }
    entry.length = zbyte(decoding.code - start);
    entry.operand_end = address + entry.length;
}

}  // namespace

DecodedPage* decoded_pages[decoded_page_count] = {};
// Before any story: every page empty.
[[maybe_unused]] static const bool pages_empty_at_start = (forget_decoded_instructions(), true);

DecodedInstruction* decode_instruction(uint32_t address) {
    DecodedInstruction*& slot = entry_slot(address);
    if (!slot) slot = &decoded_entries.emplace_back();
    decode_into(*slot, address);
    return slot;
}

void forget_decoded_at(uint32_t address) {
    uint32_t first = address >= longest_decoded ? address - longest_decoded + 1 : 0;
    for (uint32_t start = std::max<uint32_t>(first, header.dynamic_size); start <= address; ++start) {
        if (start >= uint32_t(story_size)) break;
        DecodedInstruction* entry = decoded_at(start);
        if (entry && start + entry->length > address) entry->handler = decoded_redecode;
    }
}

void forget_decoded_instructions() {
    std::fill(std::begin(decoded_pages), std::end(decoded_pages), &empty_page);
    allocated_pages.clear();
    decoded_entries.clear();
}

DecodedFootprint decoded_footprint() {
    return {decoded_entries.size(),
            decoded_entries.size() * sizeof(DecodedInstruction) + allocated_pages.size() * sizeof(DecodedPage)};
}
