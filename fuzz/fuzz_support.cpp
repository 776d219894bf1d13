// fuzz_support.cpp: the folder, the stories and the budgeted runs of the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/interpreter.h"
#include "core/machine.h"
#include "core/undo.h"
#include "host/host.h"
#include "tests/core/fake_host.h"

namespace fs = std::filesystem;

// The folder is also the working directory, where files named without a folder (an
// auxiliary file's name from the story, say) land.
static std::string make_fuzz_folder() {
    // Being static, the directory object lives until the process ends, so the returned path and
    // the working directory stay valid for every later run.
    static TempDir folder;
    std::error_code ignored;
    fs::current_path(folder.path, ignored);
    return folder.path;
}

const std::string& fuzz_folder() {
    // The first call also changes the working directory; later calls only hand back the stored
    // path.
    static const std::string path = make_fuzz_folder();
    return path;
}

// An existing file of that name is replaced, and size 0 gives an empty file. The path comes back
// even when the file could not be opened, so a caller learns of that only when it uses the path.
std::string write_fuzz_file(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = fuzz_folder() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

void clear_fuzz_folder() {
    std::error_code ignored;
    // Only the entries go; the folder itself stays for the next run. If it can't be listed, the
    // iterator starts at its end and nothing is removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzz_folder(), ignored))
        fs::remove_all(entry.path(), ignored);
}

static std::vector<FuzzStory> read_stories() {
    std::vector<FuzzStory> stories;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(TELLMOOR_FUZZ_STORIES, ignored)) {
        std::ifstream in(entry.path(), std::ios::binary);
        stories.push_back({entry.path().filename().string(),
                           std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
    }
    // Directory order is unspecified. Sorting by name keeps a story's index the same from run to
    // run, which the story byte in saved inputs and seeds depends on.
    std::sort(stories.begin(), stories.end(),
              [](const FuzzStory& a, const FuzzStory& b) { return a.name < b.name; });
    // Stopping here also keeps pick_story from taking a remainder by zero.
    if (stories.empty()) {
        std::fprintf(stderr, "no stories in %s\n", TELLMOOR_FUZZ_STORIES);
        std::abort();
    }
    return stories;
}

const std::vector<FuzzStory>& fuzz_stories() {
    static const std::vector<FuzzStory> stories = read_stories();
    return stories;
}

// The remainder makes any byte valid: with 3 stories, 7 picks index 1.
const FuzzStory& pick_story(uint8_t choice) { return fuzz_stories()[choice % fuzz_stories().size()]; }

void script_commands() {
    for (const char* line : {"look", "inventory", "take all", "north", "save", "x me", "restore",
                             "undo", "script", "unscript", "verify", "restart"})
        fake.type_line(line);
    fake.press(' ');
    fake.press(0);                 // a timeout
    fake.type_line("wait", 1003);  // the hot keys: undo,
    fake.type_line("", 1002);      // random seed,
    fake.type_line("42");
    fake.type_line("", 1006);      // the object-watching trace,
    for (int answer : {'y', 'n', 'y', 'y'}) fake.press(answer);
    fake.type_line("", 1000);      // recording on,
    fake.type_line("south");
    fake.type_line("", 1000);      // and off,
    fake.type_line("", 1001);      // play it back,
    fake.press('y');
    fake.type_line("", 1007);      // help,
    fake.type_line("east", 0);     // a line ended by a timeout
    fake.type_line("", 1004);      // new game,
    fake.press('y');
    fake.type_line("look");
    fake.type_line("", 1005);      // and exit.
    fake.press('y');
}

RunEnd run_with_budget(const std::string& path, long budget) {
    instruction_budget = budget;
    return run_story(path);
}

bool start_with_budget(const std::string& path) {
    try {
        start_story(path);
        return true;
    } catch (const FatalError&) {
        return false;
    }
}

RunEnd continue_with_budget(long budget) {
    instruction_budget = budget;
    // A run that stopped at its budget left this at 4; cleared, it lets stopped_at_budget judge
    // the new run alone.
    machine.exit_level = 0;
    return continue_story();
}

// The dispatch loop leaves exit_level at 4 only at the top level; a budget that runs out
// inside a direct call leaves less.
bool stopped_at_budget() { return instruction_budget < 0 && machine.exit_level == 4; }

// The null check allows a call after a failed load. With story_running cleared, host_end_story
// won't free the story a second time.
void end_story() {
    if (story_image) free_story();
    user_options.story_running = 0;
    user_options.screen_ready = 0;
}

bool run_before_restore(const FuzzStory& chosen, long budget) {
    std::string story = write_fuzz_file(chosen.name, chosen.bytes.data(), chosen.bytes.size());
    if (!start_with_budget(story)) return false;
    fake.type_line("look");
    fake.type_line("inventory");
    // Quit alone doesn't show that the story can go on, so the budget must also have run out
    // between instructions. On false, the caller still has to call end_story.
    return continue_with_budget(budget) == RunEnd::quit && stopped_at_budget();
}

void write_game_seed(const std::string& seed_path, size_t story_index, long budget, const std::string& game_path) {
    std::ifstream game(game_path, std::ios::binary);
    // The division rounds down: a budget of 300 is stored as 18, which the target turns back into
    // 288 instructions.
    std::vector<char> bytes{char(story_index), char(budget / 16)};
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(game), std::istreambuf_iterator<char>());
    if (bytes.size() > 2) std::ofstream(seed_path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}
