// machine_test.h: a fixture that runs small hand-assembled stories on the fake host.
#pragma once

#include <gtest/gtest.h>

#include "core/machine.h"
#include "core/undo.h"
#include "host/host.h"
#include "tests/core/fake_host.h"
#include "tests/core/story_builder.h"

class MachineTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override { user_options.ignore_errors = 1; }
    void TearDown() override {
        if (story_image) free_story();
        user_options.ignore_errors = 1;
        user_options.story_running = 0;
    }

    // Loads the story and runs it until it quits, fails or waits for input that is not there.
    RunEnd run(StoryBuilder& story) {
        start_story(story.save(dir));
        return continue_story();
    }
    static zword global(int g) { return get_word(zword(StoryBuilder::globals + 2 * (g - 16))); }
    static std::string last_fatal() { return fake.fatal_messages.empty() ? "" : fake.fatal_messages.back(); }
};

// Operand and result variable numbers used by the tests.
constexpr int sp_var = 0;
constexpr int g0 = 16;
constexpr int g1 = 17;
constexpr int g2 = 18;
constexpr int g3 = 19;
inline const Code quit = op0(10);
