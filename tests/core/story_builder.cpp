// story_builder.cpp: small story files for the core tests.
#include "tests/core/story_builder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/interpreter.h"
#include "core/story.h"
#include "core/undo.h"
#include "host/host.h"
#include "tests/core/fake_host.h"

// Takes first by value so that a chain of + can append to its own copy and leave named operands
// unchanged.
Code operator+(Code first, const Code& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A large constant takes two bytes, high byte first; the other types take one. The masks let
// negative values through: large(-5) becomes 0xFF 0xFB.
static void append_operand(Code& code, Operand operand) {
    if (operand.type == 0) {
        code.push_back((operand.value >> 8) & 0xFF);
        code.push_back(operand.value & 0xFF);
    } else {
        code.push_back(operand.value & 0xFF);
    }
}

// Writes the opcode, the type byte or bytes, and then the operands. Types are packed two bits each
// from the top, with 3 for an absent operand: small followed by large gives 01 00 11 11, or 0x4F.
// Operands beyond the fourth are described only for the two opcodes that have a second type byte.
static Code variable_form(int opcode, const std::vector<Operand>& operands) {
    Code code{opcode};
    int type_bytes = opcode == 0xEC || opcode == 0xFA ? 2 : 1;
    for (int t = 0; t < type_bytes; ++t) {
        int types = 0;
        for (int i = 0; i < 4; ++i) {
            size_t index = size_t(4 * t + i);
            types = (types << 2) | (index < operands.size() ? operands[index].type : 3);
        }
        code.push_back(types);
    }
    for (Operand operand : operands) append_operand(code, operand);
    return code;
}

Code op0(int number) { return {0xB0 + number}; }

Code op1(int number, Operand operand) {
    // The operand type goes in bits 4 and 5, so op1(5, small(x)) starts with 0x95.
    Code code{0x80 | (operand.type << 4) | number};
    append_operand(code, operand);
    return code;
}

Code op2(int number, Operand first, Operand second) {
    // Long form has a single type bit for each operand, which tells a small constant from a
    // variable but cannot express a large constant.
    if (first.type == 0 || second.type == 0) return op2v(number, {first, second});
    Code code{(first.type == 2 ? 0x40 : 0) | (second.type == 2 ? 0x20 : 0) | number};
    append_operand(code, first);
    append_operand(code, second);
    return code;
}

Code op2v(int number, const std::vector<Operand>& operands) { return variable_form(0xC0 + number, operands); }

Code opv(int number, const std::vector<Operand>& operands) { return variable_form(0xE0 + number, operands); }

Code opext(int number, const std::vector<Operand>& operands) {
    // The 0 only holds the place of the extended opcode number and keeps variable_form to one type
    // byte. opext(9, {}) comes out as 0xBE 0x09 0xFF.
    Code code = variable_form(0, operands);
    code[0] = number;
    return Code{0xBE} + code;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tellmoor-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name. On failure path
    // stays empty and the destructor removes nothing.
    path = mkdtemp(pattern.data()) ? pattern : std::string();
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

StoryBuilder::StoryBuilder(int v, uint32_t size) : version(v), bytes(size, 0), code_at(code_start) {
    byte(0, version);
    word(2, 1);  // release
    for (int i = 0; i < 6; ++i) byte(18 + i, '0');
    word(12, globals);
    word(10, objects);
    word(14, dynamic_end);
    // In version 6 header word 6 is the packed address of a routine, so code() has to append after
    // that routine's locals count. In the other versions the word is the byte address of the first
    // instruction.
    if (version == 6) {
        byte(code_start, 0);  // main routine: no locals
        code_at = code_start + 1;
        word(6, packed(code_start));
    } else {
        word(6, code_start);
    }
}

// Stores the high byte first and keeps the low 16 bits, so -1000 is stored as 0xFC18. An address
// outside the story throws from at().
void StoryBuilder::word(uint32_t address, int value) {
    bytes.at(address) = zbyte(value >> 8);
    bytes.at(address + 1) = zbyte(value);
}

uint32_t StoryBuilder::code(std::initializer_list<int> code_bytes) {
    return code(std::vector<int>(code_bytes));
}

// Does not move code_at, so the address must be kept clear of what code() appends. It must also be
// a multiple of the version's packing factor, because packed() drops the remainder.
zword StoryBuilder::routine(uint32_t address, int locals, const Code& body) {
    uint32_t at = address;
    byte(at++, locals);
    if (version <= 4)
        for (int i = 0; i < locals; ++i, at += 2) word(at, 0);
    for (int b : body) byte(at++, b);
    return packed(address);
}

uint32_t StoryBuilder::code(const Code& code_bytes) {
    uint32_t start = code_at;
    for (int b : code_bytes) byte(code_at++, b);
    return start;
}

zword StoryBuilder::packed(uint32_t address) const {
    if (version <= 3) return zword(address / 2);
    if (version <= 7) return zword(address / 4);
    return zword(address / 8);
}

std::string StoryBuilder::save(const TempDir& dir, const std::string& name) {
    // The length unit is not the packed address unit in versions 6 and 7: 8 here, 4 there. A size
    // that is no multiple of the unit is rounded down in the header.
    int scale = version <= 3 ? 2 : version <= 5 ? 4 : 8;
    word(26, int(bytes.size() / scale));
    // The sum starts after the 64-byte header, so setting the length and the checksum does not
    // alter it. Bytes patched in the file later leave the stored checksum as it was.
    unsigned sum = 0;
    for (size_t i = 64; i < bytes.size(); ++i) sum += bytes[i];
    word(28, int(sum & 0xFFFF));
    std::string path = dir.file(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

void start_story(const std::string& path, int rows, int columns) {
    if (story_image) free_story();
    // The reset comes before loading because the load writes the screen size into the header.
    // Input for the story has to be typed after start_story.
    fake.reset(rows, columns);
    user_options.story_path = path;
    user_options.story_running = 1;
    reset_globals();
    derive_file_names(path);
    machine.exit_level = 0;
    load_story();
    host_init_screen();
    init_undo();
    restart_story();
}

// The story stays loaded on return, so that tests can look at its globals and memory.
RunEnd continue_story() {
    try {
        interpret();
        return RunEnd::quit;
    } catch (const FatalError&) {
        return RunEnd::fatal;
    } catch (const InputExhausted&) {
        return RunEnd::input_exhausted;
    }
}

RunEnd run_story(const std::string& path) {
    user_options.story_path = path;
    try {
        interpreter_main();
        return RunEnd::quit;
    } catch (const FatalError&) {
        return RunEnd::fatal;
    } catch (const InputExhausted&) {
        // The exception leaves interpreter_main in the middle of the story, so the story is
        // released and marked as not running here.
        free_story();
        user_options.story_running = 0;
        return RunEnd::input_exhausted;
    }
}

RunEnd try_start_story(const std::string& path) {
    try {
        start_story(path);
        // Here quit means only that the load succeeded; no instruction has run.
        return RunEnd::quit;
    } catch (const FatalError&) {
        return RunEnd::fatal;
    }
}

// Writes four words and leaves the machine's registers alone. A return address of 0x1234 is split
// into 0x34 and 9, since 9 * 512 + 0x34 = 0x1234.
void lay_frame(uint32_t fp, uint32_t enclosing, uint32_t return_address, int arguments, int call_type) {
    zword* stack = machine.stack();
    stack[fp] = zword(arguments | call_type << 8);
    stack[fp + 1] = zword(enclosing - 1);
    stack[fp + 2] = zword(return_address & 0x1FF);
    stack[fp + 3] = zword(return_address >> 9);
}
