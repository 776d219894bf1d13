// Tests of word encoding, dictionary search, tokenising and word completion.
#include "core/dictionary.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "core/text.h"
#include "tests/core/machine_test.h"
#include "tests/fixtures/text/zchars.h"

namespace {

// Lacks its last character: the tests append the version digit, which gives words.z3 or words.z5.
const std::string words_fixture = std::string(TELLMOOR_FIXTURES) + "/text/words.z";

// The dictionary form: 6 Z-characters in versions 1-3, 9 from version 4.
std::vector<zword> packed_code(int version, std::vector<int> z) {
    // Fills up with Z-character 5, the usual padding, and would cut a longer list. Three
    // Z-characters go into a word, so the result has 2 words up to version 3 and 3 words after
    // that.
    z.resize(version <= 3 ? 6 : 9, 5);
    return pack_zchars(z);
}

// Encodes through the shared buffers: the word goes into entry_text and the code comes out in
// entry_code. A story must be loaded, since the form depends on header.version.
std::vector<zword> encoded(const char* word) {
    std::strncpy(entry_text, word, 9);
    // strncpy writes no end mark when the word has nine letters or more, so it is set here;
    // kaleidoscope goes in as kaleidosc.
    entry_text[9] = 0;
    encode_entry(5);
    return std::vector<zword>(entry_code, entry_code + (header.version <= 3 ? 2 : 3));
}

// Reads the code part of a dictionary entry from the story image, in the same form as encoded()
// returns it, so that the two can be compared directly.
std::vector<zword> entry_words(zword entry) {
    std::vector<zword> words;
    for (int k = 0; k < (header.version <= 3 ? 2 : 3); ++k) words.push_back(get_word(zword(entry + 2 * k)));
    return words;
}

// One record of the parse buffer. The entry is 0 for a word that isn't in the dictionary, and the
// position counts bytes from the start of the text buffer, not from its first letter.
struct ParseEntry {
    zword entry;
    int length;
    int position;
    bool operator==(const ParseEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ParseEntry& e) {
    return out << "{" << e.entry << ", " << e.length << ", " << e.position << "}";
}

// The tests share the story image and the entry buffers of the interpreter. The usual order is
// load, which replaces the image, then write_dictionary, which needs the loaded version to encode
// its words, and then tokenise or lookup_word.
class Dictionary : public MachineTest {
protected:
    static constexpr zword dictionary_at = 0x2000;
    static constexpr zword text_at = 0x400;
    static constexpr zword parse_at = 0x500;
    // Filled by write_dictionary and kept from one call to the next; a word written again gets its
    // latest address.
    std::map<std::string, zword> entries;

    void TearDown() override {
        // The options are global, so this one is put back even if a test stopped before doing so
        // itself.
        user_options.expand_abbreviations = 0;
        MachineTest::TearDown();
    }

    // Loads a story of our own whose main dictionary lies at dictionary_at.
    void load(int version, uint32_t size = 0x4000) {
        // Only the header word for the dictionary address has to be in the file. The dictionary
        // itself is written into memory after the start.
        StoryBuilder story(version, size);
        story.word(8, dictionary_at);
        start_story(story.save(dir));
    }

    // Writes a dictionary into the loaded image: sorted by code, or in the given order with
    // a negative count. Entries are 7 bytes; entries[word] is each word's address.
    void write_dictionary(zword at, const std::string& separators, const std::vector<std::string>& words,
                          bool sorted = true) {
        // Pairs sort by their code first, which is the order that a binary search over the entries
        // relies on.
        std::vector<std::pair<std::vector<zword>, std::string>> codes;
        for (const std::string& w : words) codes.push_back({encoded(w.c_str()), w});
        if (sorted) std::sort(codes.begin(), codes.end());
        zword p = at;
        story_image[p++] = zbyte(separators.size());
        for (char c : separators) story_image[p++] = zbyte(c);
        story_image[p++] = 7;
        int count = int(words.size());
        // A negative count marks the dictionary as unsorted: five words are stored as -5, which is
        // 0xFFFB.
        put_word_raw(p, zword(sorted ? count : -count));
        p += 2;
        for (auto& [code, w] : codes) {
            entries[w] = p;
            for (size_t k = 0; k < code.size(); ++k) put_word_raw(zword(p + 2 * k), code[k]);
            // An entry is always 7 bytes, so the code is followed by 3 data bytes up to version 3
            // and by 1 from version 4. This function leaves those bytes as they were.
            p += 7;
        }
    }

