// blorb_tests.cpp: stories in Blorb containers and Quetzal saved games through the batch
// front end: the corpus's containers against their plain twins, Glulx refused, and games
// saved in either format (or by another interpreter) restored in the other.
#include <fstream>

#include "tests/acceptance/batch_run.h"

namespace {

const std::filesystem::path stories = TELLMOOR_STORIES;
const std::filesystem::path fixtures = TELLMOOR_FIXTURES;

struct Twin {
    const char* container;  // in the corpus's tests/negative
    const char* plain;      // the same story as a plain file in the corpus
};

void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.container; }

class CorpusContainers : public CorpusTestWithParam<Twin> {};

// Commands every story answers somehow, and empty lines for the keys that some wait for.
const std::string opening = "\n\n\nlook\ninventory\nnorth\nexamine me\nsouth\nwait\nscore\n\n\n";

TEST_P(CorpusContainers, PlayAsTheirPlainTwins) {
    // One seed for both: a story that draws from the clock's seed differs between two seconds.
    const BatchRun contained = play_batch(corpus_dir() / "tests/negative" / GetParam().container, opening, {"--seed=1"});
    const BatchRun plain = play_batch(corpus_dir() / GetParam().plain, opening, {"--seed=1"});
    EXPECT_EQ(contained.exit_status, plain.exit_status) << contained.err;
    EXPECT_EQ(contained.err, plain.err);
    EXPECT_GT(contained.out.size(), 200u) << contained.err;
    EXPECT_EQ(contained.out, plain.out);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusContainers,
    testing::Values(Twin{"bronze.zblorb", "games/blorb-extracted/bronze.z8"},
                    Twin{"wedding.zblorb", "games/blorb-extracted/wedding.z5"},
                    Twin{"risorg.zblorb", "games/large/risorg.z5"},
                    Twin{"wscholars.zblorb", "games/large/wscholars.z5"},
                    Twin{"zork1-r119-s880429.zblorb", "games/catalog-infocom/zork1-r119-s880429.z3"},
                    Twin{"zork1-r2-sAS000C.zblorb", "games/catalog-infocom/zork1-r2-sAS000C.z1"}));

using GlulxGames = CorpusTest;

TEST_F(GlulxGames, AreRefusedAsGlulx) {
    const BatchRun run = play_batch(corpus_dir() / "tests/negative/glulx_test.ulx", "look\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("glulx_test.ulx: Glulx game: Tellmoor plays only Z-code"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

class LanternContainers : public testing::TestWithParam<int> {
protected:
    std::filesystem::path plain() const { return stories / ("lantern.z" + std::to_string(GetParam())); }
    std::filesystem::path contained() const {
        return fixtures / "blorb" / ("lantern" + std::to_string(GetParam()) + ".zblorb");
    }
};

TEST_P(LanternContainers, WinAsThePlainStoryDoes) {
    const std::string walkthrough = read_file(stories / "lantern.walkthrough");
    const BatchRun run = play_batch(contained(), walkthrough);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(shows(run.out, "You have scored 50 out of a possible 50, in 19 turns.")) << last_lines(run.out);
    EXPECT_EQ(run.out, play_batch(plain(), walkthrough).out);
}

// Saved in our own format, restored, saved as Quetzal, moved on, restored from that, saved
// in our own format again and restored: the game goes on from each restore and is won.
TEST_P(LanternContainers, GamesRoundTripThroughQuetzalAndWin) {
    const std::string input =
        "read note\nopen drawer\ntake matches\neast\ntake lantern\n"
        "save\nfirst.sav\nwest\nrestore\nfirst.sav\n"
        "save\nsecond.qzl\nwest\nnorth\nrestore\nsecond.qzl\nlook\n"
        "save\nthird.sav\ndrop lantern\nrestore\nthird.sav\ninventory\n"
        "light lantern\nwest\nnorth\nmove pot\ntake key\nsouth\nunlock trapdoor\nopen trapdoor\n"
        "down\nopen chest\ntake bell\nup\nnorth\nring bell\n";
    for (const std::filesystem::path& story : {plain(), contained()}) {
        SCOPED_TRACE(story.filename().string());
        const BatchRun run = play_batch(story, input);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.out.find("Invalid save file"), std::string::npos) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, ">look Shed")) << "the Quetzal file's position\n" << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "You are carrying a brass lantern and a box of matches.")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "You have scored 50 out of a possible 50")) << last_lines(run.out);
    }
}

// A Quetzal file that another interpreter saved in the shed, holding the lantern and the
// matches; it restores into the plain story and into the container alike.
TEST_P(LanternContainers, AQuetzalFileOfAnotherInterpreterRestoresIntoItsPosition) {
    const std::string fixture =
        (fixtures / "quetzal" / ("lantern" + std::to_string(GetParam()) + ".qzl")).string();
    for (const std::filesystem::path& story : {plain(), contained()}) {
        SCOPED_TRACE(story.filename().string());
        const BatchRun run = play_batch(story, "restore\n" + fixture + "\nlook\ninventory\nlight lantern\n");
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_TRUE(shows(run.out, ">look Shed")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "You are carrying a brass lantern and a box of matches.")) << last_lines(run.out);
        EXPECT_TRUE(shows(run.out, "[Your score has gone up by 10 points.]")) << last_lines(run.out);
    }
}

// A damaged Quetzal file is refused and the game goes on where it was.
TEST_P(LanternContainers, ADamagedQuetzalFileIsRefusedAndTheGameGoesOn) {
    const std::string fixture = read_file(fixtures / "quetzal" / ("lantern" + std::to_string(GetParam()) + ".qzl"));
    ScratchDir scratch;
    const std::filesystem::path bad = scratch.path / "bad.qzl";
    std::ofstream(bad, std::ios::binary) << fixture.substr(0, fixture.size() - 7);
    const BatchRun run = play_batch(plain(), "east\nwest\nrestore\n" + bad.string() + "\nlook\ninventory\n");
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(shows(run.out, "Invalid save file")) << last_lines(run.out);
    EXPECT_TRUE(shows(run.out, ">look Kitchen")) << last_lines(run.out);
    EXPECT_TRUE(shows(run.out, "You are empty-handed.")) << last_lines(run.out);
}

INSTANTIATE_TEST_SUITE_P(Versions, LanternContainers, testing::Values(3, 5),
                         [](const testing::TestParamInfo<int>& info) { return "V" + std::to_string(info.param); });

}  // namespace
