// Tests of Z-string decoding, the interpreter's printers and the print opcodes.
#include "core/text.h"

#include <cstring>
#include <vector>

#include "core/dictionary.h"
#include "core/output.h"
#include "tests/core/machine_test.h"
#include "tests/fixtures/text/zchars.h"

namespace {

// The Z-characters of lower-case letters and blanks in A0.
std::vector<int> letters(const char* text) {
    std::vector<int> z;
    for (const char* p = text; *p; ++p) z.push_back(*p == ' ' ? 0 : *p - 'a' + 6);
    return z;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Text : public MachineTest {
protected:
    static constexpr uint32_t string_at = 0x2000;
    static constexpr uint32_t abbreviations_at = 0x2400;

    static void put_string(StoryBuilder& story, uint32_t at, const std::vector<int>& z) {
        for (zword w : pack_zchars(z)) {
            story.word(at, w);
            at += 2;
        }
    }
    // Abbreviation n (bank × 32 + index) is the string at 0x2500 + 0x20 n.
    static void put_abbreviation(StoryBuilder& story, int n, const std::vector<int>& z) {
        story.word(24, abbreviations_at);
        uint32_t at = 0x2500 + 0x20 * n;
        story.word(abbreviations_at + 2 * n, int(at / 2));
        put_string(story, at, z);
    }
    // What the screen shows, rows joined by new lines, blank rows before and after dropped.
    static std::string shown() {
        flush_word_buffer();
        std::string text = fake.screen();
        text.erase(0, text.find_first_not_of('\n'));
        return text;
    }
    std::string decoded(StoryBuilder& story, const std::vector<int>& z) {
        put_string(story, string_at, z);
        start_story(story.save(dir));
        decode_text(text_byte_address, string_at);
        return shown();
    }
};

TEST_F(Text, DecodesTheAlphabetsShiftsAndLocksOfEachVersion) {
    struct Case {
        int version;
        std::vector<int> z;
        const char* text;
    };
    const Case cases[] = {
        {3, letters("hello world"), "hello world"},
        {3, {4, 13, 14}, "Hi"},                              // A1 for one character
        {3, {5, 8, 0, 5, 9}, "0 1"},                         // A2 for one character; 0 is a blank
        {3, {5, 18, 5, 23, 5, 31}, ".#)"},                   // the A2 punctuation
        {3, {6, 5, 7, 7}, "a\nb"},                           // A2 7 is a new line
        {3, {4, 5, 8}, "0"},                                 // a second shift replaces the first
        {2, {6, 3, 7, 7}, "a\nb"},                           // 3 shifts to A2 for one character
        {2, {6, 5, 7, 8}, "a\n0"},                           // a lock outlasts the new line
        {2, {5, 8, 9, 2, 6, 10}, "01a2"},                    // lock A2; 2 shifts up from the lock to A0
        {2, {4, 7, 8, 3, 9, 10}, "BCdE"},                    // lock A1; 3 shifts down to A0 for one
        {2, {4, 7, 4, 8, 5, 10}, "B0E"},                     // locks move from the lock
        {1, {6, 2, 1, 7}, "a\nb"},                           // 1 is a new line in any alphabet
        {1, {3, 7, 3, 27}, "0<"},                            // the version 1 A2 row
        {1, {4, 13, 10, 17, 17, 20}, "HELLO"},
        {1, {5, 7, 8, 3, 9}, "01D"},
        {5, {5, 6, 1, 5}, "%"},                              // a 10-bit code
        {5, {5, 6, 3}, ""},                                  // half a code at the end
        {5, {5, 6, 1, 5, 5, 6, 3, 30}, "%~"},
        {5, {6, 5}, "a"},                                    // a shift at the end
    };
    for (const Case& c : cases) {
        StoryBuilder story(c.version);
        EXPECT_EQ(decoded(story, c.z), c.text) << "version " << c.version;
    }
}

TEST_F(Text, AnEscapeMayStraddleTwoWords) {
    // Words (5 6 1) (5 6 6): the escape's high half ends the first word, its low half opens
    // the second.
    StoryBuilder story(3);
    EXPECT_EQ(decoded(story, {5, 6, 1, 5, 6, 6}), "%aa");
}

TEST_F(Text, AStoryAlphabetTableReplacesTheBuiltInOnes) {
    StoryBuilder story(3);
    story.word(52, 0x2200);
    for (int i = 0; i < 78; ++i) story.byte(0x2200 + i, "zyxwvutsrqponmlkjihgfedcba"[i % 26] - (i / 26 == 1 ? 32 : 0));
    EXPECT_EQ(decoded(story, {6, 7, 4, 6}), "zyZ");
    EXPECT_EQ(alphabets()[26 * 2], 'z');
}

TEST_F(Text, AbbreviationsExpandOneLevelDeep) {
    StoryBuilder story(3);
    put_abbreviation(story, 0, letters("the"));
    put_abbreviation(story, 33, letters("lamp"));
    put_abbreviation(story, 66, {24, 1, 0, 24});      // "s", abbreviation 0 (not expanded), "s"
    put_abbreviation(story, 1, letters("ab") + std::vector<int>{1, 1});  // refers to itself
    EXPECT_EQ(decoded(story, std::vector<int>{1, 0, 0, 2, 1, 0, 3, 2, 0, 1, 1}), "the lamp ss ab");
}

TEST_F(Text, Version2HasOneAbbreviationBank) {
    StoryBuilder story(2);
    put_abbreviation(story, 5, letters("ox"));
    EXPECT_EQ(decoded(story, {1, 5, 2, 6}), "oxA") << "2 is a shift, not a bank";
}

// Strings without an end mark: the story's last word is decoded; a word that would take its
// second byte from past the end is not.
TEST_F(Text, StringsStopAtTheEndOfTheImage) {
    const zword abc = pack_zchars(letters("abc"))[0] & 0x7FFF;
    const zword def = pack_zchars(letters("def"))[0] & 0x7FFF;
    struct Case {
        uint32_t at;
        std::vector<int> bytes;
        const char* shown;
    };
    for (const Case& c : {Case{0x2FFC, {abc >> 8, abc & 0xFF, def >> 8, def & 0xFF}, "abcdef"},
                          Case{0x2FFD, {abc >> 8, abc & 0xFF, def >> 8}, "abc"}}) {
        StoryBuilder story(3, 0x3000);
        for (size_t i = 0; i < c.bytes.size(); ++i) story.byte(c.at + uint32_t(i), c.bytes[i]);
        start_story(story.save(dir));
        decode_text(text_byte_address, zword(c.at));
        flush_word_buffer();
        EXPECT_EQ(fake.output, c.shown) << c.at;
    }
}

TEST_F(Text, ByteAddressesWrapAtTheTopOfMemory) {
    StoryBuilder story(3, 0x10400);
    story.word(0xFFFE, pack_zchars(letters("abc"))[0] & 0x7FFF);
    story.word(2, pack_zchars(letters("xyz"))[0]);  // the release word, end-marked
    start_story(story.save(dir));
    story_image[1] = 0x06;  // the header's first word reads as " sa"
    decode_text(text_byte_address, 0xFFFE);
    EXPECT_EQ(shown(), "abc saxyz");
}

TEST_F(Text, PackedAddressesUnpackByVersion) {
    struct Case {
        int version;
        uint32_t at;
        int packed;
    };
    for (Case c : {Case{3, 0x2000, 0x1000}, Case{5, 0x2000, 0x800}, Case{8, 0x2000, 0x400}, Case{7, 0x2000, 0x600}}) {
        StoryBuilder story(c.version);
        story.word(42, 0x100);  // strings offset, versions 6 and 7: 8 × 0x100 = 0x800
        put_string(story, c.at, letters("ok"));
        story.code(op1(13, large(c.packed)) + quit);
        ASSERT_EQ(run(story), RunEnd::quit) << c.version;
        EXPECT_EQ(shown(), "ok") << c.version;
    }
}

TEST_F(Text, PrintAtAnIllegalAddressPrintsNothing) {
    StoryBuilder story(5);
    story.code(op1(13, large(0x1100)) + op2(13, small(g0), small(1)) + quit);  // 0x4400: past the story
    user_options.ignore_errors = 0;
    EXPECT_EQ(run(story), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Print at illegal address");
    user_options.ignore_errors = 1;
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 1);
    EXPECT_EQ(fake.output, "");
}

TEST_F(Text, IntoEntryTakesTheEntryWordsOnlyAndNoNewLinesOrAbbreviations) {
    StoryBuilder story(5);
    put_string(story, string_at, letters("abcdefghijkl"));
    put_string(story, string_at + 0x10, {6, 5, 7, 1, 0, 7});
    put_abbreviation(story, 0, letters("zz"));
    start_story(story.save(dir));
    decode_text(text_into_entry, string_at);
    EXPECT_STREQ(entry_text, "abcdefghi");
    decode_text(text_into_entry, string_at + 0x10);
    EXPECT_STREQ(entry_text, "ab");
    EXPECT_EQ(shown(), "");
}

TEST_F(Text, PrintNumberIsSignedDecimal) {
    StoryBuilder story(5);
    start_story(story.save(dir));
    for (int value : {0, 7, -1, 10000, 32767, -32768, 100, -905}) {
        print_number(zword(value));
        print_cstring(" ");
    }
    EXPECT_EQ(shown(), "0 7 -1 10000 32767 -32768 100 -905");
}

TEST_F(Text, ObjectNamesAndTheirStandIns) {
    StoryBuilder story(3);
    auto name = [&](int object, uint32_t table, std::vector<zword> words) {
        story.word(StoryBuilder::objects + 62 + 9 * (object - 1) + 7, int(table));
        story.byte(table, int(words.size()));
        for (size_t i = 0; i < words.size(); ++i) story.word(table + 1 + 2 * i, words[i]);
    };
    name(1, 0x600, pack_zchars(letters("brass lamp")));
    name(27, 0x640, {});
    name(28, 0x660, {0x94A5});
    story.code(op1(10, small(1)) + op1(10, small(27)) + op1(10, small(28)) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(shown(), "brass lampobject#27object#28");
}

TEST_F(Text, PrintOpcodes) {
    StoryBuilder story(5);
    std::vector<zword> hi = pack_zchars(letters("hi"));
    zword routine = story.routine(0x2000, 0, Code{0xB3, hi[0] >> 8, hi[0] & 0xFF});  // print_ret "hi"
    story.code(opv(0, {large(routine)}) + Code{g0} + Code{0xB2, hi[0] >> 8, hi[0] & 0xFF} +  // print "hi"
               op0(11) + opv(5, {large(0x41)}) + opv(6, {large(0xFFF6)}) + quit);      // new_line, A, -10
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 1) << "print_ret returns true";
    EXPECT_EQ(shown(), "hi\nhi\nA-10");
}

TEST_F(Text, PrintFormPrintsEachLineOnItsOwn) {
    StoryBuilder story(6);
    // "ab", "c" and "def"; then a table whose first length is 0.
    const int table[] = {0, 2, 'a', 'b', 0, 1, 'c', 0, 3, 'd', 'e', 'f', 0, 0};
    uint32_t at = 0x600;
    for (int b : table) story.byte(at++, b);
    const int empty[] = {0, 0, 0, 2, 'x', 'y'};
    at = 0x700;
    for (int b : empty) story.byte(at++, b);
    story.code(opext(26, {large(0x600)}) + opext(26, {large(0x700)}) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(shown(), "ab\nc\ndef") << "nothing after the last line, nothing for the empty table";
}

TEST_F(Text, CStringsTurnNewLineCharactersIntoNewLines) {
    StoryBuilder story(5);
    start_story(story.save(dir));
    print_cstring("one\ntwo");
    EXPECT_EQ(shown(), "one\ntwo");
}

TEST_F(Text, SubstitutePairsCoverTheExtraCharacters) {
    EXPECT_EQ(std::strlen(substitute_pairs), 138u);
    auto pair = [](int c) { return std::string(substitute_pairs + 2 * (c - 155), 2); };
    EXPECT_EQ(pair(155), "ae");
    EXPECT_EQ(pair(161), "ss");
    EXPECT_EQ(pair(162), ">>");
    EXPECT_EQ(pair(164), "e ");
    EXPECT_EQ(pair(211), "ae");
    EXPECT_EQ(pair(215), "th");
    EXPECT_EQ(pair(218), "Th");
    EXPECT_EQ(pair(219), "L ");
    EXPECT_EQ(pair(221), "OE");
    EXPECT_EQ(pair(223), "? ");
}

}  // namespace
