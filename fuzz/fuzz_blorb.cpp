// fuzz_blorb.cpp: arbitrary bytes as a story file that may be a Blorb container. The reader
// must find a story inside the file or refuse it; a story it finds is loaded and run for a
// budget of instructions with scripted commands, saves and restores.
#include <cstdio>
#include <cstdlib>

#include "core/blorb.h"
#include "fuzz/fuzz_support.h"
#include "tests/core/fake_host.h"

constexpr long blorb_budget = 3000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_fuzz_file("story.zblorb", data, size);
    FILE* file = std::fopen(path.c_str(), "rb");
    StoryLocation location;
    if (!locate_story(file, size, location) && location.offset + location.length > size) {
        std::fprintf(stderr, "a story located outside its file\n");
        std::abort();
    }
    std::fclose(file);
    fake.reset();
    script_commands();
    run_with_budget(path, blorb_budget);
    clear_fuzz_folder();
    return 0;
}
