// known_stories_test.cpp: the known-story table against a copy of its rows, what the screen
// set-up does for a known story and how its tear-down undoes it, the IBM PC's characters on
// the grid, and the known stories of the shared corpus.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/blorb.h"
#include "core/interpreter.h"
#include "core/machine.h"
#include "core/story.h"
#include "core/undo.h"
#include "host/host.h"
#include "host/known_stories.h"
#include "tests/ui/temp_folder.h"
#include "tests/ui/view_fixture.h"
#include "ui/Settings.h"

namespace fs = std::filesystem;

namespace {

// The rows the table must hold, in its order: title, release/serial, flags.
const char expected_table[] = R"(
Adventure                               2/941002 0x00
A Mind Forever Voyaging                 77/850814 0x01
A Mind Forever Voyaging                 79/851122 0x01
Arthur - Quest for Excalibur            54/890606 0x11
Arthur - Quest for Excalibur            63/890622 0x11
Arthur - Quest for Excalibur            74/890714 0x11
Ballyhoo                                97/851218 0x00
Beyond Zork                             47/870915 0x51
Beyond Zork                             49/870917 0x51
Beyond Zork                             51/870923 0x51
Beyond Zork                             57/871221 0x51
Beyond Zork                             60/880610 0x51
Border Zone                             9/871008 0x00
Bureaucracy                             86/870212 0x01
Bureaucracy                             116/870602 0x01
Curses                                  16/951024 0x00
Cutthroats                              23/840809 0x00
Deadline                                18/820311 0x00
Deadline                                19/820427 0x00
Deadline                                21/820512 0x00
Deadline                                26/821108 0x00
Deadline                                27/831005 0x00
Enchanter                               10/830810 0x00
Enchanter                               15/831107 0x00
Enchanter                               16/831118 0x00
Enchanter                               24/851118 0x00
Enchanter                               29/860820 0x00
Four-In-One Sampler I                   26/840731 0x00
Four-In-One Sampler I                   53/850407 0x00
Four-In-One Sampler I                   55/850823 0x00
Four-In-One Sampler II                  97/870601 0x00
HitchHiker's Guide to the Galaxy        47/840914 0x00
HitchHiker's Guide to the Galaxy        56/841221 0x00
HitchHiker's Guide to the Galaxy        58/851002 0x00
HitchHiker's Guide to the Galaxy        59/851108 0x00
HitchHiker's Guide to the Galaxy SG     31/871119 0x00
Hollywood Hijinx                        37/861215 0x00
Infidel                                 22/830916 0x00
Journey                                 26/890316 0x13
Journey                                 30/890322 0x13
Journey                                 77/890616 0x13
Journey                                 83/890706 0x13
Leather Godesses Of Phobos              118/860325 0x00
Leather Godesses Of Phobos              50/860711 0x00
Leather Godesses Of Phobos              59/860730 0x00
Leather Godesses Of Phobos              59/861114 0x00
Leather Godesses Of Phobos SG           4/880405 0x00
Lurking Horror                          203/870506 0x00
Lurking Horror                          219/870912 0x10
Lurking Horror                          221/870918 0x10
Mini-Zork I                             34/871124 0x00
Moonmist                                4/860918 0x00
Moonmist                                9/861022 0x00
Nord and Bert                           19/870722 0x00
Planetfall                              20/830708 0x00
Planetfall                              29/840118 0x00
Planetfall                              37/851003 0x00
Planetfall SG                           10/880531 0x00
Plundered Hearts                        26/870730 0x00
Seastalker (beta)                       86/840320 0x00
Seastalker                              15/840501 0x00
Seastalker                              15/840522 0x00
Seastalker                              16/850515 0x00
Seastalker                              16/850603 0x00
Sherlock - Riddle of the Crown Jewels   21/871214 0x00
Sherlock - Riddle of the Crown Jewels   26/880127 0x10
Shogun                                  292/890314 0x11
Shogun                                  295/890321 0x11
Shogun                                  311/890510 0x11
Shogun                                  322/890706 0x11
Sorcerer (beta)                         67/000000 0x00
Sorcerer                                4/840131 0x00
Sorcerer                                6/840508 0x00
Sorcerer                                13/851021 0x00
Sorcerer                                15/851108 0x00
Sorcerer                                18/860904 0x00
Spellbreaker                            63/850916 0x00
Spellbreaker                            87/860904 0x00
Starcross                               15/820901 0x00
Starcross                               17/821021 0x00
Stationfall                             107/870430 0x00
Suspect                                 14/841005 0x00
Suspended                               5/830222 0x00
Suspended                               7/830419 0x00
Suspended                               8/830521 0x00
Suspended                               8/840521 0x00
Trinity                                 11/860509 0x00
Trinity                                 12/860926 0x00
Wishbringer - Magick Stone of Dreams    68/850501 0x00
Wishbringer - Magick Stone of Dreams    69/850920 0x00
Wishbringer - Magick Stone of Dreams SG 23/880706 0x00
Witness                                 13/830524 0x00
Witness                                 18/830910 0x00
Witness                                 20/831119 0x00
Witness                                 21/831208 0x00
Witness                                 22/840924 0x00
Zork I - Great Underground Empire       15/UG3AU5 0x00
Zork I - Great Underground Empire       23/820428 0x00
Zork I - Great Underground Empire       25/820515 0x00
Zork I - Great Underground Empire       26/820803 0x00
Zork I - Great Underground Empire       28/821013 0x00
Zork I - Great Underground Empire       30/830330 0x00
Zork I - Great Underground Empire       75/830929 0x00
Zork I - Great Underground Empire       76/840509 0x00
Zork I - Great Underground Empire       88/840726 0x00
Zork I - Great Underground Empire SG    52/871125 0x00
Zork I German (beta)                    3/880113 0x00
Zork II - Wizard of Frobozz             7/UG3AU5 0x00
Zork II - Wizard of Frobozz             17/820427 0x00
Zork II - Wizard of Frobozz             18/820512 0x00
Zork II - Wizard of Frobozz             18/820517 0x00
Zork II - Wizard of Frobozz             19/820721 0x00
Zork II - Wizard of Frobozz             22/830331 0x00
Zork II - Wizard of Frobozz             23/830411 0x00
Zork II - Wizard of Frobozz             48/840904 0x00
Zork III - Dungeon Master               10/820818 0x00
Zork III - Dungeon Master               15/830331 0x00
Zork III - Dungeon Master               16/830410 0x00
Zork III - Dungeon Master               15/840518 0x00
Zork III - Dungeon Master               17/840727 0x00
Zork - Undiscovered Underground         16/970828 0x00
Zork Zero - Revenge of Megaboz          296/881019 0x20
Zork Zero - Revenge of Megaboz          366/890323 0x20
Zork Zero - Revenge of Megaboz          383/890602 0x20
Zork Zero - Revenge of Megaboz          393/890714 0x20
)";

