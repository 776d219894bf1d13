// unicode_test.cpp: characters beyond ASCII in the core: the character map (the default table
// and a story's own), print_unicode and check_unicode, the transcript and output stream 3,
// the recording and its playback in UTF-8, and set_font's answers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/output.h"
#include "core/streams.h"
#include "core/text.h"
#include "core/windows.h"
#include "host/host_common.h"
#include "tests/core/machine_test.h"

namespace {

Code print_char(int c) { return opv(5, {large(c)}); }
Code print_unicode(int c) { return opext(11, {large(c)}); }
Code check_unicode(int c, int result) { return opext(12, {large(c)}) + Code{result}; }
Code set_font(int font, int result) { return opext(4, {small(font)}) + Code{result}; }
Code output_stream(int n) { return opv(19, {large(n & 0xFFFF)}); }
Code redirect(int table) { return opv(19, {small(3), large(table)}); }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool shows_everything(char32_t) { return true; }

// A header extension at 0x600 whose word 3 points to a Unicode table at 0x620 for 155 on.
void add_unicode_table(StoryBuilder& story, std::initializer_list<int> characters) {
    story.word(54, 0x600);
    story.word(0x600, 3);
    story.word(0x606, 0x620);
    story.byte(0x620, int(characters.size()));
    int at = 0x621;
    for (int c : characters) {
        story.word(uint32_t(at), c);
        at += 2;
    }
}

}  // namespace

class UnicodeTest : public MachineTest {
protected:
    void TearDown() override {
        MachineTest::TearDown();
        build_display_map(nullptr);  // the display of ASCII only, for the other tests
        build_character_map();
    }
    // Runs the code on a display that shows every character, or ASCII only.
    RunEnd run_on_display(bool shows_all, const Code& body) {
        build_display_map(shows_all ? shows_everything : nullptr);
        StoryBuilder story(5);
        story.code(body + quit);
        start_story(story.save(dir));
        return continue_story();
    }
    // Runs the code with the transcript on and returns what the transcript holds.
    std::string transcript_of(StoryBuilder& story, const Code& body) {
        std::string path = dir.file("story.scr");
        story.code(output_stream(2) + body + op0(11) + output_stream(-2) + quit);
        start_story(story.save(dir));
        build_character_map();
        fake.file_answers.push_back(path);
        EXPECT_EQ(continue_story(), RunEnd::quit);
        return read_file(path);
    }
};

TEST_F(UnicodeTest, TheDefaultTableGivesTheStandardsCharactersAndNoneFrom224) {
    build_character_map();
    EXPECT_EQ(zscii_unicode[155], u'ä');
    EXPECT_EQ(zscii_unicode[211], u'æ');
    EXPECT_EQ(zscii_unicode[220], u'œ');
    EXPECT_EQ(zscii_unicode[223], u'¿');
    EXPECT_EQ(zscii_unicode[224], 0);
    EXPECT_EQ(zscii_unicode[127], 0);
    EXPECT_EQ(zscii_of_unicode(U'Œ'), 221);
    EXPECT_EQ(zscii_of_unicode(U'a'), 'a');
    EXPECT_EQ(zscii_of_unicode(U'€'), 0);
    EXPECT_EQ(zscii_of_unicode(U'\n'), 0);
}

TEST_F(UnicodeTest, TheTranscriptIsUtf8ThroughTheMap) {
    StoryBuilder story(5);
    // ä by its code, € and Ж without one, 224 standing for nothing.
    std::string text = transcript_of(story, print_char(155) + print_unicode(0x20AC) + print_unicode(0x416) + print_char(224));
    EXPECT_EQ(text, "ä€Ж?\n");
}

TEST_F(UnicodeTest, AStorysOwnTableReplacesTheDefault) {
    StoryBuilder story(5);
    add_unicode_table(story, {0x20AC, 0xA9, 0x2122});
    std::string text = transcript_of(story, print_char(155) + print_char(156) + print_char(157) + print_char(158) +
                                                print_unicode(0x2122) + print_unicode(0xE4));
    // 158 lies past the table's three entries; ä has no code in this story.
    EXPECT_EQ(text, "€©™?™ä\n");
    EXPECT_EQ(zscii_of_unicode(U'™'), 157);
    EXPECT_EQ(zscii_of_unicode(U'ä'), 0);
}

TEST_F(UnicodeTest, ATableThatRunsPastTheStoryGivesOnlyTheEntriesInside) {
    StoryBuilder story(5, 0x4000);
    story.word(54, 0x600);
    story.word(0x600, 3);
    story.word(0x606, 0x3FFC);
    story.byte(0x3FFC, 97);  // claims all of 155..251
    story.word(0x3FFD, 0x20AC);
    story.code(quit);
    start_story(story.save(dir));
    build_character_map();
    EXPECT_EQ(zscii_unicode[155], u'€');
    EXPECT_EQ(zscii_unicode[156], 0);
    EXPECT_EQ(zscii_unicode[251], 0);
}

