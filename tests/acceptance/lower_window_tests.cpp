// lower_window_tests.cpp: every story of the corpus played through the batch front end with
// the screen check (screen_check/): at each input, every text row that the lower window shows
// must already be in the output, and no line of the output may repeat an earlier one cut. A story with a walkthrough plays it, under the seed that
// wins it where there is one; the others play a list of common commands.
#include <cctype>
#include <map>

#include "tests/acceptance/batch_run.h"

namespace fs = std::filesystem;

namespace {

// Blank lines first, for the stories that wait for a key or ask a question before they start.
const char common_commands[] =
    "\n\nlook\ninventory\nexamine me\nnorth\nsouth\neast\nwest\nup\ndown\ntake all\nscore\nhelp\n"
    "wait\nquit\ny\n";

struct Play {
    std::string story;  // relative to the corpus
    std::string input;
    std::string seed;
};

void PrintTo(const Play& play, std::ostream* out) { *out << play.story; }

// The walkthrough list of each story that has one, and the seed that wins it.
std::map<std::string, std::pair<std::string, std::string>> walkthroughs() {
    std::map<std::string, std::string> lists;  // by rom
    for (const auto& row : tsv_rows(corpus_dir() / "walkthroughs/verified.tsv"))
        if (row.size() > 1) lists[row[0]] = row[1];
    std::map<std::string, std::string> seeds;  // by story
    for (const auto& row : tsv_rows(fs::path(TELLMOOR_ACCEPTANCE_DATA) / "won_games.tsv"))
        if (row.size() > 3) seeds[row[1]] = row[3];
    std::map<std::string, std::pair<std::string, std::string>> plays;
    for (const auto& row : tsv_rows(corpus_dir() / "walkthroughs/walkthroughs.tsv"))
        if (row.size() > 1 && lists.contains(row[0]))
            plays[row[1]] = {lists[row[0]], seeds.contains(row[1]) ? seeds[row[1]] : "1"};
    return plays;
}

// crashme runs random code of its own making, which may loop for ever: it is no story to show.
// Without the corpus one play stands for all, and skips.
std::vector<Play> plays() {
    if (!fs::is_directory(corpus_dir())) return {Play{"no corpus", "", "1"}};
    std::vector<Play> plays;
    auto lists = walkthroughs();
    for (const auto& [story, release] : corpus_stories()) {
        if (story.starts_with("tests/crashme/")) continue;
        auto list = lists.find(story);
        if (list == lists.end())
            plays.push_back({story, common_commands, "1"});
        else
            plays.push_back({story, read_file(corpus_dir() / list->second.first), list->second.second});
    }
    return plays;
}

class LowerWindow : public CorpusTestWithParam<Play> {};

TEST_P(LowerWindow, EveryRowItShowsAtAnInputIsInTheOutput) {
    const Play& play = GetParam();
    const BatchRun run = play_batch(corpus_dir() / play.story, play.input, {"--seed", play.seed}, 300,
                                    TELLMOOR_SCREEN_CHECK);
    EXPECT_FALSE(run.crashed || run.timed_out) << run.err;
    EXPECT_NE(run.err.find("screen check: 0 rows missing\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("screen check: 0 cut copies\n"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Corpus, LowerWindow, testing::ValuesIn(plays()),
                         [](const testing::TestParamInfo<Play>& info) {
                             std::string name = info.param.story;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace

namespace {

using AnchorheadHelp = CorpusTest;

// A short version 8 upper window draws the entries of its menu below its foot, on the
// lower window's rows: every entry is shown, at the terminal and in batch.
TEST_F(AnchorheadHelp, ShowsAllSixEntries) {
    const BatchRun run = play_batch(corpus_dir() / "games/jericho/anchor.z8", "\n\n\nhelp\n", {"--status"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    for (const char* entry : {"About This Game", "About the Author", "Credits and Thank-yous",
                              "How to Play Interactive Fiction", "A Short Tutorial", "The Trophy Room"})
        EXPECT_TRUE(shows(run.out, entry)) << entry << "\n" << last_lines(run.out);
}

}  // namespace
