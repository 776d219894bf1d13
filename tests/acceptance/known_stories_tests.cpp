// known_stories_tests.cpp: the corpus's stories through the batch front end, as the table of
// known stories treats them: the refused ones end with their message and status 1, those that
// work only in part run after a warning, all others run without a word; and Beyond Zork draws
// its boxes with line characters, and its map and statistics with font 3 where it is drawn.
#include "tests/acceptance/batch_run.h"

namespace {

enum Support { not_supported, not_properly_supported };

// The known stories that have a message, by release/serial.
struct MessageRow {
    const char* title;
    Support support;
    std::vector<std::string> stories;
};

const MessageRow message_rows[] = {
    {"Arthur - Quest for Excalibur", not_properly_supported, {"54/890606", "63/890622", "74/890714"}},
    {"Beyond Zork", not_properly_supported, {"47/870915", "49/870917", "51/870923", "57/871221", "60/880610"}},
    {"Journey", not_properly_supported, {"26/890316", "30/890322", "77/890616", "83/890706"}},
    {"Lurking Horror", not_properly_supported, {"219/870912", "221/870918"}},
    {"Sherlock - Riddle of the Crown Jewels", not_properly_supported, {"26/880127"}},
    {"Shogun", not_properly_supported, {"292/890314", "295/890321", "311/890510", "322/890706"}},
    {"Zork Zero - Revenge of Megaboz", not_supported, {"296/881019", "366/890323", "383/890602", "393/890714"}},
};

const MessageRow* message_row(const std::string& story) {
    for (const MessageRow& row : message_rows)
        for (const std::string& known : row.stories)
            if (known == story) return &row;
    return nullptr;
}

using KnownStories = CorpusTest;

TEST_F(KnownStories, OnlyTheFlaggedOnesShowAMessageAndOnlyTheRefusedOnesDoNotRun) {
    int messages = 0;
    for (const auto& [file, story] : corpus_stories()) {
        SCOPED_TRACE(file + " " + story);
        const MessageRow* row = message_row(story);
        const BatchRun run = play_batch(corpus_dir() / file, "");
        EXPECT_FALSE(run.crashed || run.timed_out) << run.err;
        if (!row) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.exit_status, 0);
            continue;
        }
        ++messages;
        bool refused = row->support == not_supported;
        EXPECT_EQ(run.err, std::string(row->title) +
                               (refused ? " is not supported by Tellmoor\n" : " is not properly supported by Tellmoor\n"));
        EXPECT_EQ(run.exit_status, refused ? 1 : 0);
        if (refused) {
            EXPECT_EQ(run.out, "");  // the story did not run
        }
    }
    EXPECT_GT(messages, 0) << "no flagged story in the corpus";
}

using BeyondZork = CorpusTest;

// Releases 47, 57 and 60, which the tables know alike.
const char* const beyond_zork_releases[] = {"games/large/beyondzo.z5", "games/zifmia/infocom/beyond_zork.z5",
                                            "games/catalog-infocom/beyondzork-r60-s880610.z5"};

// Where font 3 cannot be drawn (here under --ascii), the story runs as on an IBM PC, whose
// character set draws its boxes and arrows.
TEST_F(BeyondZork, DrawsItsBoxesWithLineCharactersAndItsArrows) {
    for (const char* release : beyond_zork_releases) {
        SCOPED_TRACE(release);
        // Past the title, the character setup and the first key, to the first room.
        const BatchRun run = play_batch(corpus_dir() / release, "begin\n\n\n\nnorth\n", {"--status", "--ascii"});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_TRUE(shows(run.out, "Use the ↑ and ↓ keys to highlight your selection.")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "┌────")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "────┐")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "│The horizon is lost in the glare")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "└────")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "────┘")) << last_lines(run.out);
        EXPECT_FALSE(shows(run.out, "ThA")) << last_lines(run.out);  // the substitutes of a corner and a line
    }
}

// Where font 3 is drawn, the story draws its map and, on STATUS, its statistics with it.
TEST_F(BeyondZork, DrawsItsMapAndStatisticsWithFontThree) {
    for (const char* release : beyond_zork_releases) {
        SCOPED_TRACE(release);
        const BatchRun run = play_batch(corpus_dir() / release, "begin\n\n\n\n\nstatus\n", {"--status"});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_TRUE(shows(run.out, "│       ▐█▌─")) << last_lines(run.out);  // you, and a road east
        EXPECT_TRUE(shows(run.out, "Endurance ▊▊▌")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "Luck ▊▊▊▊")) << last_lines(run.out);
    }
}

}  // namespace
