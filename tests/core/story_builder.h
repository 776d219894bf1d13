// story_builder.h: builds small story files byte by byte for the core tests, and runs them
// on the fake host.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/machine.h"

// Operands for the small assembler below: type 0 large constant, 1 small constant, 2 variable.
struct Operand {
    int type;
    int value;
};
inline Operand large(int value) { return {0, value}; }
inline Operand small(int value) { return {1, value}; }
inline Operand var(int number) { return {2, number}; }

using Code = std::vector<int>;
Code operator+(Code first, const Code& second);
// Instructions by form and opcode number; store and branch bytes are appended with +.
Code op0(int number);
Code op1(int number, Operand operand);
Code op2(int number, Operand first, Operand second);   // long form when both fit it
Code op2v(int number, const std::vector<Operand>& operands);  // 2OP in variable form
Code opv(int number, const std::vector<Operand>& operands);
Code opext(int number, const std::vector<Operand>& operands);

// A folder that exists for the life of the object and is removed with everything in it.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Layout: header, globals at 0x100, object table at 0x300, dynamic memory up to 0x800,
// code from 0x1000 (in version 6 a main routine without locals stands there).
struct StoryBuilder {
    static constexpr uint32_t globals = 0x100;
    static constexpr uint32_t objects = 0x300;
    static constexpr uint32_t dynamic_end = 0x800;
    static constexpr uint32_t code_start = 0x1000;

    int version;
    std::vector<zbyte> bytes;
    uint32_t code_at;  // where code() appends next

    explicit StoryBuilder(int version, uint32_t size = 0x4000);
    void byte(uint32_t address, int value) { bytes.at(address) = zbyte(value); }
    void word(uint32_t address, int value);
    // Appends code bytes at code_at and returns the address where they start.
    uint32_t code(std::initializer_list<int> code_bytes);
    uint32_t code(const Code& code_bytes);
    // Places a routine (locals count, initial values in versions 1-4, then code) at an
    // address and returns its packed address.
    zword routine(uint32_t address, int locals, const Code& body);
    // Packed address of a routine or string at a byte address.
    zword packed(uint32_t address) const;
    // Writes the file (with its length and checksum set in the header) and returns its path.
    std::string save(const TempDir& dir, const std::string& name = "story.z5");
};

// Loads a story on the fake host and brings it to its first instruction, as the
// interpreter's main routine does, without running it.
void start_story(const std::string& path, int rows = 25, int columns = 80);

enum class RunEnd { quit, fatal, input_exhausted };
// Runs the interpreter's main routine on a story; fake host input must be set up after
// fake.reset (it is not reset here).
RunEnd run_story(const std::string& path);
// Continues the dispatch loop of a story started with start_story.
RunEnd continue_story();
// Loads a story as start_story does; fatal when the load ends with a fatal error.
RunEnd try_start_story(const std::string& path);

// Lays a frame on the stack as a call leaves it at fp: argument count and call type, the link
// to the enclosing frame, and the return address in its low 9 bits and the rest.
void lay_frame(uint32_t fp, uint32_t enclosing, uint32_t return_address, int arguments, int call_type = 0);