    // Lays out the text buffer as its version expects. Up to version 4 the letters start at byte 1
    // and end at a zero; from version 5 byte 1 holds their number and they start at byte 2.
    // Without the terminator, the tests can show which limit ends the text.
    void put_text(const std::string& text, int maximum = 60, bool terminate = true) {
        story_image[text_at] = zbyte(maximum);
        int first = header.version <= 4 ? 1 : 2;
        if (first == 2) story_image[text_at + 1] = zbyte(text.size());
        std::memcpy(story_image + text_at + first, text.data(), text.size());
        if (terminate) story_image[text_at + first + text.size()] = 0;
    }

    // Dictionary 0 stands for the main one of the story. The first byte of the parse buffer has to
    // be set before the call, as it gives the number of words there is room for.
    std::vector<ParseEntry> tokenise(const std::string& text, int maximum_words = 10, zword dictionary = 0,
                                     int flag = 0) {
        put_text(text);
        story_image[parse_at] = zbyte(maximum_words);
        tokenise_text(text_at, parse_at, dictionary, flag);
        return parsed();
    }

    // Byte 1 of the parse buffer holds the number of words. The records start at byte 2 and take 4
    // bytes each: the entry address as a word, then the length and the position as bytes.
    static std::vector<ParseEntry> parsed() {
        std::vector<ParseEntry> result;
        for (int i = 0; i < get_byte(parse_at + 1); ++i) {
            zword record = zword(parse_at + 2 + 4 * i);
            result.push_back({get_word(record), get_byte(record + 2), get_byte(record + 3)});
        }
        return result;
    }
};

TEST_F(Dictionary, EncodesWordsInTheFormOfEachVersion) {
    struct Case {
        int version;
        const char* word;
        std::vector<int> z;
    };
    const Case cases[] = {
        {3, "lamp", {17, 6, 18, 21}},
        {3, "examined", {10, 29, 6, 18, 14, 19}},  // only six Z-characters count
        {5, "lantern", {17, 6, 19, 25, 10, 23, 19}},
        {5, "kaleidoscope", {16, 6, 17, 10, 14, 9, 20, 24, 8}},
        {3, "Lamp", {4, 17, 6, 18, 21}},          // A1 by a single shift
        {2, "Lamp", {2, 17, 6, 18, 21}},          // versions 1-2 shift with 2 and 3
        {5, "a1", {6, 5, 9}},                     // A2 from version 2: blank, caret, then digits
        {1, "a<", {6, 3, 27}},                    // the version 1 A2 row has '<'
        {1, "0", {3, 7}},                         // and its Z-character 7 is the digit 0
        {5, "%", {5, 6, 1, 5}},                   // no alphabet: a 10-bit escape
        {5, "abcdefgh%", {6, 7, 8, 9, 10, 11, 12, 13, 5}},  // an escape cut at nine
        {5, "a b", {6, 0, 7}},                    // a blank is Z-character 0
        {5, "^", {5, 6, 2, 30}},                  // the caret's A2 place prints a new line
    };
    // A character outside the alphabets is written as 5, 6 and then its code in two halves of five
    // bits: the percent sign is 37 = 1 * 32 + 5, the caret 94 = 2 * 32 + 30. After eight letters
    // there is room only for the 5 of such an escape.
    for (const Case& c : cases) {
        load(c.version);
        EXPECT_EQ(encoded(c.word), packed_code(c.version, c.z)) << "version " << c.version << " " << c.word;
    }
}

TEST_F(Dictionary, EncodingOfBlankAndCaretDecodesBackToThem) {
    load(5);
    for (const char* word : {"a b", "^x"}) {
        encoded(word);
        // Puts the code into story memory, because decode_text reads from an address there.
        for (int k = 0; k < 3; ++k) put_word_raw(zword(0x2100 + 2 * k), entry_code[k]);
        decode_text(text_into_entry, 0x2100);
        EXPECT_STREQ(entry_text, word);
    }
}

TEST_F(Dictionary, AStoryAlphabetTableChangesTheEncoding) {
    StoryBuilder story(5);
    // Header word 52 gives the address of the story's own alphabet table: three rows of 26
    // characters, for A0, A1 and A2.
    story.word(52, 0x2200);
    // A0 holds the letters backwards, A1 and A2 are the built-in ones.
    for (int i = 0; i < 26; ++i) {
        story.byte(0x2200 + i, 'z' - i);
        story.byte(0x2200 + 26 + i, 'A' + i);
        story.byte(0x2200 + 52 + i, " ^0123456789.,!?_#'\"/\\-:()"[i]);
    }
    start_story(story.save(dir));
    // Z-character 6 is the first letter of A0, so z and y become 6 and 7; with the built-in
    // alphabet they would be 31 and 30.
    EXPECT_EQ(encoded("zy"), packed_code(5, {6, 7}));
}

// The words of a dictionary made by Inform are found, encoded exactly as the compiler did.
TEST_F(Dictionary, FindsTheWordsOfACompiledDictionary) {
    for (const char* version : {"3", "5"}) {
        start_story(words_fixture + version);
        for (const char* word : {"lamp", "lantern", "examine", "take", "north", "wait", "again", "brass",
                                 "zyzzyva", "a", "xyzzy", "kaleidoscope"}) {
            std::vector<zword> code = encoded(word);
            // lookup_word takes its word from entry_text, which encoded() has just filled.
            zword entry = lookup_word(5, header.dictionary);
            ASSERT_NE(entry, 0) << "version " << version << " " << word;
            EXPECT_EQ(entry_words(entry), code);
        }
        // The fifth letter is still within the six Z-characters of version 3, so this word must
        // not match lamp.
        std::strcpy(entry_text, "lamps");
        EXPECT_EQ(lookup_word(5, header.dictionary), 0);
    }
}

// The entries of real stories' dictionaries that hold a plain word (lower-case letters, the
// end mark on the last word) decode to a text that looks the entry up again. Others need not:
// some lack the end mark, some end in half an escape.
TEST_F(Dictionary, EntriesOfRealStoriesDecodeToWordsThatFindThemAgain) {
    std::string corpus = std::string(TELLMOOR_SHARED) + "/corpus/games/jericho/";
    // The corpus is optional, but once its directory exists each of the named games has to be
    // there.
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
    for (const char* name : {"zork1.z5", "hhgg.z3", "planetfall.z3", "curses.z5", "lostpig.z8", "anchor.z8"}) {
        ASSERT_TRUE(std::filesystem::exists(corpus + name)) << name;
        start_story(corpus + name);
        zword dictionary = header.dictionary;
        int separators = get_byte(dictionary);
        int length = get_byte(zword(dictionary + separators + 1));
        int count = int16_t(get_word(zword(dictionary + separators + 2)));
        zword start = zword(dictionary + separators + 4);
        int plain = 0;
        for (int i = 0; i < count; ++i) {
            zword entry = zword(start + i * length);
            // The top bit of the last code word is the end mark. Decoding an entry without it
            // would run on into the data bytes.
            if (!(entry_words(entry).back() & 0x8000)) continue;
            decode_text(text_into_entry, entry);
            if (std::strspn(entry_text, "abcdefghijklmnopqrstuvwxyz") != std::strlen(entry_text)) continue;
            ++plain;
            EXPECT_EQ(lookup_word(5, dictionary), entry) << name << " " << entry_text;
        }
        // Makes sure that the filters above didn't pass over so many entries that the test shows
        // little.
        EXPECT_GT(plain, count * 9 / 10) << name;
    }
}

// Entries off the path of a binary search hold the word itself, so a search that read any of
// them would return the wrong address: finding the right one shows it read only the ~log2
// entries on its path.
TEST_F(Dictionary, SortedLookupReadsOnlyTheEntriesOnItsPath) {
    // 1500 entries of 7 bytes take 10500 bytes from 0x2004 on and end at 0x4908, beyond the
    // default image of 0x4000.
    load(5, 0x8000);
    const int count = 1500;
    const zword start = dictionary_at + 4;
    std::vector<zword> target = encoded("lantern");
    for (int wanted : {0, 1, 700, 1234, count - 1}) {
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k) put_word_raw(zword(start + 7 * i + 2 * k), target[k]);
        int low = 0, high = count - 1, reads = 1;
        // Walks the binary search for the wanted entry and gives each entry it meets on the way a
        // code below or above the word. For entry 700 the path is 749, 374, 561, 655, 702, 678,
        // 690, 696, 699 and 700, which makes ten reads. The lookup has to halve its range in the
        // same way, or it lands on an entry that still holds the word.
        for (int index = (low + high) / 2; index != wanted; index = (low + high) / 2, ++reads) {
            zword below = index < wanted ? 0x0000 : 0xFFFF;
            for (int k = 0; k < 3; ++k) put_word_raw(zword(start + 7 * index + 2 * k), below);
            if (index < wanted)
                low = index + 1;
            else
                high = index - 1;
        }
        story_image[dictionary_at] = 0;
        story_image[dictionary_at + 1] = 7;
        put_word_raw(dictionary_at + 2, count);
        std::strcpy(entry_text, "lantern");
        EXPECT_EQ(lookup_word(5, dictionary_at), start + 7 * wanted) << "entry " << wanted;
        // Eleven halvings are enough for 1500 entries, since 2^11 = 2048.
        EXPECT_LE(reads, 11);
    }
}

// The words are out of order, so a binary search would miss some of them.
TEST_F(Dictionary, UnsortedDictionaryIsSearchedInOrder) {
    load(5);
    std::vector<std::string> words = {"zebra", "apple", "mango", "kiwi", "banana"};
    write_dictionary(dictionary_at, "", words, false);
    for (const std::string& w : words) {
        std::strcpy(entry_text, w.c_str());
        EXPECT_EQ(lookup_word(5, dictionary_at), entries[w]) << w;
    }
    std::strcpy(entry_text, "cherry");
    EXPECT_EQ(lookup_word(5, dictionary_at), 0);
}

TEST_F(Dictionary, PadsZeroAndThirtyOneGiveTheRangeAroundAPrefix) {
    load(5);
    // Padded with 0, a prefix sorts before its words, and the lookup gives the first entry at or
    // after it. Padded with 31 it sorts behind them, and the lookup gives the last entry at or
    // before it. Padding with 5 asks for the exact word, so la alone finds nothing.
    write_dictionary(dictionary_at, "", {"apple", "lamp", "lantern", "zebra"});
    std::strcpy(entry_text, "la");
    EXPECT_EQ(lookup_word(0, dictionary_at), entries["lamp"]);
    std::strcpy(entry_text, "la");
    EXPECT_EQ(lookup_word(31, dictionary_at), entries["lantern"]);
    std::strcpy(entry_text, "zz");
    EXPECT_EQ(lookup_word(0, dictionary_at), 0) << "past the last entry";
    std::strcpy(entry_text, "aa");
    EXPECT_EQ(lookup_word(31, dictionary_at), 0) << "before the first entry";
    std::strcpy(entry_text, "la");
    EXPECT_EQ(lookup_word(5, dictionary_at), 0);
}

TEST_F(Dictionary, ACountPastTheImageIsCutToTheEntriesThatFit) {
    StoryBuilder story(5, 0x3000);
    start_story(story.save(dir));
    // The dictionary starts at 0x2FB6 and has 4 bytes of head, so ten entries end exactly at the
    // end of the image.
    zword at = 0x3000 - 4 - 7 * 10;  // room for ten entries
    std::fill(story_image + at + 4, story_image + 0x3000, 0);
    story_image[at] = 0;
    story_image[at + 1] = 7;
    put_word_raw(zword(at + 2), 30000);
    // The zeroed entries all sort below this word, so the search for the last entry not above it
    // runs to the highest index it may use. That must be entry 9, at 0x2FF9, and not one taken
    // from the count of 30000.
    std::strcpy(entry_text, "zzz");
    EXPECT_EQ(lookup_word(31, at), at + 4 + 7 * 9) << "the last entry inside the image";
}

TEST_F(Dictionary, TokenisesWithSeparatorsAndPositionsFromTheBufferStart) {
    load(5);
    write_dictionary(dictionary_at, ",.", {"lantern", "lamp", ",", "take"});
    // The text starts at byte 2, so lantern covers bytes 2 to 8, the comma is byte 9 and lamp
    // starts at 10. A separator is a word of its own, and gets entry 0 if the dictionary lacks it,
    // as the full stop does below.
    EXPECT_EQ(tokenise("lantern,lamp"),
              (std::vector<ParseEntry>{{entries["lantern"], 7, 2}, {entries[","], 1, 9}, {entries["lamp"], 4, 10}}));
    EXPECT_EQ(tokenise(" take  brick. "),
              (std::vector<ParseEntry>{{entries["take"], 4, 3}, {0, 5, 9}, {0, 1, 14}}));
    EXPECT_EQ(tokenise("    "), std::vector<ParseEntry>{});
}

TEST_F(Dictionary, Version3WordsMatchOnSixZCharactersAndKeepTheirLength) {
    load(3);
    write_dictionary(dictionary_at, "", {"examine", "lamp"});
    // Both words are cut to examin for the lookup, while the record keeps the length as typed, 7
    // and 8. Positions start at 1 in version 3.
    EXPECT_EQ(tokenise("examine examined"),
              (std::vector<ParseEntry>{{entries["examine"], 7, 1}, {entries["examine"], 8, 9}}));
}

TEST_F(Dictionary, ADictionaryWithoutSeparatorsSplitsOnlyAtBlanks) {
    load(5);
    write_dictionary(dictionary_at, "", {"a,b"});
    EXPECT_EQ(tokenise("a,b c"), (std::vector<ParseEntry>{{entries["a,b"], 3, 2}, {0, 1, 6}}));
}

TEST_F(Dictionary, AFullParseBufferDropsFurtherWords) {
    load(5);
    write_dictionary(dictionary_at, "", {"take", "lamp"});
    // The third record would start at 2 + 2 * 4 = 10. The marker there shows whether a word beyond
    // the maximum of two is written.
    put_word_raw(parse_at + 10, 0xABCD);
    EXPECT_EQ(tokenise("take the lamp", 2), (std::vector<ParseEntry>{{entries["take"], 4, 2}, {0, 3, 7}}));
    EXPECT_EQ(get_word(parse_at + 10), 0xABCD) << "the third record is untouched";
}

TEST_F(Dictionary, WithTheFlagAUserDictionaryLeavesUnknownWordsAlone) {
    load(5);
    write_dictionary(dictionary_at, "", {"take", "lamp"});
    write_dictionary(0x2800, "", {"plugh"});
    tokenise("take lamp");
    std::vector<ParseEntry> before = parsed();
    // The unknown word keeps its whole old record, position included: lamp still has 7 from the
    // first text, although it now starts at 8. With flag 0, in the next call, the record is
    // rewritten with entry 0 and position 8.
    EXPECT_EQ(tokenise("plugh lamp", 10, 0x2800, 1), (std::vector<ParseEntry>{{entries["plugh"], 5, 2}, before[1]}));
    EXPECT_EQ(tokenise("plugh lamp", 10, 0x2800, 0), (std::vector<ParseEntry>{{entries["plugh"], 5, 2}, {0, 4, 8}}));
}

TEST_F(Dictionary, TextBuffersEndAtTheirCountOrMaximum) {
    load(5);
    write_dictionary(dictionary_at, "", {"lamp"});
    put_text("lamp lamp", 60, false);
    // Replaces the count of 9 that put_text wrote, so the second lamp is in the buffer but not
    // part of the text.
    story_image[text_at + 1] = 4;  // the count ends the text after the first word
    story_image[parse_at] = 10;
    tokenise_text(text_at, parse_at, 0, 0);
    EXPECT_EQ(parsed(), (std::vector<ParseEntry>{{entries["lamp"], 4, 2}}));

    load(3);
    write_dictionary(dictionary_at, "", {"lamp"});
    put_text("lamp lampxxxx", 9, false);  // no zero: the maximum of 9 characters ends it
    story_image[parse_at] = 10;
    tokenise_text(text_at, parse_at, 0, 0);
    EXPECT_EQ(parsed(), (std::vector<ParseEntry>{{entries["lamp"], 4, 1}, {entries["lamp"], 4, 6}}));
}

TEST_F(Dictionary, ExpandedAbbreviationsLookUpTheWholeCommand) {
    load(5);
    write_dictionary(dictionary_at, "", {"examine", "again", "wait", "lamp", "x", "g"});
    user_options.expand_abbreviations = 1;
    // The dictionary holds x and g as words too, so this shows that the expansion comes before
    // them. The recorded length stays that of the typed letter. The capital X further down isn't
    // expanded and isn't found.
    EXPECT_EQ(tokenise("x lamp"), (std::vector<ParseEntry>{{entries["examine"], 1, 2}, {entries["lamp"], 4, 4}}));
    EXPECT_EQ(tokenise("lamp g z X"), (std::vector<ParseEntry>{{entries["lamp"], 4, 2},
                                                              {entries["again"], 1, 7},
                                                              {entries["wait"], 1, 9},
                                                              {0, 1, 11}}));
    user_options.expand_abbreviations = 0;
    EXPECT_EQ(tokenise("x g"), (std::vector<ParseEntry>{{entries["x"], 1, 2}, {entries["g"], 1, 4}}));
}

TEST_F(Dictionary, TokeniseAndEncodeTextOpcodes) {
    StoryBuilder story(5);
    story.word(8, dictionary_at);
    // tokenise text parse (dictionary and flag default to 0); encode_text text 4 2 0x600
    story.code(opv(27, {large(text_at), large(parse_at)}) +
               opv(28, {large(text_at), small(4), small(2), large(0x600)}) + quit);
    start_story(story.save(dir));
    // The story has started but hasn't run any code yet, so its memory can still be prepared for
    // the two opcodes.
    write_dictionary(dictionary_at, "", {"lamp"});
    put_text("lamp");
    story_image[parse_at] = 5;
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(parsed(), (std::vector<ParseEntry>{{entries["lamp"], 4, 2}}));
    // encode_text was given 4 letters from byte 2 of the text buffer, which is the word lamp, and
    // wrote its code to 0x600.
    EXPECT_EQ(entry_words(0x600), encoded("lamp"));
}

TEST_F(Dictionary, CompletesFromTheMainDictionary) {
    // The expected results are 0 for a completion, 1 when several words go on differently and 2
    // when none fits. Only the last word typed is completed.
    struct Case {
        const char* version;
        const char* typed;
        int result;
        const char* rest;
    };
    const Case cases[] = {
        {"5", "take la", 1, ""},  // lamp and lantern part right after la
        {"5", "take lan", 0, "tern"},
        {"3", "take lan", 0, "ter"},  // the entry holds only lanter
        {"5", "xy", 0, "zzy"},
        {"5", "open ka", 0, "leidosc"},  // nine letters are all the entry has
        {"5", "take q", 2, ""},
        {"5", "take ", 1, ""},
        {"5", "north n", 0, "orth"},
    };
    for (const Case& c : cases) {
        start_story(words_fixture + c.version);
        // Starts out filled, so that the cases with no completion show that the old contents are
        // cleared.
        std::string rest = "untouched";
        EXPECT_EQ(complete_word(c.typed, rest), c.result) << c.typed;
        EXPECT_EQ(rest, c.rest) << "version " << c.version << " " << c.typed;
    }
}

}  // namespace
