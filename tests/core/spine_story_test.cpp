// Runs a small story compiled from our own Inform source that checks calls, arithmetic,
// tables, verify, catch and throw and undo, in three versions.
#include <sstream>

#include "tests/core/machine_test.h"

namespace {

std::vector<std::string> screen_lines() {
    std::vector<std::string> lines;
    for (int r = 1; r <= fake.rows; ++r)
        if (!fake.row(r).empty()) lines.push_back(fake.row(r));
    return lines;
}

TEST(SpineStory, RunsAlikeInVersions3To8) {
    std::vector<std::string> common = {"fib 610", "tak 5", "div -3 -1 1", "mul 24464", "sum 6", "table 0 81", "verify 1"};
    for (int version : {3, 5, 8}) {
        fake.reset();
        std::string path = std::string(TELLMOOR_FIXTURES) + "/spine/spine.z" + std::to_string(version);
        ASSERT_EQ(run_story(path), RunEnd::quit) << version;
        std::vector<std::string> expected = common;
        if (version >= 5) {
            expected.push_back("throw 42");
            expected.push_back("undo 1");
        }
        expected.push_back("done");
        EXPECT_EQ(screen_lines(), expected) << "version " << version;
    }
}

}  // namespace

namespace {

TEST(SpineStory, TextAfterTheLastBreakIsShownWhenTheStoryQuits) {
    TempDir dir;
    StoryBuilder story(5);
    // print "ok" without a new line (o = 0x14, k = 0x10, then the pad 5), quit
    story.code({0xB2, 0x80 | (0x14 << 2) | (0x10 >> 3), ((0x10 & 7) << 5) | 5, 0xBA});
    fake.reset();
    ASSERT_EQ(run_story(story.save(dir)), RunEnd::quit);
    EXPECT_NE(fake.output.find("ok"), std::string::npos);
}

}  // namespace
