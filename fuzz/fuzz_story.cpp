// fuzz_story.cpp: arbitrary bytes as a story file, loaded and run for a budget of
// instructions with scripted commands, saves, restores and hot keys.
#include "fuzz/fuzz_support.h"
#include "tests/core/fake_host.h"

constexpr long story_budget = 5000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_fuzz_file("story.z5", data, size);
    fake.reset();
    script_commands();
    run_with_budget(path, story_budget);
    clear_fuzz_folder();
    return 0;
}
