// fuzz_recording.cpp: arbitrary bytes played back as the input of a real story; once the
// playback ends, input goes on from the scripted keyboard.
//
// Input: a byte that picks the story, then the recording.
#include "core/streams.h"
#include "fuzz/fuzz_support.h"
#include "tests/core/fake_host.h"

constexpr long playback_budget = 5000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const FuzzStory& chosen = pick_story(data[0]);
    std::string story = write_fuzz_file(chosen.name, chosen.bytes.data(), chosen.bytes.size());
    std::string recording = write_fuzz_file("input.rec", data + 1, size - 1);
    if (start_with_budget(story)) {
        fake.file_answers.push_back(recording);
        fake.press('n');  // no MORE prompts
        fake.type_line("look");
        fake.type_line("inventory");
        try {
            replay_open();
            continue_with_budget(playback_budget);
        } catch (const InputExhausted&) {
        } catch (const FatalError&) {
        }
        end_story();
    }
    clear_fuzz_folder();
    return 0;
}
