// quetzal.cpp: saved games in Quetzal form (FORM IFZS): the header chunk IFhd, dynamic memory
// as CMem (XOR against the story file, zero runs compressed) or UMem, and the stack as Stks.
//
// Stks holds the frames oldest first, each as: return pc (3 bytes), flags (bit 4: the result
// is discarded; bits 0-3: the number of locals), the variable that takes the result, a bit
// per argument supplied, the number of evaluation words, the locals, then those words. The
// return pc lies after the call's store byte; our frames keep the store byte's address. In
// every version but 6 the first frame is a dummy one that holds only the words pushed
// outside any routine; in version 6 it is the main routine's frame, which returns nowhere.
//
// Our frames do not record how many of a frame's words are locals. The writer reads it from
// the call that made the frame, when that call names its routine by a constant or by a local
// of the calling frame (whose locals stay as they were while the call runs); otherwise it
// counts the first fifteen words (or all, when fewer) as locals and the rest as evaluation
// words. Read back, the words lie exactly where they were either way, since locals and
// evaluation words follow one another on the stack in both layouts.
#include "core/quetzal.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>

#include "core/calls.h"
#include "core/savegame.h"

namespace {

using Bytes = std::vector<zbyte>;

constexpr size_t ifhd_length = 13;
constexpr uint32_t most_locals = 15;

void append_number(Bytes& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(zbyte(value >> shift));
}

uint32_t number_at(const zbyte* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
    return value;
}

void append_chunk(Bytes& out, const char* type, const Bytes& contents) {
    out.insert(out.end(), type, type + 4);
    append_number(out, uint32_t(contents.size()), 4);
    out.insert(out.end(), contents.begin(), contents.end());
    if (contents.size() & 1) out.push_back(0);
}

Bytes header_chunk() {
    Bytes ifhd;
    append_number(ifhd, header.release, 2);
    ifhd.insert(ifhd.end(), header.serial, header.serial + 6);
    append_number(ifhd, header.checksum, 2);
    append_number(ifhd, machine.pc, 3);
    return ifhd;
}

// Each byte XORed with the story file's; a run of n zeros is 0 and n - 1 (at most 256 a
// pair), and the zeros at the end are left out.
Bytes compressed_memory(const Bytes& original) {
    Bytes cmem;
    uint32_t zeros = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        zbyte difference = story_image[i] ^ original[i];
        if (difference == 0) {
            ++zeros;
            continue;
        }
        for (; zeros > 0; zeros -= std::min<uint32_t>(zeros, 256)) {
            cmem.push_back(0);
            cmem.push_back(zbyte(std::min<uint32_t>(zeros, 256) - 1));
        }
        cmem.push_back(difference);
    }
    return cmem;
}

enum OperandType { large_operand, small_operand, variable_operand, no_operand };

struct CallInstruction {
    bool stores = false;
    int operand_count = 0;  // the routine's and the arguments
    int routine_type = no_operand;
    zword routine = 0;
    uint32_t end = 0;       // past the operands
};

bool version_has_call(bool variable_form, int number) {
    int version = header.version;
    if (variable_form) return number == 0 || (number == 12 && version >= 4) || ((number == 25 || number == 26) && version >= 5);
    return (number == 25 && version >= 4) || (number == 26 && version >= 5);
}

// The call instruction (of any form this version has) that starts at `at`, or false. Every
// byte it reads lies inside the story or its padding, as `at` lies inside the story.
bool decode_call(uint32_t at, CallInstruction& call) {
    zbyte opcode = story_image[at++];
    int types[8];
    int type_count = 0;
    auto take_types = [&](zbyte types_byte) {
        for (int shift = 6; shift >= 0; shift -= 2) types[type_count++] = (types_byte >> shift) & 3;
    };
    if (opcode >= 0xC0) {  // variable form: VAR, or 2OP with a types byte
        bool var = opcode & 0x20;
        int number = opcode & 0x1F;
        if (!version_has_call(var, number)) return false;
        call.stores = var ? number == 0 || number == 12 : number == 25;
        take_types(story_image[at++]);
        if (var && (number == 12 || number == 26)) take_types(story_image[at++]);
    } else if (opcode >= 0x80) {  // short form: call_1s and call_1n
        int type = (opcode >> 4) & 3, number = opcode & 0x0F;
        if (type == no_operand || !((number == 8 && header.version >= 4) || (number == 15 && header.version >= 5)))
            return false;
        call.stores = number == 8;
        types[type_count++] = type;
    } else {  // long form: call_2s and call_2n
        int number = opcode & 0x1F;
        if (!version_has_call(false, number)) return false;
        call.stores = number == 25;
        types[type_count++] = opcode & 0x40 ? variable_operand : small_operand;
        types[type_count++] = opcode & 0x20 ? variable_operand : small_operand;
    }
    for (int i = 0; i < type_count && types[i] != no_operand; ++i) {
        zword value = types[i] == large_operand ? read_word_at(story_image + at) : story_image[at];
        at += types[i] == large_operand ? 2 : 1;
        if (i == 0) call.routine_type = types[i], call.routine = value;
        call.operand_count++;
    }
    call.end = at;
    return true;
}