// A table row in the form the tests compare. Lines of expected_table come into it through
// expected_rows and the program's rows through row_of, so both sides meet in one type. The serial
// is text, since some hold letters, such as UG3AU5, and 000000 must keep its zeros.
struct ExpectedRow {
    std::string title;
    int release;
    std::string serial;
    int flags;
};

// GoogleTest prints rows through this operator, so a mismatch shows as title, release/serial and
// flags. Flags are written as in the table, such as 0x01, to make a row easy to find there.
std::ostream& operator<<(std::ostream& out, const ExpectedRow& row) {
    char flags[8];
    std::snprintf(flags, sizeof flags, "0x%02X", row.flags);
    return out << '"' << row.title << "\" " << row.release << '/' << row.serial << ' ' << flags;
}

// Takes each line apart from its right end, because titles hold blanks and even " - ". From
// "Beyond Zork ... 47/870915 0x51" the last blank gives the flags, the blank before it gives
// 47/870915, the slash splits that in two, and what is left is the title.
std::vector<ExpectedRow> expected_rows() {
    std::vector<ExpectedRow> rows;
    std::istringstream in(expected_table);
    for (std::string line; std::getline(in, line);) {
        // The raw string starts with a line break, so its first line is empty and has to be passed
        // over.
        if (line.empty()) continue;
        size_t flags_at = line.rfind(' ');
        // The search starts one place before the last blank; otherwise it would find that blank
        // again.
        size_t story_at = line.rfind(' ', flags_at - 1);
        size_t slash = line.find('/', story_at);
        std::string title = line.substr(0, story_at);
        // Titles are padded to a fixed width, so the blanks at the end have to go before titles
        // can be compared. A title as long as the column has none left, and nothing is erased.
        title.erase(title.find_last_not_of(' ') + 1);
        // Base 16 lets stoi accept the 0x prefix, so "0x51" becomes 81.
        rows.push_back({title, std::stoi(line.substr(story_at + 1, slash - story_at - 1)),
                        line.substr(slash + 1, flags_at - slash - 1), std::stoi(line.substr(flags_at + 1), nullptr, 16)});
    }
    return rows;
}

