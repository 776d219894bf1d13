// fuzz_savegame.cpp: arbitrary bytes restored into a running story. A refused file must
// leave the game exactly as it was; a restored one must run on.
//
// Input: a byte that picks the story, a byte that says how many instructions (times 16)
// the story runs before the restore, then the saved game.
//
// With TELLMOOR_FUZZ_MAKE_SEEDS set to a folder, the target writes a seed there for every
// story instead: a game saved after a few hundred instructions.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/machine.h"
#include "core/savegame.h"
#include "fuzz/fuzz_support.h"
#include "tests/core/fake_host.h"

constexpr long after_restore_budget = 5000;
constexpr long seed_budget = 300;

namespace {

struct GameState {
    std::vector<zbyte> memory;
    std::vector<zword> stack;
    uint32_t sp, fp;
};

GameState current_state() {
    return {std::vector<zbyte>(story_image, story_image + header.dynamic_size),
            std::vector<zword>(machine.stack(), machine.stack() + stack_size), machine.sp, machine.fp};
}

// The opcode delivers its result through a byte we place past the story: in versions 1 to 3
// a branch that lands on the next byte either way, later a push of the result.
uint32_t place_result_byte() {
    uint32_t scratch = uint32_t(std::max<int32_t>(story_size, 65536)) + 8;
    story_image[scratch] = header.version <= 3 ? 0xC2 : 0x00;
    return scratch;
}

bool untouched(const GameState& before, const GameState& after) {
    uint32_t sp = before.sp;
    if (header.version > 3 && sp > 0) {
        --sp;
        if (after.stack[sp] != 0) return false;
    }
    return after.sp == sp && after.fp == before.fp && after.memory == before.memory &&
           std::equal(before.stack.begin() + before.sp, before.stack.end(), after.stack.begin() + before.sp);
}

// Runs the restore opcode's game form on a file; false when it ended the story.
bool restore_checked(const std::string& path) {
    GameState before = current_state();
    uint32_t scratch = place_result_byte();
    machine.pc = scratch;
    machine.operand_count = 0;
    fake.file_answers.push_back(path);
    try {
        op_restore();
    } catch (const FatalError&) {
        return false;
    }
    if (machine.pc == scratch + 1 && !untouched(before, current_state())) {
        std::fprintf(stderr, "a refused saved game changed the game\n");
        std::abort();
    }
    return true;
}

void make_seeds(const char* folder) {
    for (size_t i = 0; i < fuzz_stories().size(); ++i) {
        std::string seed = std::string(folder) + "/" + fuzz_stories()[i].name + ".sav";
        if (run_before_restore(fuzz_stories()[i], seed_budget)) {
            fake.file_answers.push_back(seed + ".game");
            machine.operand_count = 0;
            op_save();
        }
        end_story();
        write_game_seed(seed, i, seed_budget, seed + ".game");
        std::remove((seed + ".game").c_str());
    }
    clear_fuzz_folder();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("TELLMOOR_FUZZ_MAKE_SEEDS")) {
        make_seeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    if (run_before_restore(pick_story(data[0]), long(data[1]) * 16)) {
        std::string saved = write_fuzz_file("game.sav", data + 2, size - 2);
        if (restore_checked(saved)) {
            fake.input.clear();
            script_commands();
            continue_with_budget(after_restore_budget);
        }
    }
    end_story();
    clear_fuzz_folder();
    return 0;
}