// The locals of a routine at a packed address, or -1 when none lies there.
int locals_of_routine(zword packed) {
    uint32_t address = unpack_routine(packed);
    if (packed == 0 || address >= uint32_t(story_size) || story_image[address] > most_locals) return -1;
    return story_image[address];
}

// The locals of the routine that a call names, or -1 when the call does not say: a routine
// taken from the stack is gone, and a global may have changed since.
int locals_of_call(const CallInstruction& call, uint32_t caller_fp) {
    if (call.routine_type != variable_operand) return locals_of_routine(call.routine);
    bool local = call.routine >= 1 && call.routine <= most_locals;
    if (!local || caller_fp == stack_size || caller_fp < call.routine) return -1;
    return locals_of_routine(machine.stack()[caller_fp - call.routine]);
}

constexpr int longest_call = 19;  // call_vs2 with eight large constants

// The locals of the frame at fp, from the calls that end at its return address and agree
// with it (result stored or not, as many arguments); -1 unless they all name routines with
// one number of locals that the frame's words can hold.
int locals_of_frame(uint32_t fp, uint32_t caller_fp, uint32_t words) {
    const zword* stack = machine.stack();
    uint32_t return_address = stack[fp + 2] | uint32_t(stack[fp + 3]) << 9;
    bool stores = (stack[fp] >> 8) == call_store;
    int arguments = stack[fp] & 0xFF;
    int found = -1;
    uint32_t first = return_address > uint32_t(longest_call) ? return_address - longest_call : 0;
    for (uint32_t start = first; start < return_address; ++start) {
        CallInstruction call;
        if (!decode_call(start, call) || call.end != return_address || call.stores != stores ||
            call.operand_count - 1 != arguments)
            continue;
        int locals = locals_of_call(call, caller_fp);
        if (locals < 0 || uint32_t(locals) > words || (found >= 0 && locals != found)) return -1;
        found = locals;
    }
    return found;
}

// One frame of Stks with word_count stack words from index first_word downwards, the oldest
// first, the first `locals` of them as locals (-1: as many as fifteen go).
void append_frame(Bytes& stks, uint32_t return_pc, int flags, int variable, int arguments,
                  uint32_t first_word, uint32_t word_count, int known_locals) {
    uint32_t locals = known_locals >= 0 ? uint32_t(known_locals) : std::min(word_count, most_locals);
    append_number(stks, return_pc, 3);
    stks.push_back(zbyte(flags | locals));
    stks.push_back(zbyte(variable));
    stks.push_back(zbyte((1u << arguments) - 1));
    append_number(stks, word_count - locals, 2);
    for (uint32_t i = 0; i < word_count; ++i) append_number(stks, machine.stack()[first_word - i], 2);
}

// The frames from fp outwards, innermost first; false when they do not climb to the top of
// the stack frame by frame, or when one is of the interpreter's own call.
bool frame_chain(std::vector<uint32_t>& frames) {
    uint32_t lowest = machine.sp;
    for (uint32_t fp = machine.fp; fp != stack_size;) {
        if (fp < lowest || fp + 4 > stack_size || (machine.stack()[fp] >> 8) > call_discard) return false;
        uint32_t enclosing = zword(machine.stack()[fp + 1] + 1);
        if (enclosing < fp + 4 || enclosing > stack_size) return false;
        frames.push_back(fp);
        lowest = fp + 4;
        fp = enclosing;
    }
    return true;
}

