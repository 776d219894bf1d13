// story_builder.h: builds small story files byte by byte for the core tests, and runs them
// on the fake host.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/machine.h"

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
    uint32_t code(const std::vector<int>& code_bytes);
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
