// demo_story_tests.cpp: our own demo story, Lantern, played through the batch front end in
// both of its compiled versions.
#include <sstream>

#include "tests/acceptance/batch_run.h"

namespace {

const std::filesystem::path stories = TELLMOOR_STORIES;

class DemoStory : public testing::TestWithParam<const char*> {
protected:
    BatchRun play(const std::string& input) { return play_batch(stories / GetParam(), input); }
};

TEST_P(DemoStory, WalkthroughWinsWithTheFullScore) {
    const BatchRun run = play(read_file(stories / "lantern.walkthrough"));
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(shows(run.out, "*** You have won ***")) << last_lines(run.out);
    EXPECT_TRUE(shows(run.out, "You have scored 50 out of a possible 50, in 19 turns.")) << last_lines(run.out);
}

TEST_P(DemoStory, OutputLinesAreTrimmedPlainText) {
    const BatchRun run = play(read_file(stories / "lantern.walkthrough"));
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(!line.empty() && line.back() == ' ') << "trailing blank: " << line;
        for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "code " << int(c) << " in: " << line;
    }
}

TEST_P(DemoStory, ParserAnswersWhatItCannotDo) {
    const BatchRun run = play("xyzzy\ntake\ntake the moon\nopen trapdoor\ndown\nlook under\n"
                              "e\nlight lantern\nquit\n");
    EXPECT_EQ(run.exit_status, 0) << run.err;
    for (const char* answer : {"I don't know the word \"xyzzy\".", "You need to say what.",
                               "I don't know the word \"moon\".", "It is locked.",
                               "The trapdoor is closed.", "Shed", "You have nothing to light it with.",
                               "You have scored 0 out of a possible 50, in 5 turns."})
        EXPECT_TRUE(shows(run.out, answer)) << answer << " missing in:\n" << last_lines(run.out);
}

TEST_P(DemoStory, CellarIsDarkWithoutTheLantern) {
    const BatchRun run = play("n\nmove pot\ntake key\ns\nunlock trapdoor\nopen trapdoor\nd\n"
                              "look\nn\nu\nscore\n");
    EXPECT_TRUE(shows(run.out, "It is pitch dark, and you can't see a thing.")) << last_lines(run.out);
    EXPECT_TRUE(shows(run.out, "You grope about in the dark but find no way but up.")) << last_lines(run.out);
    EXPECT_TRUE(shows(run.out, "You have scored 10 out of a possible 50")) << last_lines(run.out);
}

// Version 3 draws its status line from the first three globals, version 5 draws its own in
// the upper window; either way --status shows the room, the score and the moves.
TEST_P(DemoStory, StatusLineShowsRoomScoreAndMoves) {
    const BatchRun run = play_batch(stories / GetParam(), "east\n", {"--status"});
    bool seen = false;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        seen = seen || (line.starts_with(" Shed ") && shows(line, "Score: 0") && shows(line, "Moves: 1"));
    EXPECT_TRUE(seen) << last_lines(run.out);
}

// A command wider than the line: its echo goes on on the next line, and the reply starts
// below the whole of it (with the cursor left on the echo's first line, the reply would
// overwrite its tail).
TEST_P(DemoStory, ACommandWiderThanTheLineIsEchoedWholeAboveTheReply) {
    const std::string word(90, 'q');
    const BatchRun run = play(word + "\nquit\n");
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(shows(run.out, ">" + word.substr(0, 79) + "\n" + word.substr(79) + "\nI don't know the word"))
        << last_lines(run.out);
}

INSTANTIATE_TEST_SUITE_P(Lantern, DemoStory, testing::Values("lantern.z3", "lantern.z5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(std::string("lantern.").size());
                         });

}  // namespace