bool stacks_chunk(Bytes& stks) {
    std::vector<uint32_t> frames;
    if (!frame_chain(frames)) return false;
    const zword* stack = machine.stack();
    // The words of each frame lie below its four frame words, down to the next frame's.
    auto words_below = [&](size_t i) { return i == 0 ? machine.sp : frames[i - 1] + 4; };
    size_t outermost = frames.size();
    bool version_6 = header.version == 6;
    if (!version_6) {
        append_frame(stks, 0, 0, 0, 0, stack_size - 1, stack_size - words_below(outermost), 0);
    } else if (outermost == 0) {
        return false;
    }
    for (size_t i = outermost; i-- > 0;) {
        uint32_t fp = frames[i];
        uint32_t return_address = stack[fp + 2] | uint32_t(stack[fp + 3]) << 9;
        int arguments = std::min(stack[fp] & 0xFF, 7);
        uint32_t count = fp - words_below(i);
        uint32_t caller_fp = i + 1 < outermost ? frames[i + 1] : stack_size;
        if (version_6 && i + 1 == outermost) {
            int locals = locals_of_routine(header.start_pc);
            append_frame(stks, 0, 0, 0, arguments, fp - 1, count, uint32_t(locals) <= count ? locals : -1);
        } else if (return_address >= uint32_t(story_size)) {
            return false;
        } else {
            int locals = locals_of_frame(fp, caller_fp, count);
            bool discard = (stack[fp] >> 8) == call_discard;
            append_frame(stks, return_address + (discard ? 0 : 1), discard ? 0x10 : 0,
                         discard ? 0 : story_image[return_address], arguments, fp - 1, count, locals);
        }
    }
    return true;
}

// The contents of the chunks that a restore needs, each the first of its kind.
struct QuetzalChunks {
    std::optional<Bytes> ifhd, memory, stacks;
    bool compressed = false;
};

bool read_at(FILE* file, uint64_t position, zbyte* into, size_t count) {
    return position <= uint64_t(LONG_MAX) && std::fseek(file, long(position), SEEK_SET) == 0 &&
           std::fread(into, 1, count, file) == count;
}

uint64_t size_of(FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 ? uint64_t(status.st_size) : 0;
}

// Memory compressed at its worst takes two bytes a byte; the frames take no more room in the
// file than on the stack, and the dummy frame's head eight bytes more. A longer chunk cannot
// be honest, and it is not read.
constexpr uint64_t longest_stacks = 2 * uint64_t(stack_size) + 8;
uint64_t longest_memory(bool compressed) { return compressed ? 2 * uint64_t(header.dynamic_size) + 2 : header.dynamic_size; }

