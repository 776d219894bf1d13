// walkthrough_tests.cpp: every game that the corpus's verified list marks as won, played to its
// end from its command list through the batch front end. won_games.tsv beside this file holds,
// for each, the seed that makes its random events go the list's way under our own generator
// (found with find-seed), how often a seed does, and the text that shows the win: the final
// score at the maximum, or the game's own winning words.
#include <cstdlib>
#include <set>
#include <sstream>

#include "tests/acceptance/batch_run.h"

namespace fs = std::filesystem;

namespace {

struct WonGame {
    std::string rom;    // as the corpus names it
    std::string story;  // relative to the corpus
    std::string list;   // relative to the corpus
    std::string seed;
    std::string wins;  // of the seeds tried
    std::string ending;
};

void PrintTo(const WonGame& game, std::ostream* out) { *out << game.rom << " seed " << game.seed; }

const fs::path won_games_file = fs::path(TELLMOOR_ACCEPTANCE_DATA) / "won_games.tsv";

std::vector<WonGame> won_games() {
    std::vector<WonGame> games;
    for (const auto& row : tsv_rows(won_games_file))
        if (row.size() == 6) games.push_back({row[0], row[1], row[2], row[3], row[4], row[5]});
    return games;
}

class Walkthrough : public CorpusTestWithParam<WonGame> {};

TEST_P(Walkthrough, WinsTheGame) {
    const WonGame& game = GetParam();
    const BatchRun run =
        play_batch(corpus_dir() / game.story, read_file(corpus_dir() / game.list), {"--seed", game.seed});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(shows(run.out, game.ending)) << game.ending << " missing at the end of:\n" << last_lines(run.out);
}

// Played in runs of twenty commands, each run ending with its input and the next one going on
// from the position that it kept.
TEST_P(Walkthrough, WinsWhenLeftAndResumedEveryTwentyMoves) {
    const WonGame& game = GetParam();
    ScratchDir state;
    setenv("XDG_STATE_HOME", state.path.c_str(), 1);
    std::istringstream list(read_file(corpus_dir() / game.list));
    std::string out;
    for (int run = 0; list; ++run) {
        std::string input;
        std::string line;
        for (int i = 0; i < 20 && std::getline(list, line); ++i) input += line + "\n";
        if (input.empty()) break;
        const BatchRun played = play_batch(corpus_dir() / game.story, input, {"--seed", game.seed, "--resume"});
        ASSERT_EQ(played.exit_status, 0) << "run " << run << ": " << played.err << last_lines(played.out);
        out += played.out;
    }
    unsetenv("XDG_STATE_HOME");
    EXPECT_TRUE(shows(out, game.ending)) << game.ending << " missing at the end of:\n" << last_lines(out);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Walkthrough, testing::ValuesIn(won_games()),
                         [](const testing::TestParamInfo<WonGame>& info) {
                             return info.param.rom.substr(0, info.param.rom.find('.'));
                         });

using WonGameList = CorpusTest;

TEST_F(WonGameList, HoldsEveryListTheCorpusMarksAsWon) {
    std::set<std::string> ours;
    for (const WonGame& game : won_games()) ours.insert(game.list);
    for (const auto& row : tsv_rows(corpus_dir() / "walkthroughs/verified.tsv"))
        if (row.size() > 2 && row[2] == "yes") {
            EXPECT_TRUE(ours.contains(row[1])) << row[1] << " is not played";
        }
}

}  // namespace
