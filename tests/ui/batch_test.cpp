// batch_test.cpp: the batch front end: the input notation, and whole runs of the tellmoor
// command on our demo story.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "tests/ui/temp_folder.h"
#include "ui/BatchSession.h"

namespace fs = std::filesystem;

struct InputLineCase {
    std::string line;
    std::vector<int> codes;
};

void PrintTo(const InputLineCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.line); }

class BatchInput : public ::testing::TestWithParam<InputLineCase> {};

TEST_P(BatchInput, GivesTheCodesOfTheLine) { EXPECT_EQ(parse_input_line(GetParam().line), GetParam().codes); }

INSTANTIATE_TEST_SUITE_P(
    BracketedCodesStandForOneCodeEach, BatchInput,
    ::testing::Values(InputLineCase{"go n", {'g', 'o', ' ', 'n'}}, InputLineCase{"[1003]", {1003}},
                      InputLineCase{"a[129]b", {'a', 129, 'b'}}, InputLineCase{"[91]", {'['}},
                      InputLineCase{"[0]", {0}}, InputLineCase{"[255]", {255}},
                      InputLineCase{"[1000][1007]", {1000, 1007}},
                      // Not a code: kept as typed.
                      InputLineCase{"[x]", {'[', 'x', ']'}}, InputLineCase{"[]", {'[', ']'}},
                      InputLineCase{"[12", {'[', '1', '2'}}, InputLineCase{"", {}},
                      // Above 255 and no hot key: typed as its text, never cut to a character.
                      InputLineCase{"[300]", {'[', '3', '0', '0', ']'}},
                      InputLineCase{"[256]x", {'[', '2', '5', '6', ']', 'x'}},
                      InputLineCase{"[999]", {'[', '9', '9', '9', ']'}},
                      InputLineCase{"[1008]", {'[', '1', '0', '0', '8', ']'}},
                      InputLineCase{"[65836]", {'[', '6', '5', '8', '3', '6', ']'}},
                      // A NUL byte drops only itself: it would read as an expired timeout.
                      InputLineCase{std::string("lo\0ok", 5), {'l', 'o', 'o', 'k'}},
                      InputLineCase{std::string("\0", 1), {}},
                      InputLineCase{std::string("[1\0]", 4), {'[', '1', ']'}}));

TEST(CommandLineOptions, ParsesEachOptionAndRefusesBadOnes) {
    const char* good[] = {"tellmoor", "--batch", "--width", "60", "--height", "30",
                          "--seed", "7", "--status", "--strict", "story.z5"};
    std::string error;
    std::optional<CommandLine> options = parse_command_line(11, good, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->story, "story.z5");
    EXPECT_TRUE(options->batch);
    EXPECT_TRUE(options->status);
    EXPECT_TRUE(options->strict);
    EXPECT_EQ(options->width, 60);
    EXPECT_EQ(options->height, 30);
    EXPECT_EQ(options->seed, 7u);

    const char* idle[] = {"tellmoor", "--terminal"};
    options = parse_command_line(2, idle, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->terminal);
    EXPECT_EQ(options->story, "");

    for (std::vector<const char*> bad : {std::vector<const char*>{"tellmoor", "--batch"},
                                         {"tellmoor", "--batch", "--terminal", "s.z5"},
                                         {"tellmoor", "--width", "x", "s.z5"},
                                         {"tellmoor", "--width", "300", "s.z5"},
                                         {"tellmoor", "--seed"},
                                         {"tellmoor", "--colour", "s.z5"},
                                         {"tellmoor", "a.z5", "b.z5"}}) {
        EXPECT_FALSE(parse_command_line(int(bad.size()), bad.data(), error)) << bad.back();
        EXPECT_FALSE(error.empty());
    }
}