bool is_type(const zbyte* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Reads a chunk that a restore needs, the first of its kind (of the header only the part
// that is used); the others are passed over.
bool take_chunk(FILE* file, uint64_t contents, const zbyte* type, uint64_t length, QuetzalChunks& chunks) {
    std::optional<Bytes>* into = nullptr;
    uint64_t count = length;
    if (is_type(type, "IFhd") && !chunks.ifhd) {
        if (length < ifhd_length) return false;
        into = &chunks.ifhd, count = ifhd_length;
    } else if ((is_type(type, "CMem") || is_type(type, "UMem")) && !chunks.memory) {
        chunks.compressed = type[0] == 'C';
        if (length > longest_memory(chunks.compressed)) return false;
        into = &chunks.memory;
    } else if (is_type(type, "Stks") && !chunks.stacks) {
        if (length > longest_stacks) return false;
        into = &chunks.stacks;
    } else {
        return true;
    }
    into->emplace(size_t(count));
    return read_at(file, contents, (*into)->data(), (*into)->size());
}

// The chunks that a restore needs; false when a chunk runs past the FORM or the FORM past the
// file, or one of them is missing. Every length is checked against the file before anything
// is read, and only the chunks that a restore needs are read.
bool find_chunks(FILE* file, QuetzalChunks& chunks) {
    zbyte head[12];
    if (!read_at(file, 0, head, 12)) return false;
    uint64_t form_end = 8 + uint64_t(number_at(head + 4, 4));
    if (form_end > size_of(file)) return false;
    for (uint64_t at = 12; at + 8 <= form_end;) {
        zbyte chunk_head[8];
        if (!read_at(file, at, chunk_head, 8)) return false;
        uint64_t length = number_at(chunk_head + 4, 4);
        if (at + 8 + length > form_end || !take_chunk(file, at + 8, chunk_head, length, chunks)) return false;
        at += 8 + length + (length & 1);
    }
    return chunks.ifhd && chunks.memory && chunks.stacks;
}

bool same_story(const zbyte* ifhd) {
    return number_at(ifhd, 2) == header.release && std::memcmp(ifhd + 2, header.serial, 6) == 0 &&
           number_at(ifhd + 8, 2) == header.checksum;
}

// Dynamic memory from CMem (bytes past its end are the story file's) or UMem (all of it).
bool decode_memory(const QuetzalChunks& chunks, const Bytes& original, Bytes& memory) {
    if (!chunks.compressed) {
        memory = *chunks.memory;
        return memory.size() == original.size();
    }
    memory = original;
    const Bytes& cmem = *chunks.memory;
    size_t address = 0;
    for (size_t i = 0; i < cmem.size(); ++i) {
        if (cmem[i] != 0) {
            if (address >= memory.size()) return false;
            memory[address++] ^= cmem[i];
        } else {
            if (++i == cmem.size()) return false;
            address += cmem[i] + 1u;
            if (address > memory.size()) return false;
        }
    }
    return true;
}

// The frames of Stks laid onto a stack of our own, from its top down: stack holds the words
// from index sp to the top. False when they do not fit the stack or do not fit the story.
bool decode_stacks(const QuetzalChunks& chunks, std::vector<zword>& stack, uint32_t& sp, uint32_t& fp) {
    stack.assign(stack_size, 0);
    sp = stack_size;
    fp = stack_size;
    auto push = [&](zword value) {
        if (sp == 0) return false;
        stack[--sp] = value;
        return true;
    };
    const zbyte* at = chunks.stacks->data();
    const zbyte* end = at + chunks.stacks->size();
    for (bool first = true; at != end; first = false) {
        if (end - at < 8) return false;
        uint32_t return_pc = number_at(at, 3);
        int flags = at[3], variable = at[4], supplied = at[5];
        uint32_t locals = flags & 0x0F, words = number_at(at + 6, 2);
        at += 8;
        if (size_t(end - at) < 2 * size_t(locals + words) || (flags & 0xE0) ||
            !std::has_single_bit(unsigned(supplied) + 1))
            return false;
        bool dummy = first && header.version != 6;
        if (dummy) {
            if (locals != 0 || supplied != 0) return false;
        } else {
            bool discard = flags & 0x10;
            uint32_t return_address = return_pc;
            if (first) {
                return_address = uint32_t(story_size);  // version 6's main routine
            } else if (!discard) {
                if (return_pc == 0 || return_pc > uint32_t(story_size) || story_image[return_pc - 1] != variable)
                    return false;
                return_address = return_pc - 1;
            }
            int arguments = std::bit_width(unsigned(supplied));
            if (!push(zword(return_address >> 9)) || !push(zword(return_address & 0x1FF)) || !push(zword(fp - 1)) ||
                !push(zword(arguments | (discard ? call_discard : call_store) << 8)))
                return false;
            fp = sp;
        }
        for (uint32_t i = 0; i < locals + words; ++i, at += 2)
            if (!push(zword(number_at(at, 2)))) return false;
    }
    return true;
}

}  // namespace

bool is_quetzal(const Bytes& file) {
    return file.size() >= 12 && std::memcmp(file.data(), "FORM", 4) == 0 &&
           std::memcmp(file.data() + 8, "IFZS", 4) == 0;
}

bool wants_quetzal(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".qzl";
}

bool encode_quetzal(const Bytes& original, Bytes& out) {
    Bytes stks;
    if (!stacks_chunk(stks)) return false;
    Bytes chunks;
    append_chunk(chunks, "IFhd", header_chunk());
    append_chunk(chunks, "CMem", compressed_memory(original));
    append_chunk(chunks, "Stks", stks);
    out.assign({'F', 'O', 'R', 'M'});
    append_number(out, uint32_t(4 + chunks.size()), 4);
    out.insert(out.end(), {'I', 'F', 'Z', 'S'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return true;
}

bool read_quetzal(FILE* file, const Bytes& original, Bytes& own) {
    QuetzalChunks chunks;
    Bytes memory;
    std::vector<zword> stack;
    uint32_t sp, fp;
    if (!find_chunks(file, chunks) || !same_story(chunks.ifhd->data()) || !decode_memory(chunks, original, memory) ||
        !decode_stacks(chunks, stack, sp, fp))
        return false;
    own.clear();
    append_number(own, header.release, 2);
    append_number(own, header.checksum, 2);
    append_number(own, number_at(chunks.ifhd->data() + 10, 3), 3);
    append_number(own, sp, 2);
    append_number(own, fp, 2);
    for (uint32_t i = sp; i < stack_size; ++i) append_number(own, stack[i], 2);
    encode_memory(memory.data(), original, own);
    return true;
}
