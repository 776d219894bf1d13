// fuzz_quetzal.cpp: arbitrary bytes restored as a Quetzal file into a running story. A
// refused file must leave the game exactly as it was; a restored one must run on, and save
// again in both formats.
//
// Input: a byte that picks the story, a byte that says how many instructions (times 16) the
// story runs before the restore, then the file. With TELLMOOR_FUZZ_MAKE_SEEDS set to a
// folder, the target writes a seed there for every story instead: a Quetzal file saved after
// a few hundred instructions.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/machine.h"
#include "core/savegame.h"
#include "fuzz/fuzz_support.h"
#include "tests/core/fake_host.h"

constexpr long after_restore_budget = 3000;
constexpr long seed_budget = 300;

namespace {

struct Snapshot {
    std::vector<zbyte> memory;
    std::vector<zword> live_stack;
    uint32_t sp, fp;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    return {std::vector<zbyte>(story_image, story_image + header.dynamic_size),
            std::vector<zword>(machine.stack() + machine.sp, machine.stack() + stack_size), machine.sp, machine.fp};
}

// Runs save or restore's game form with pc at a result byte past the story: a branch that
// lands on the next byte either way in versions 1 to 3, later a push, which is popped again.
// True when pc went elsewhere: a restore took effect.
bool run_game_opcode(void (*opcode)(), const std::string& path) {
    uint32_t scratch = uint32_t(std::max<int32_t>(story_size, 65536)) + 8;
    story_image[scratch] = header.version <= 3 ? 0xC2 : 0x00;
    machine.pc = scratch;
    machine.operand_count = 0;
    fake.file_answers.push_back(path);
    opcode();
    if (machine.pc != scratch + 1) return true;
    if (header.version > 3) pop_value();
    return false;
}

void restore_and_go_on(const std::string& path) {
    Snapshot before = snapshot();
    try {
        if (!run_game_opcode(op_restore, path)) {
            if (snapshot() == before) return;
            std::fprintf(stderr, "a refused Quetzal file changed the game\n");
            std::abort();
        }
        run_game_opcode(op_save, fuzz_folder() + "/again.qzl");
        run_game_opcode(op_save, fuzz_folder() + "/again.sav");
    } catch (const FatalError&) {
        return;
    }
    fake.input.clear();
    script_commands();
    continue_with_budget(after_restore_budget);
}

void make_seeds(const char* folder) {
    for (size_t i = 0; i < fuzz_stories().size(); ++i) {
        std::string game = fuzz_folder() + "/seed.qzl";
        if (run_before_restore(fuzz_stories()[i], seed_budget)) run_game_opcode(op_save, game);
        end_story();
        write_game_seed(std::string(folder) + "/" + fuzz_stories()[i].name + ".qzl", i, seed_budget, game);
        clear_fuzz_folder();
    }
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
    if (run_before_restore(pick_story(data[0]), long(data[1]) * 16))
        restore_and_go_on(write_fuzz_file("game.qzl", data + 2, size - 2));
    end_story();
    clear_fuzz_folder();
    return 0;
}
