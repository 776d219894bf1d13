// batch_run.h: plays a story through `tellmoor --batch` in a scratch folder and collects its output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A folder that exists for the life of the object and is removed with everything in it.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

struct BatchRun {
    int exit_status = -1;       // -1: it did not end by itself
    bool timed_out = false;     // stopped at the time limit
    bool ignored_stop = false;  // still running after the time limit's stop signal: killed
    bool crashed = false;       // ended by a signal of its own, or a sanitizer's report
    std::string out;
    std::string err;
};

// Runs the batch front end on a copy of the story in a scratch folder (so every file the story
// or the front end writes lands there, settings included), with `input` on stdin. `program`
// is tellmoor or a program that takes its options.
BatchRun play_batch(const std::filesystem::path& story, const std::string& input,
                    const std::vector<std::string>& options = {}, int time_limit_seconds = 300,
                    const std::string& program = TELLMOOR_BINARY);

std::string read_file(const std::filesystem::path& path);

// Runs of blanks and line ends made one space, so that texts compare whatever the wrapping.
std::string squeeze_blanks(const std::string& text);

// The last lines of a text, for failure messages.
std::string last_lines(const std::string& text, int count = 40);

// True when `text` appears in `output`, both taken with their blanks squeezed.
bool shows(const std::string& output, const std::string& text);

// The shared corpus of test suites and real stories.
std::filesystem::path corpus_dir();

// The rows of a table of tab-separated fields below its header line; lines starting with '#'
// are comments.
std::vector<std::vector<std::string>> tsv_rows(const std::filesystem::path& path);

// File (relative to the corpus) and release/serial of every story file in the corpus's
// manifest.
std::vector<std::pair<std::string, std::string>> corpus_stories();

// Base of the tests that play the shared corpus: they skip when it is absent.
class CorpusTest : public testing::Test {
protected:
    void SetUp() override;
};
template <typename Param>
class CorpusTestWithParam : public CorpusTest, public testing::WithParamInterface<Param> {};