ExpectedRow row_of(const KnownStory& story) { return {story.title, story.release, story.serial, story.flags}; }

// All four fields count, so a wrong flag fails the table test as surely as a wrong serial.
bool operator==(const ExpectedRow& a, const ExpectedRow& b) {
    return a.title == b.title && a.release == b.release && a.serial == b.serial && a.flags == b.flags;
}

}  // namespace

TEST(KnownStoryTable, HoldsTheRowsInTheirOrder) {
    std::vector<ExpectedRow> rows = expected_rows();
    // The sizes have to agree before the loop indexes both lists by the same number; a shorter
    // table would be read past its end.
    ASSERT_EQ(known_stories.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(row_of(known_stories[i]), rows[i]) << "row " << i + 1;
}

TEST(KnownStoryTable, FindsTheFirstRowWithBothReleaseAndSerial) {
    std::vector<ExpectedRow> rows = expected_rows();
    ASSERT_EQ(known_stories.size(), rows.size());
    for (const ExpectedRow& row : rows) {
        // Looks for the first row with the same pair, which is what the lookup must return even if
        // a pair stood in the table twice. The loop needs no bound: it stops at the latest at the
        // row itself.
        size_t first = 0;
        while (rows[first].release != row.release || rows[first].serial != row.serial) ++first;
        // The pointers are compared, so the answer has to be that very row of known_stories and
        // not one that looks the same.
        EXPECT_EQ(find_known_story(int16_t(row.release), row.serial.c_str()), &known_stories[first]) << row;
    }
    EXPECT_EQ(find_known_story(2, "941003"), nullptr);  // Adventure's release, another serial
    EXPECT_EQ(find_known_story(3, "941002"), nullptr);  // its serial, another release
    // A serial one character short must not match by its beginning, as "94100" would with 941002.
    EXPECT_EQ(find_known_story(2, "94100"), nullptr);
}

// One story as its header names it, the font the user had chosen, and what the set-up should make
// of both. A null message means that no box may appear, and runs is false for a story that is
// refused. The last four values hold between set-up and tear-down only.
struct EffectCase {
    const char* name;
    int release;
    const char* serial;
    int user_font_height, user_font_width;
    const char* message;  // the one message box, or none
    bool runs;
    const char* title;
    int font_height, font_width, use_colours, ascii_substitutes;  // while the story runs
};

// Without this, GoogleTest would print a case as raw bytes.
void PrintTo(const EffectCase& c, std::ostream* out) { *out << c.name; }

class KnownStoryEffects : public ViewTest, public ::testing::WithParamInterface<EffectCase> {};

// Calls the set-up and the tear-down directly, with a header made by hand and no story loaded. The
// options are checked three times: in force, as the program would save them, and after the reset.
TEST_P(KnownStoryEffects, LastOnlyUntilTheScreenIsReset) {
    const EffectCase& c = GetParam();
    // The fixture's own grid goes first, so that HasGrid below tells what host_init_screen did.
    view().ReleaseGrid();
    header = StoryHeader{};
    header.version = 5;
    header.release = zword(c.release);
    // The copy is bounded by the field's size and ends with a null.
    std::snprintf(header.serial, sizeof header.serial, "%s", c.serial);
    user_options.font_height = c.user_font_height;
    user_options.font_width = c.user_font_width;
    // The set-up is called as at a story's start, with the flag already set; the flag is cleared
    // again before the tear-down.
    user_options.story_running = 1;
    host_init_screen();
    EXPECT_EQ(backend.message_boxes, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    // A refused story leaves screen_ready at 0, no grid, and the idle bar and title. One that only
    // gets a warning is set up like any other.
    EXPECT_EQ(user_options.screen_ready != 0, c.runs);
    EXPECT_EQ(view().HasGrid(), c.runs);
    EXPECT_EQ(backend.menu_bar, c.runs ? 131 : 128);
    EXPECT_EQ(backend.title, c.title);
    EXPECT_EQ(user_options.font_height, c.font_height);
    EXPECT_EQ(user_options.font_width, c.font_width);
    EXPECT_EQ(user_options.use_colours, c.use_colours);
    EXPECT_EQ(user_options.ascii_substitutes, c.ascii_substitutes);
    int use_colours, font_height, font_width;  // what the program writes if it exits now
    host_user_display_options(use_colours, font_height, font_width);
    // This is 1 in every case, even for Journey, which runs with 0 at this moment: the call gives
    // the user's choice, not the value in force.
    EXPECT_EQ(use_colours, 1);
    EXPECT_EQ(font_height, c.user_font_height);
    EXPECT_EQ(font_width, c.user_font_width);

    user_options.use_colours = 0;  // the user's change while the story ran is not kept
    user_options.story_running = 0;
    // The tear-down puts back the values from before the set-up. Journey's 13 by 3 returns to 0 by
    // 0, and the 0 written to use_colours above gives way to 1.
    host_reset_screen();
    EXPECT_EQ(backend.title, "Tellmoor");
    EXPECT_EQ(user_options.font_height, c.user_font_height);
    EXPECT_EQ(user_options.font_width, c.user_font_width);
    EXPECT_EQ(user_options.use_colours, 1);
    EXPECT_EQ(user_options.ascii_substitutes, 1);
}

// The flags add up. Journey's 0x13 is 0x10 for the warning, 0x02 for no colours and 0x01 for the
// 13 by 3 font; Beyond Zork's 0x51 has 0x40, no substitutes, in place of 0x02. A font the user
// chose wins over 0x01, as the 14 by 8 case shows. Flags belong to a release, not a title: Lurking
// Horror 203 runs without a warning, 219 with one.
INSTANTIATE_TEST_SUITE_P(
    Table, KnownStoryEffects,
    ::testing::Values(
        EffectCase{"ZorkZero", 393, "890714", 0, 0, "Zork Zero - Revenge of Megaboz is not supported by Tellmoor",
                   false, "Tellmoor", 0, 0, 1, 1},
        EffectCase{"Journey", 83, "890706", 0, 0, "Journey is not properly supported by Tellmoor", true, "Journey",
                   13, 3, 0, 1},
        EffectCase{"JourneyWithTheUsersFont", 83, "890706", 14, 8, "Journey is not properly supported by Tellmoor",
                   true, "Journey", 14, 8, 0, 1},
        EffectCase{"BeyondZork", 57, "871221", 0, 0, "Beyond Zork is not properly supported by Tellmoor", true,
                   "Beyond Zork", 13, 3, 1, 0},
        EffectCase{"MindForeverVoyaging", 77, "850814", 0, 0, nullptr, true, "A Mind Forever Voyaging", 13, 3, 1, 1},
        EffectCase{"LurkingHorror203", 203, "870506", 0, 0, nullptr, true, "Lurking Horror", 0, 0, 1, 1},
        EffectCase{"LurkingHorror219", 219, "870912", 0, 0, "Lurking Horror is not properly supported by Tellmoor",
                   true, "Lurking Horror", 0, 0, 1, 1},
        EffectCase{"ZorkIWithALetteredSerial", 15, "UG3AU5", 0, 0, nullptr, true, "Zork I - Great Underground Empire",
                   0, 0, 1, 1},
        EffectCase{"KnownReleaseOtherSerial", 2, "941003", 0, 0, nullptr, true, "Tellmoor", 0, 0, 1, 1},
        EffectCase{"Unknown", 1, "240101", 14, 8, nullptr, true, "Tellmoor", 14, 8, 1, 1}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// Whole stories on the interpreter thread, one after another in the same program: the demo
// story, and copies of it that carry a known story's release and serial.
class KnownStoryRun : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The story's own set-up makes the grid, so the one from the fixture is released first.
        view().ReleaseGrid();
        // A prompt for more text would hold the story until a key came, and these tests type none
        // for it.
        host_settings.more_prompts = false;
        // With a font of the user's own, a flagged story would keep that font, and the 13 by 3
        // checked below would not appear.
        user_options.font_height = 0;
        user_options.font_width = 0;
    }
    void TearDown() override {
        // host_settings outlasts the test, so the prompts are switched on again for the tests that
        // follow.
        host_settings.more_prompts = true;
        ViewTest::TearDown();
    }

    // Copies the demo story under another identity and returns the copy's path. A Z-machine header
    // has the release in bytes 2 and 3, high byte first, and the serial in bytes 18 to 23. Release
    // 393 becomes 1 and 137, as 256 + 137 is 393.
    std::string StoryAs(int release, const char* serial) {
        std::ifstream in(TELLMOOR_STORIES "/lantern.z5", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as the
        // declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes[2] = char(release >> 8);
        bytes[3] = char(release);
        // The serial must have exactly six characters: any other length would shift the bytes
        // behind it and spoil the story.
        bytes.replace(18, 6, serial);
        // The serial is also the file's name, so copies with different serials do not overwrite
        // each other.
        std::string path = (folder.path / (std::string(serial) + ".z5")).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Starts the story; returns when it waits for input or has ended.
    void Open(const std::string& path) {
        // Counted before the story opens, so that a thread that ends at once is still noticed.
        ended = backend.ended_threads;
        ASSERT_TRUE(app->Document().OnOpenDocument(path));
        // A refused story does not get as far as waiting for input, so the end of its thread has
        // to end the wait as well.
        ASSERT_TRUE(backend.PumpUntil([&] { return view().IsBlockedForInput() || backend.ended_threads > ended; }));
    }
    // Ends the running story; its exit code.
    int Quit() {
        // Relies on the count that Open took. The check is an EXPECT because GoogleTest's ASSERT
        // macros cannot be used in a function that returns a value.
        backend.Type("quit\r");
        EXPECT_TRUE(backend.PumpUntil([&] { return backend.ended_threads > ended; }));
        return backend.last_exit_code;
    }
    // The user's values as SetUp left them. They have to be back after each story, whatever its
    // flags did.
    void ExpectTheUsersOptions() {
        EXPECT_EQ(user_options.font_height, 0);
        EXPECT_EQ(user_options.font_width, 0);
        EXPECT_EQ(user_options.use_colours, 1);
        EXPECT_EQ(user_options.ascii_substitutes, 1);
    }

    // Holds the story copies and a settings file for as long as the test lasts.
    TempFolder folder;
    // How many threads had ended when the last story was opened; Open and Quit wait for the count
    // to pass it.
    int ended = 0;
};

// Runs three stories in one program, so that anything the first leaves behind shows in the next.
// Journey changes font and colours, Beyond Zork font and substitutes, and the plain demo story
// nothing.
TEST_F(KnownStoryRun, FlaggedStoriesChangeTheOptionsAndTitleOnlyWhileTheyRun) {
    Open(StoryAs(83, "890706"));  // Journey
    EXPECT_EQ(backend.title, "Journey");
    EXPECT_EQ(user_options.font_height, 13);
    EXPECT_EQ(user_options.font_width, 3);
    EXPECT_EQ(user_options.use_colours, 0);
    // The program exits while the story runs: the settings are the user's.
    platform::ProfileStore store((folder.path / "Tellmoor.ini").string());
    save_settings(store);
    // The default of -1 tells a missing key from a stored 0. The options in force are 13, 3 and 0
    // at this point, but 0, 0 and 1 have to be written.
    EXPECT_EQ(store.GetInt("Defaults", "FontHeight", -1), 0);
    EXPECT_EQ(store.GetInt("Defaults", "FontWidth", -1), 0);
    EXPECT_EQ(store.GetInt("Defaults", "UseCols", -1), 1);
    EXPECT_EQ(Quit(), 0);
    EXPECT_EQ(backend.title, "Tellmoor");
    ExpectTheUsersOptions();

    Open(StoryAs(57, "871221"));  // Beyond Zork
    EXPECT_EQ(backend.title, "Beyond Zork");
    EXPECT_EQ(user_options.ascii_substitutes, 0);
    EXPECT_EQ(Quit(), 0);
    ExpectTheUsersOptions();

    Open(TELLMOOR_STORIES "/lantern.z5");
    EXPECT_TRUE(view().IsBlockedForInput());
    EXPECT_EQ(backend.title, "lantern.z5");  // a story that the table does not know
    ExpectTheUsersOptions();
    EXPECT_EQ(Quit(), 0);
    // The list covers the whole test: one warning for each flagged story, in order, and none for
    // the demo story.
    EXPECT_EQ(backend.message_boxes, (std::vector<std::string>{"Journey is not properly supported by Tellmoor",
                                                               "Beyond Zork is not properly supported by Tellmoor"}));
}

TEST_F(KnownStoryRun, ARefusedStoryEndsTheThreadWithCodeOneAndLeavesTheScreenIdle) {
    Open(StoryAs(393, "890714"));  // Zork Zero
    // Open also returns when a story waits for input, so this makes sure that the thread has
    // really ended.
    ASSERT_TRUE(backend.PumpUntil([&] { return backend.ended_threads > ended; }));
    // A story left with "quit" ends with 0, so the code tells a refusal from an ordinary end.
    EXPECT_EQ(backend.last_exit_code, 1);
    EXPECT_EQ(backend.message_boxes,
              std::vector<std::string>{"Zork Zero - Revenge of Megaboz is not supported by Tellmoor"});
    EXPECT_EQ(backend.title, "Tellmoor");
    EXPECT_EQ(backend.menu_bar, 128);
    EXPECT_FALSE(view().HasGrid());
    // The program has to clear the flag itself here; in KnownStoryEffects the test does it.
    EXPECT_EQ(user_options.story_running, 0);
    ExpectTheUsersOptions();
}

// A text in the story's bytes and the cells it should fill. The two can differ in length, because
// a substitute may be longer than one character.
struct CharacterCase {
    int substitutes;
    const char* text;
    std::u16string cells;
};

// Prints the bytes as numbers, since many of them are not printable as they stand.
void PrintTo(const CharacterCase& c, std::ostream* out) {
    *out << (c.substitutes ? "substitutes on:" : "substitutes off:");
    // The step through zbyte makes 0xda print as 218 and not as a negative number where char is
    // signed.
    for (const char* p = c.text; *p; ++p) *out << ' ' << int(zbyte(*p));
}

class PcCharacterTest : public ViewTest, public ::testing::WithParamInterface<CharacterCase> {
protected:
    // A row's cells without the blanks at its end. In a blank row nothing is found, and npos + 1
    // wraps to 0, so the result is empty.
    std::u16string Cells(int row) {
        // RowCells gives a bare pointer with no end mark, so the length has to come from the
        // number of columns.
        std::u16string cells(view().RowCells(row), size_t(view().GetColumns()));
        return cells.substr(0, cells.find_last_not_of(u' ') + 1);
    }
};

// Shows the text twice, as one string on the first row and character by character on the second.
// Both ways have to translate the bytes alike.
TEST_P(PcCharacterTest, StringsAndCharactersShowTheSameCells) {
    const CharacterCase& c = GetParam();
    // Set before any text is shown, since it decides what each byte turns into.
    user_options.ascii_substitutes = c.substitutes;
    view().ReleaseGrid();
    view().PrepareGrid();
    host_display_string(c.text);
    // The host counts rows and columns from 1, so this is the start of the row that Cells calls 1.
    host_set_cursor(2, 1);
    for (const char* p = c.text; *p; ++p) host_display_char(zbyte(*p));
    // The cells are read only after this flush, so that text the display still holds back is on
    // the grid.
    host_flush_display();
    EXPECT_EQ(Cells(0), c.cells);
    EXPECT_EQ(Cells(1), c.cells);
    // The width counts cells, not bytes: with substitutes on, the two bytes 0x9b and 0xa9 are 3
    // wide.
    EXPECT_EQ(host_string_width(c.text), int(c.cells.size()));
}

// The same byte depends on the option: 0xda is the corner of a box with substitutes off and "Th"
// with them on. The byte 0x18 is an arrow in the first case and reaches the cell unchanged in the
// second.
INSTANTIATE_TEST_SUITE_P(Table, PcCharacterTest,
                         ::testing::Values(CharacterCase{0, "\xda\xc4\xc2\xbf", u"┌─┬┐"},
                                           CharacterCase{0, "\xb3 \x18\x19 \xb3", u"│ ↑↓ │"},
                                           CharacterCase{0, "\xc0\xc4\xc1\xd9", u"└─┴┘"},
                                           CharacterCase{0, "\xc3\xc5\xb4\xdb\xb0", u"├┼┤█░"},
                                           CharacterCase{0, "\x9b\xdf", u"¢▀"},
                                           CharacterCase{1, "\x9b\xa9", u"aea"},
                                           CharacterCase{1, "\xda\xc4\x18", u"ThA\x18"},
                                           CharacterCase{0, "Ab\xe0", u"Ab?"}));  // 224 has no character

// A story file's container may name the story: that title is the window's for a story the
// table does not know; the table's own title comes first.
TEST_F(ViewTest, AContainersTitleNamesOnlyAStoryTheTableDoesNotKnow) {
    struct Case {
        int release;
        const char* serial;
        const char* title;
    };
    // Both stories get the same container title. The table has no row for 1/261225, so the window
    // takes that title; it has one for 77/850814, and the row's title wins.
    for (Case c : {Case{1, "261225", "A Lantern in a Box"}, Case{77, "850814", "A Mind Forever Voyaging"}}) {
        view().ReleaseGrid();
        header = StoryHeader{};
        header.version = 5;
        header.release = zword(c.release);
        std::snprintf(header.serial, sizeof header.serial, "%s", c.serial);
        story_title = "A Lantern in a Box";
        user_options.story_running = 1;
        host_init_screen();
        EXPECT_EQ(backend.title, c.title);
        user_options.story_running = 0;
        host_reset_screen();
        // story_title is shared by the whole program, so a title left here would name the stories
        // of later tests.
        story_title.clear();
    }
}

// The manifest's story files whose release and serial are a row's: that row's title and
// effects; every other story keeps the user's options and is named by its file.
class CorpusKnownStories : public ViewTest {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test's body is not run, so a machine without the
        // corpus reports a skip and not a failure.
        if (!fs::is_directory(corpus)) GTEST_SKIP() << "the shared corpus is not at " << corpus;
        ViewTest::SetUp();
    }
    const fs::path corpus = fs::path(TELLMOOR_SHARED) / "corpus";
};

// Loads each story file of the manifest in turn and works out from its row's flags what the set-up
// should do. A story without a row counts as having no flags, so the same checks then expect the
// user's own options.
TEST_F(CorpusKnownStories, GetTheirRowsTitleAndEffects) {
    std::vector<ExpectedRow> rows = expected_rows();
    std::ifstream manifest(corpus / "manifest.tsv");
    int matched = 0, flagged = 0;
    for (std::string line; std::getline(manifest, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        // The size is tested first, so that the indexes are valid. Field 0 is the path, 1 the
        // kind, 3 the release and 4 the serial; lines of other kinds are passed over.
        if (fields.size() < 5 || (fields[1] != "game" && fields[1] != "test")) continue;
        // Points into rows, which stays unchanged in the loop. The first match is taken, as
        // find_known_story does.
        const ExpectedRow* row = nullptr;
        for (const ExpectedRow& candidate : rows)
            if (std::to_string(candidate.release) == fields[3] && candidate.serial == fields[4]) {
                row = &candidate;
                break;
            }
        SCOPED_TRACE(fields[0]);
        view().ReleaseGrid();
        backend.message_boxes.clear();
        reset_globals();
        // load_story takes no argument and finds the file through this path, so it has to be set
        // before the call.
        user_options.story_path = (corpus / fields[0]).string();
        user_options.story_running = 1;
        load_story();
        host_init_screen();
        int flags = row ? row->flags : 0;
        std::string title = row ? row->title : "";
        std::vector<std::string> messages;
        // Bit 0x20 refuses the story and 0x10 only warns. No row has both, so there is one message
        // at most.
        if (flags & 0x20) messages.push_back(title + " is not supported by Tellmoor");
        if (flags & 0x10) messages.push_back(title + " is not properly supported by Tellmoor");
        EXPECT_EQ(backend.message_boxes, messages);
        EXPECT_EQ(user_options.screen_ready == 0, (flags & 0x20) != 0);
        // A story that the table does not know is named by its Blorb title or its file.
        std::string unknown = story_title.empty() ? fs::path(fields[0]).filename().string() : story_title;
        // A refused story leaves the program's name in the window, even though its row has a
        // title.
        EXPECT_EQ(backend.title, row ? (flags & 0x20 ? "Tellmoor" : title) : unknown);
        // Bit 0x01 works here because the user has chosen no font. Bits 0x02 and 0x40 switch
        // something off, so their options are 0 when the bit is set. Flags of 0x51 give height 13,
        // colours 1 and substitutes 0.
        EXPECT_EQ(user_options.font_height, flags & 0x01 ? 13 : 0);
        EXPECT_EQ(user_options.use_colours, flags & 0x02 ? 0 : 1);
        EXPECT_EQ(user_options.ascii_substitutes, flags & 0x40 ? 0 : 1);
        free_story();
        user_options.story_running = 0;
        // Puts the user's options back, so that the next story of the manifest does not start with
        // this one's font or colours.
        host_reset_screen();
        matched += row != nullptr;
        flagged += flags != 0;
    }
    // If nothing matched, the loop would have tested unknown stories only and still passed. A
    // manifest that cannot be opened yields no lines and fails here too.
    EXPECT_GT(matched, 0) << "no story of the corpus is known";
    std::printf("%d known stories in the corpus, %d of them flagged\n", matched, flagged);
}
