// output_fixture_tests.cpp: our own fixture stories (tests/fixtures/output) through the batch
// front end: text after an erase of the whole screen, windows that show only what lies inside
// them, and a dialog's prompt after the text printed before it.
#include "tests/acceptance/batch_run.h"

namespace {

const std::filesystem::path fixtures = std::filesystem::path(TELLMOOR_FIXTURES) / "output";

struct FixtureCase {
    const char* name;
    const char* story;
    const char* input;
    std::vector<std::string> options;
    const char* output;  // the whole of it
};

const FixtureCase fixture_cases[] = {
    // The lines printed after the screen is erased and split again, under the anchor that the
    // erase left, all reach the output.
    {"erased", "erased.z5", "\n\n", {},
     "Press a key.\nThe first line of the credits,\nthe second line,\nand the third.\n\n"},
    // What a version 6 window of no rows is given is drawn nowhere.
    {"zero", "zero.z6", "\n", {}, "Another frantic day.\n\n"},
    // The entries of a menu that a version 5 upper window draws below its foot are shown.
    {"menu", "menu.z5", "\n\n", {}, "  First choice\n  Second choice\n\nChosen.\n\n"},
    // A split of more rows than the screen has leaves the lower window one line, where each
    // line of text is shown whole and wraps.
    {"tall", "tall.z6", "\n", {"--width", "20"},
     "Welcome to the tall\nstory, where lines\nare long\nShort line\nWHAT SHALL I DO?\n"},
};

void PrintTo(const FixtureCase& fixture, std::ostream* out) { *out << fixture.name; }

class Fixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(Fixture, PrintsItsText) {
    const FixtureCase& fixture = GetParam();
    const BatchRun run = play_batch(fixtures / fixture.story, fixture.input, fixture.options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, fixture.output);
}

INSTANTIATE_TEST_SUITE_P(Output, Fixture, testing::ValuesIn(fixture_cases),
                         [](const testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

// The prompt of the transcript's file dialog comes after the text printed before it, and on
// the same line as the text of the line it interrupts.
TEST(DialogPrompt, ComesAfterTheTextPrintedBeforeIt) {
    const BatchRun run = play_batch(fixtures / "prompt.z5", "\n");
    EXPECT_EQ(run.exit_status, 0) << run.err;
    size_t dialog = run.out.find("Save file [");
    ASSERT_NE(dialog, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(0, dialog), "before transcript\non the same line: ");
    EXPECT_EQ(run.out.substr(run.out.find("]: ", dialog)), "]: \nafter\n");
}

}  // namespace
