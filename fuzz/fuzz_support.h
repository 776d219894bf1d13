// fuzz_support.h: what the fuzz targets share: a private folder for the files a run writes,
// the stories they run, and runs on the fake host with a budget of instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/story_builder.h"

// The folder of this process; every file a run writes lies in it.
const std::string& fuzz_folder();
// Writes bytes to a file of the folder and returns its path.
std::string write_fuzz_file(const std::string& name, const uint8_t* data, size_t size);
// Removes every file a run left in the folder, so that no run sees another's files.
void clear_fuzz_folder();

// The stories copied into the build tree for the fuzz targets, by name.
struct FuzzStory {
    std::string name;
    std::vector<uint8_t> bytes;
};
const std::vector<FuzzStory>& fuzz_stories();
const FuzzStory& pick_story(uint8_t choice);

// A few commands, a save, a restore, an undo and some hot keys, for the story to read.
void script_commands();

// Runs the interpreter's main routine on a story file for at most budget instructions.
RunEnd run_with_budget(const std::string& path, long budget);
// Loads a story and brings it to its first instruction; false when it does not load.
bool start_with_budget(const std::string& path);
// Runs a started story for at most budget instructions. After RunEnd::quit,
// stopped_at_budget tells whether the budget ran out, between two instructions, so that
// the story can go on.
RunEnd continue_with_budget(long budget);
bool stopped_at_budget();
// Releases a started story, whatever stopped it.
void end_story();

// Brings a story of the fuzz stories to the point where a restore is tried: started, a look
// and an inventory typed, run for budget instructions; false when it did not get there.
bool run_before_restore(const FuzzStory& chosen, long budget);
// A saved-game target's seed: the story's index, the budget before the restore (in units of
// 16) and the saved game's bytes. Nothing is written when the game file is missing or empty.
void write_game_seed(const std::string& seed_path, size_t story_index, long budget, const std::string& game_path);
