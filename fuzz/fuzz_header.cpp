// fuzz_header.cpp: real stories with some bytes of the header and of dynamic memory
// changed, run for a budget of instructions with a few commands.
//
// Input: a byte whose low six bits pick the story, bit 6 turns on the expansion of
// abbreviations in commands and bit 7 makes runtime errors stop the story; then up to
// max_changes triples (address high, address low, value). An address with its top bit set
// names a header byte (its low six bits), any other one a byte of dynamic memory.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/user_options.h"
#include "tests/core/fake_host.h"

constexpr long header_budget = 5000;
constexpr size_t max_changes = 16;

static void apply_changes(std::vector<uint8_t>& story, const uint8_t* data, size_t size) {
    size_t dynamic_size = std::max<size_t>(64, size_t(story[14] << 8 | story[15]));
    dynamic_size = std::min(dynamic_size, story.size());
    for (size_t i = 0; i + 3 <= size && i / 3 < max_changes; i += 3) {
        unsigned address = unsigned(data[i] << 8 | data[i + 1]);
        size_t at = address & 0x8000 ? address & 63 : address % dynamic_size;
        story[at] = data[i + 2];
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const FuzzStory& chosen = pick_story(data[0] & 63);
    user_options.expand_abbreviations = data[0] >> 6 & 1;
    user_options.ignore_errors = !(data[0] >> 7);
    std::vector<uint8_t> story = chosen.bytes;
    apply_changes(story, data + 1, size - 1);
    std::string path = write_fuzz_file(chosen.name, story.data(), story.size());
    fake.reset();
    script_commands();
    run_with_budget(path, header_budget);
    clear_fuzz_folder();
    return 0;
}
