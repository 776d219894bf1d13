// suite_tests.cpp: the test suites of the shared corpus played through the batch front end,
// each judged by the verdict its authors print.
#include <sstream>

#include "tests/acceptance/batch_run.h"

namespace fs = std::filesystem;

namespace {

struct SuiteCase {
    const char* name;
    const char* story;  // relative to the corpus
    const char* input;
    std::vector<std::string> options;
    std::vector<const char*> passes;    // all must appear
    std::vector<const char*> failures;  // none may appear
};

const SuiteCase suite_cases[] = {
    {"czech_v3", "tests/czech/czech.z3", "", {},
     {"Performed 368 tests.", "Passed: 349, Failed: 0, Print tests: 19", "Didn't crash: hooray!", "Last test: quit!"},
     {"ERROR"}},
    {"czech_v4", "tests/czech/czech.z4", "", {},
     {"Performed 386 tests.", "Passed: 367, Failed: 0, Print tests: 19", "Didn't crash: hooray!", "Last test: quit!"},
     {"ERROR"}},
    {"czech_v5", "tests/czech/czech.z5", "", {},
     {"Performed 425 tests.", "Passed: 406, Failed: 0, Print tests: 19", "Didn't crash: hooray!", "Last test: quit!"},
     {"ERROR"}},
    {"czech_v8", "tests/czech/czech.z8", "", {},
     {"Performed 425 tests.", "Passed: 406, Failed: 0, Print tests: 19", "Didn't crash: hooray!", "Last test: quit!"},
     {"ERROR"}},
    {"praxix", "tests/praxix/praxix.z5", "all\n", {}, {"All tests passed."}, {"tests failed overall"}},
    {"ziptest_v3", "tests/ziptest/ziptest-r40-s840613.z3", "\nTHE AA BBBB\n", {},
     {"seems to win", "End of test."}, {"is a loser.", "Loses!", "TURN bit is on??"}},
    {"zil_test", "tests/minimal/zil_test.z3", "", {}, {"A TEST FILE", "TESTING LAB"}, {}},
    // bytes 0x20 and 0x21 (lines, then columns), then words 0x22 and 0x24 (width, then height)
    {"simple_test_v5", "tests/minimal/simple_test.z5", "", {"--width", "80", "--height", "24"},
     {"cells 24 by 80", "units 80 by 24"}, {}},
    {"simple_test_v6", "tests/minimal/simple_test.z6", "", {"--width", "80", "--height", "24"},
     {"cells 24 by 80", "units 80 by 24"}, {}},
    {"simple_test_v7", "tests/minimal/simple_test.z7", "", {"--width", "80", "--height", "24"},
     {"cells 24 by 80", "units 80 by 24"}, {}},
    // the story's Unicode table and print_unicode, then its input part, which escape ends
    {"unicode", "tests/unicode/unicode.z5", "[27]\n", {},
     {"trademark symbols \u20ac \u00a9 \u2122", "0100 : \u0100\u0101\u0102", "Now, testing input (ESC to quit)..."}, {}},
    {"evalstream", "tests/dannii/evalstream.z5", "\n", {}, {"Stopping, interpreter is only version 0.2."}, {}},
    {"op_parchment", "tests/dannii/op-parchment.z5", "\n", {}, {"Stopping, interpreter is only version 0.2."}, {}},
};

void PrintTo(const SuiteCase& suite, std::ostream* out) { *out << suite.name; }

class Suite : public CorpusTestWithParam<SuiteCase> {};

TEST_P(Suite, ShowsItsPassVerdict) {
    const SuiteCase& suite = GetParam();
    const BatchRun run = play_batch(corpus_dir() / suite.story, suite.input, suite.options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    for (const char* pass : suite.passes) EXPECT_TRUE(shows(run.out, pass)) << pass << " missing in:\n" << last_lines(run.out);
    for (const char* failure : suite.failures)
        EXPECT_FALSE(shows(run.out, failure)) << failure << " shown in:\n" << last_lines(run.out);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Suite, testing::ValuesIn(suite_cases),
                         [](const testing::TestParamInfo<SuiteCase>& info) { return std::string(info.param.name); });

// The lines of a czech run from its banner on, without the "Header (No tests)" block (whose
// interpreter number, flags and screen size are the interpreter's own) and trailing blanks.
std::vector<std::string> czech_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool started = false, in_header = false;
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(" \r") + 1);
        started = started || line.starts_with("CZECH:");
        if (line == "Header (No tests)") in_header = true;
        if (in_header && line.empty()) in_header = false;
        if (started && !in_header) lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

class CzechTranscript : public CorpusTestWithParam<int> {};

TEST_P(CzechTranscript, EqualsTheExpectedOutput) {
    const fs::path folder = corpus_dir() / "tests/czech";
    const std::string version = std::to_string(GetParam());
    const BatchRun run = play_batch(folder / ("czech.z" + version), "");
    EXPECT_EQ(czech_lines(run.out), czech_lines(read_file(folder / ("czech.out" + version))));
}

INSTANTIATE_TEST_SUITE_P(Corpus, CzechTranscript, testing::Values(3, 4, 5, 8));


using SuiteRun = CorpusTest;

const fs::path crashme = corpus_dir() / "tests/crashme/crashme.z5";

// crashme runs random self-modifying code, drawn anew for each seed: most seeds end by quit
// or a reported error, some loop for ever, which only the time limit ends. None may crash.
TEST_F(SuiteRun, CrashmeNeverCrashes) {
    const std::string empty_lines(2000, '\n');  // it reads keys now and then
    for (int seed = 1; seed <= 20; ++seed) {
        const BatchRun run = play_batch(crashme, empty_lines, {"--seed", std::to_string(seed)}, 2);
        EXPECT_FALSE(run.crashed) << "seed " << seed << "\n" << last_lines(run.out) << run.err;
        if (!run.timed_out) {
            EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 1) << "seed " << seed;
        }
    }
}