// Stream 3 stores the ZSCII code of a character that has one and "?" for one that has none;
// a printed code 3, which has no character, cannot pass for the start of an escape.
TEST_F(UnicodeTest, OutputStreamThreeStoresCodesOrQuestionMarks) {
    StoryBuilder story(5);
    story.code(redirect(0x400) + print_unicode('A') + print_unicode(0xE4) + print_unicode(0x20AC) + print_char(3) +
               print_char('z') + output_stream(-3) + quit);
    start_story(story.save(dir));
    ASSERT_EQ(continue_story(), RunEnd::quit);
    // The story's own code 3 stands for no character: it stores nothing.
    ASSERT_EQ(get_word(0x400), 4);
    EXPECT_EQ(get_byte(0x402), 'A');
    EXPECT_EQ(get_byte(0x403), 155);
    EXPECT_EQ(get_byte(0x404), '?');
    EXPECT_EQ(get_byte(0x405), 'z');
}

TEST_F(UnicodeTest, ACharacterWithoutACodeIsOneCellWide) {
    char text[2 * unicode_escape_length + 2] = {};
    put_unicode_escape(text, u'Ж');
    text[unicode_escape_length] = 'x';
    put_unicode_escape(text + unicode_escape_length + 1, u'\uFFFF');
    EXPECT_EQ(host_string_width(text), 3);
    text[unicode_escape_length + 3] = 0;  // an escape cut short reads as its bytes, never past the end
    EXPECT_GE(host_string_width(text), 2);
}

struct CheckCase {
    bool display_shows_all;
    int character;
    int answer;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << (c.display_shows_all ? "full display, U+" : "ASCII display, U+") << std::hex << c.character;
}

class CheckUnicodeTest : public UnicodeTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckUnicodeTest, AnswersWhatTheDisplayShowsAndWhatCanBeTyped) {
    ASSERT_EQ(run_on_display(GetParam().display_shows_all, check_unicode(GetParam().character, g0)), RunEnd::quit);
    EXPECT_EQ(global(g0), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckUnicodeTest,
                         ::testing::Values(CheckCase{false, 'A', 3}, CheckCase{true, 'A', 3},
                                           CheckCase{true, 0xE4, 3},     // ä: ZSCII 155
                                           CheckCase{false, 0xE4, 2},    // shown as "ae"
                                           CheckCase{true, 0x416, 1},    // Ж: shown, no code
                                           CheckCase{false, 0x416, 0},
                                           CheckCase{true, 0x20AC, 1}));

struct FontCase {
    bool display_shows_all;
    int font;
    int answer;
    int font_after;
};

void PrintTo(const FontCase& c, std::ostream* out) {
    *out << (c.display_shows_all ? "full display, font " : "ASCII display, font ") << c.font;
}

class SetFontTest : public UnicodeTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(SetFontTest, AnswersThePreviousFontOrZeroWhenItIsNotThere) {
    ASSERT_EQ(run_on_display(GetParam().display_shows_all, set_font(GetParam().font, g0)), RunEnd::quit);
    EXPECT_EQ(global(g0), GetParam().answer);
    EXPECT_EQ(windows[0].font_number, GetParam().font_after);
}

INSTANTIATE_TEST_SUITE_P(Table, SetFontTest,
                         ::testing::Values(FontCase{true, 3, 1, 3}, FontCase{false, 3, 0, 1},
                                           FontCase{true, 2, 0, 1}, FontCase{true, 4, 1, 4},
                                           FontCase{true, 1, 1, 1},
                                           FontCase{true, 0, 1, 1}));  // 0 asks for the current font

TEST_F(UnicodeTest, TheRecordingHoldsUtf8AndPlaybackDecodesIt) {
    StoryBuilder story(5);
    story.code(quit);
    start_story(story.save(dir));
    build_character_map();
    std::string path = dir.file("input.rec");
    fake.file_answers.push_back(path);
    record_open();
    record_line("\x9b" "b\xe0", 13);  // ä, b, and 224, which stands for no character
    record_close();
    EXPECT_EQ(read_file(path), "äb[224]\n");

    // ä, then € (no code in this story) and a byte that is no UTF-8, both dropped.
    std::ofstream(path, std::ios::binary) << "\xC3\xA4\xE2\x82\xAC\xC3x[155]\n";
    fake.file_answers.push_back(path);
    fake.press('y');
    replay_open();
    ASSERT_TRUE(replay_active);
    char line[20] = {};
    EXPECT_EQ(replay_line(line, 19), 13);
    EXPECT_EQ(std::string(line), "\x9bx\x9b");
}