class BatchRun : public ::testing::Test {
protected:
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs tellmoor with the input; fills out and err, returns the exit status.
    int Run(const std::string& options, const std::string& input) {
        std::ofstream(dir / "input") << input;
        std::string command = std::string(TELLMOOR_EXECUTABLE) + " " + options + " < " +
                              (dir / "input").string() + " > " + (dir / "out").string() +
                              " 2> " + (dir / "err").string();
        int status = std::system(command.c_str());
        out = Read(dir / "out");
        err = Read(dir / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Walkthrough() { return Read(TELLMOOR_STORIES "/lantern.walkthrough"); }

    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    TempFolder folder;
    const fs::path& dir = folder.path;
    std::string out, err;
};

TEST_F(BatchRun, PlaysTheDemoStoryToItsEndLikeATranscript) {
    for (const char* story : {"lantern.z3", "lantern.z5"}) {
        SCOPED_TRACE(story);
        EXPECT_EQ(Run(std::string(TELLMOOR_STORIES "/") + story, Walkthrough()), 0);
        EXPECT_EQ(Count(out, "*** You have won ***"), 1);
        EXPECT_EQ(err, "");
        // Every command follows its prompt, in order.
        std::istringstream commands(Walkthrough());
        size_t at = 0;
        for (std::string command; std::getline(commands, command);) {
            at = out.find(">" + command + "\n", at);
            ASSERT_NE(at, std::string::npos) << command;
        }
        EXPECT_EQ(out.find(" \n"), std::string::npos);  // no trailing blanks
    }
}

TEST_F(BatchRun, EveryLineArrivesOnceWhateverTheScreenHeight) {
    std::string story = TELLMOOR_STORIES "/lantern.z5";
    ASSERT_EQ(Run("--height 25 " + story, Walkthrough()), 0);
    std::string tall = out;
    ASSERT_EQ(Run("--height 5 " + story, Walkthrough()), 0);
    EXPECT_EQ(out, tall);
}

TEST_F(BatchRun, StatusShowsTheStatusLineAtEachInput) {
    std::string story = TELLMOOR_STORIES "/lantern.z3";
    ASSERT_EQ(Run("--status " + story, "look\n"), 0);
    EXPECT_NE(out.find("Kitchen"), std::string::npos);
    ASSERT_EQ(Run(story, "look\n"), 0);
    std::string plain = out;
    ASSERT_EQ(Run("--status " + story, "look\n"), 0);
    EXPECT_GT(out.size(), plain.size());
}

TEST_F(BatchRun, TextUnderTheGrowingUpperWindowIsPrintedBeforeItIsCovered) {
    // The text has no line break after it when the window grows over its row.
    ASSERT_EQ(Run(TELLMOOR_FIXTURES "/screen/upper.z5", ""), 0);
    size_t kept = out.find("Kept below.\n");
    ASSERT_NE(kept, std::string::npos) << out;
    EXPECT_LT(kept, out.find("After."));
}

// A box that the upper window draws over a line already printed comes out as its own line,
// once; the line under it is not printed again, cut by the box, when it scrolls away.
TEST_F(BatchRun, ABoxOverTextAlreadyPrintedIsPrintedOnItsOwn) {
    ASSERT_EQ(Run(TELLMOOR_FIXTURES "/screen/box.z5", "x\n"), 0);
    EXPECT_TRUE(out.starts_with("You open the panel, revealing a dark passage leading down.\n"
                                ">x\n"
                                "                   much of a maze.\n"
                                "Line 1.\n"))
        << out;
    EXPECT_EQ(Count(out, "panel"), 1) << out;
    EXPECT_EQ(Count(out, "maze"), 1) << out;
    EXPECT_TRUE(out.ends_with("Line 30.\n")) << out;
}

TEST_F(BatchRun, TheEndOfInputEndsTheStoryAndClosesItsRecording) {
    std::string recording = (dir / "game.rec").string();
    ASSERT_EQ(Run(std::string(TELLMOOR_STORIES "/lantern.z5"),
                  "[1000]\n" + recording + "\nread note\nopen drawer\n"),
              0);
    EXPECT_NE(out.find("[" TELLMOOR_STORIES "/lantern.rec]"), std::string::npos);
    EXPECT_EQ(Read(recording), "read note\nopen drawer\n");
    EXPECT_EQ(out.back(), '\n');
}

// Batch has no [MORE]: playback asks nothing, and the next line is the story's again.
TEST_F(BatchRun, PlaybackAsksNoQuestion) {
    std::string recording = (dir / "game.rec").string();
    std::ofstream(recording) << "read note\n";
    ASSERT_EQ(Run(std::string(TELLMOOR_STORIES "/lantern.z5"), "[1001]\n" + recording + "\nopen drawer\n"), 0);
    EXPECT_EQ(out.find("MORE prompts"), std::string::npos) << out;
    EXPECT_NE(out.find("Continue input...\n>read note\nThe note reads"), std::string::npos) << out;
    EXPECT_NE(out.find(">open drawer\n"), std::string::npos) << out;
}

TEST_F(BatchRun, ANulByteInALineDropsOnlyItself) {
    ASSERT_EQ(Run(std::string(TELLMOOR_STORIES "/lantern.z5"), std::string("lo\0ok\n", 6)), 0);
    EXPECT_NE(out.find(">look\n"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "A low kitchen"), 2);
}

TEST_F(BatchRun, AKeyReadTakesTheFirstCodeOfALine) {
    // The hot key for a new game asks a yes or no question: "no thanks" answers no.
    ASSERT_EQ(Run(std::string(TELLMOOR_STORIES "/lantern.z5"), "[1004]\nno thanks\nlook\n"), 0);
    EXPECT_EQ(Count(out, "A cold morning"), 1);
    EXPECT_EQ(out.find("no thanks"), std::string::npos);
}

TEST_F(BatchRun, AFatalErrorGoesToStandardErrorWithStatusOne) {
    std::ofstream(dir / "bad.z5") << std::string(40, '\x09');
    EXPECT_EQ(Run((dir / "bad.z5").string(), ""), 1);
    EXPECT_NE(err, "");
    EXPECT_EQ(Run((dir / "missing.z5").string(), ""), 1);
    EXPECT_NE(err.find("cannot open"), std::string::npos);
}

// A version 5 story of one header and the given code at 0x40.
static std::string tiny_story(const std::string& code) {
    std::string story(1024, '\0');
    story[0] = 5;
    story[7] = 0x40;           // start at 0x40
    story[12] = 0x01;          // globals at 0x100, inside dynamic memory as a story must have them
    story[14] = 0x03;          // dynamic memory up to 0x300
    story[26] = char(1024 / 4 / 256);  // file length
    story[27] = char(1024 / 4 % 256);
    story.replace(0x40, code.size(), code);
    return story;
}

TEST_F(BatchRun, StrictEndsTheStoryAtItsFirstRuntimeError) {
    // div 1 0 -> sp; print_char 'k'; new_line; quit
    std::ofstream(dir / "div.z5", std::ios::binary) << tiny_story(std::string("\x17\x01\x00\x00\xE5\x7F\x6B\xBB\xBA", 9));
    EXPECT_EQ(Run((dir / "div.z5").string(), ""), 0);
    EXPECT_NE(out.find("k\n"), std::string::npos);
    EXPECT_EQ(Run("--strict " + (dir / "div.z5").string(), ""), 1);
    EXPECT_EQ(out.find("k\n"), std::string::npos);
    EXPECT_NE(err.find("Division by zero"), std::string::npos);
}

// The story's own codes 1 and 2 are no style or font codes: they print nothing and take no
// letter with them.
TEST_F(BatchRun, AStorysControlCodesPrintNothing) {
    // print_char 1, 'H', 'i', 2, '!'; new_line; quit
    std::ofstream(dir / "codes.z5", std::ios::binary)
        << tiny_story(std::string("\xE5\x7F\x01\xE5\x7F\x48\xE5\x7F\x69\xE5\x7F\x02\xE5\x7F\x21\xBB\xBA", 17));
    EXPECT_EQ(Run((dir / "codes.z5").string(), ""), 0);
    EXPECT_EQ(out, "Hi!\n");
    EXPECT_EQ(Run("--strict " + (dir / "codes.z5").string(), ""), 1);
    EXPECT_NE(err.find("Illegal character code"), std::string::npos) << err;
}

TEST_F(BatchRun, CharactersAboveAsciiAreWrittenAsUtf8) {
    // print_char 155 (a-umlaut); new_line; quit
    std::ofstream(dir / "char.z5", std::ios::binary) << tiny_story("\xE5\x7F\x9B\xBB\xBA");
    EXPECT_EQ(Run((dir / "char.z5").string(), ""), 0);
    EXPECT_NE(out.find("\xC3\xA4\n"), std::string::npos) << out;
}

// A lost output ends the story as the end of input does, its recording written, with a
// message and status 1 (a write error) or 141 (a closed pipe, 128 + SIGPIPE).
TEST_F(BatchRun, ALostOutputEndsTheStoryWithItsFilesWritten) {
    struct Case {
        const char* name;
        const char* output;  // the shell's redirection of standard output
        int status;
        const char* message;
    };
    std::string turns;
    for (int i = 0; i < 3000; ++i) turns += "look\n";
    std::string recording = (dir / "game.rec").string();
    std::ofstream(dir / "input") << "[1000]\n" + recording + "\n" + turns;
    for (Case c : {Case{"full", "> /dev/full", 1, "No space left on device"},
                   Case{"closed", ">&-", 1, "Bad file descriptor"},
                   Case{"pipe", "| head -c 1 > /dev/null", 141, "Broken pipe"}}) {
        SCOPED_TRACE(c.name);
        fs::remove(recording);
        std::string command = std::string("{ ") + TELLMOOR_EXECUTABLE + " " TELLMOOR_STORIES "/lantern.z5 < " +
                              (dir / "input").string() + " 2> " + (dir / "err").string() + "; echo $? > " +
                              (dir / "status").string() + "; } " + c.output;
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(std::stoi(Read(dir / "status")), c.status);
        EXPECT_NE(Read(dir / "err").find(std::string("tellmoor: cannot write the output: ") + c.message),
                  std::string::npos)
            << Read(dir / "err");
        std::string recorded = Read(recording);
        EXPECT_TRUE(recorded.starts_with("look\n") && recorded.ends_with("\n")) << recorded.substr(0, 100);
    }
}

// A signal during a read ends the input there: the story ends cleanly, with its last screen
// printed, and the program with the signal's status. Standard input is a pipe kept open, so
// the read would wait; the signal is sent once the prompt is out, that is once the story
// waits for its first line.
TEST_F(BatchRun, ASignalDuringAReadEndsTheStoryCleanly) {
    std::string fifo = (dir / "fifo").string();
    std::string out = (dir / "out").string();
    std::string command = "mkfifo " + fifo + " && { sleep 30 > " + fifo + " & holder=$!; } && { " +
                          TELLMOOR_EXECUTABLE + " " TELLMOOR_STORIES "/lantern.z5 < " + fifo + " > " + out +
                          " & story=$!; } && for i in $(seq 300); do grep -q '>' " + out +
                          " && break; sleep 0.1; done; kill -INT $story; wait $story; status=$?; " +
                          "kill $holder; exit $status";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    EXPECT_NE(Read(dir / "out").find(">"), std::string::npos);
}

// A story that loops without reading input still ends cleanly when the program is told to
// stop, its text written. timeout signals both the program and its group: the second signal
// changes nothing.
TEST_F(BatchRun, ASignalEndsAStoryThatNeverReads) {
    // print_char 'k'; new_line; jump to itself
    std::ofstream(dir / "loop.z5", std::ios::binary) << tiny_story("\xE5\x7F\x6B\xBB\x8C\xFF\xFF");
    std::string command = "timeout --preserve-status -k 20 1 " + std::string(TELLMOOR_EXECUTABLE) + " " +
                          (dir / "loop.z5").string() + " < /dev/null > " + (dir / "out").string() + " 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << "not ended by the kill after 20 seconds";
    EXPECT_EQ(Read(dir / "out"), "k\n");
}