// Under seed 2 crashme jumps to itself for ever after reading some input; the stop signal
// must still end the program (through the alarm that follows it), without a kill.
TEST_F(SuiteRun, StopSignalEndsCrashmeLoopingAfterInput) {
    const BatchRun run = play_batch(crashme, std::string(2000, '\n'), {"--seed", "2"}, 2);
    EXPECT_TRUE(run.timed_out);
    EXPECT_FALSE(run.ignored_stop) << "the program had to be killed";
}

// StrictZ calls object opcodes on object 0; whether runtime errors are ignored (the default)
// or end the story, each call must give the answer the test calls correct, and the run must
// reach its end: object 0 is no object, which is no error.
TEST_F(SuiteRun, StrictzJudgesEveryCallCorrect) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--strict"}}) {
        const BatchRun run = play_batch(corpus_dir() / "tests/strictz/strictz.z5", "n\n\n", options);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_TRUE(shows(run.out, "Test completed!")) << last_lines(run.out);
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            if (line.find("=>") != std::string::npos) {
                EXPECT_NE(line.find("(correct)"), std::string::npos) << line;
            }
    }
}

// The regtest holds "> command" lines, each followed by text that must appear in the reply.
TEST_F(SuiteRun, MinizorkShowsItsRegtestTranscript) {
    std::istringstream regtest(read_file(corpus_dir() / "transcripts/minizork.z3.regtest"));
    std::string input;
    std::vector<std::string> expected(1);
    for (std::string line; std::getline(regtest, line);) {
        if (line.starts_with("** ") || line.starts_with("* ")) continue;
        if (line.starts_with("> ")) {
            input += line.substr(2) + "\n";
            expected.emplace_back();
        } else {
            expected.back() += line + "\n";
        }
    }
    const BatchRun run = play_batch(corpus_dir() / "games/catalog-infocom/minizork-r34-s871124.z3", input);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    for (const std::string& text : expected)
        EXPECT_TRUE(shows(run.out, text)) << text << "missing in:\n" << last_lines(run.out);
}

}  // namespace
