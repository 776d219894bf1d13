// Tests of stories in Blorb containers: loading the executable chunk as a plain story, every
// later read of the story file inside that chunk, refused containers, and the title.
#include "core/blorb.h"

#include <algorithm>
#include <fstream>

#include "core/interpreter.h"
#include "core/savegame.h"
#include "core/story.h"
#include "tests/core/machine_test.h"

namespace {

using Bytes = std::vector<zbyte>;

// The type goes into the file as it stands, so it must be four characters long, with a space to
// fill up a short one ("PNG "). The contents carry no padding.
struct Chunk {
    std::string type;
    Bytes contents;
};

// Writes the high byte first, as IFF lengths and index fields need: 260 becomes 0, 0, 1, 4.
void append_long(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(zbyte(value >> shift));
}

void append_chunk(Bytes& out, const std::string& type, const Bytes& contents) {
    out.insert(out.end(), type.begin(), type.end());
    append_long(out, uint32_t(contents.size()));
    out.insert(out.end(), contents.begin(), contents.end());
    // IFF chunks start at even offsets. The pad byte stays out of the length written above: three
    // bytes of contents give length 3 but take 12 bytes with the head.
    if (contents.size() & 1) out.push_back(0);
}

// Must agree with what append_chunk writes, head and pad byte included, or the index of
// container() points beside its chunks.
uint32_t chunk_size(const Chunk& chunk) { return 8 + uint32_t(chunk.contents.size() + (chunk.contents.size() & 1)); }

bool is_executable(const Chunk& chunk) { return chunk.type == "ZCOD" || chunk.type == "GLUL"; }

// A FORM IFRS of the chunks behind a resource index (when asked for) that names each
// executable chunk "Exec" and every other one but the metadata "Pict", by its start.
Bytes container(const std::vector<Chunk>& chunks, bool indexed = true) {
    Bytes index;
    if (indexed) {
        uint32_t entries = 0;
        for (const Chunk& chunk : chunks) entries += chunk.type != "IFmd";
        append_long(index, entries);
        // The first chunk follows the FORM head with its IFRS (12), the head of the index chunk
        // (8), the count (4) and 12 bytes an entry; two entries put it at 48. The index has an
        // even length, so no pad byte comes between.
        uint32_t start = 12 + 8 + 4 + 12 * entries;
        uint32_t pictures = 1;
        for (const Chunk& chunk : chunks) {
            if (chunk.type != "IFmd") {
                index.insert(index.end(), is_executable(chunk) ? "Exec" : "Pict", (is_executable(chunk) ? "Exec" : "Pict") + 4);
                append_long(index, is_executable(chunk) ? 0 : pictures++);
                append_long(index, start);
            }
            // Stands outside the condition because the metadata, though it has no entry, still
            // moves the chunks after it.
            start += chunk_size(chunk);
        }
    }
    Bytes body = {'I', 'F', 'R', 'S'};
    if (indexed) append_chunk(body, "RIdx", index);
    for (const Chunk& chunk : chunks) append_chunk(body, chunk.type, chunk.contents);
    Bytes file = {'F', 'O', 'R', 'M'};
    // The length covers IFRS and the chunks but not the eight bytes of FORM and the length itself,
    // so it is the file size less 8.
    append_long(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The entity and the line break inside the title make the reader decode the one and fold the
// other, with its indent, into one space.
const std::string metadata =
    "<?xml version=\"1.0\"?><ifindex><story><bibliographic>\n"
    "  <title>The Lantern &amp; the\n   Trapdoor</title><author>Nobody</author>"
    "</bibliographic></story></ifindex>";

std::string write_bytes(const TempDir& dir, const std::string& name, const Bytes& bytes) {
    std::string path = dir.file(name);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // caller opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A file that cannot be opened gives an empty vector, not a failure; a caller that compares two
// files has to rule that out itself.
Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class BlorbStories : public MachineTest {
protected:
    // verify ?(skip the store); store g0 1; quit
    StoryBuilder verifying_story() {
        StoryBuilder story(5);
        // Branch byte 0xC5 means on true, offset 5, which skips 5 - 2 = 3 bytes: the length of the
        // store. So g0 stays 0 when verify succeeds and becomes 1 when it fails.
        story.code(op0(13) + Code{0xC5} + op2(13, small(g0), small(1)) + quit);
        // Bytes that differ from the container's first bytes, so that a read of the wrong
        // place shows.
        for (uint32_t a = 0x400; a < 0x500; ++a) story.byte(a, int(a * 3));
        return story;
    }
    // The story behind a picture of odd length, with the metadata after it.
    std::string wrapped(StoryBuilder& story, const std::string& name = "story.zblorb") {
        // Leaves plain.z5 in the test's directory as well, where SavesMatchThoseOfThePlainStory
        // opens it. In the container, the index ends at 48 and the padded picture takes 12 bytes,
        // so the story chunk starts at 60 and its contents at 68.
        Bytes plain = read_bytes(story.save(dir, "plain.z5"));
        return write_bytes(dir, name, container({{"PNG ", {1, 2, 3}}, {"ZCOD", plain}, {"IFmd", text_bytes(metadata)}}));
    }
};

TEST_F(BlorbStories, TheExecutableChunkLoadsAsThePlainStoryAndVerifiesAgainstIt) {
    StoryBuilder story = verifying_story();
    std::string path = wrapped(story);
    ASSERT_EQ(try_start_story(path), RunEnd::quit) << last_fatal();
    EXPECT_EQ(story_size, int32_t(story.bytes.size()));
    // The 64 bytes of the header are left out because the interpreter fills in some of them when a
    // story starts.
    EXPECT_TRUE(std::equal(story.bytes.begin() + 64, story.bytes.end(), story_image + 64));
    EXPECT_EQ(story_title, "The Lantern & the Trapdoor");
    EXPECT_EQ(save_name, dir.file("story.sav")) << "default names come from the container's own name";
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g0), 0) << "verify sums the chunk, not the container";
}

TEST_F(BlorbStories, RestartReadsDynamicMemoryFromTheChunk) {
    StoryBuilder story = verifying_story();
    ASSERT_EQ(try_start_story(wrapped(story)), RunEnd::quit);
    // Wiped first, so that the comparison can hold only if restart brings the bytes back.
    std::fill(story_image + 0x400, story_image + 0x500, zbyte(0));
    restart_story();
    EXPECT_TRUE(std::equal(story.bytes.begin() + 0x400, story.bytes.begin() + 0x500, story_image + 0x400));
}

// A saved game holds memory against the story's own bytes: saved from the container, it is
// the file that the plain story saves, and each restores in the other.
TEST_F(BlorbStories, SavesMatchThoseOfThePlainStory) {
    StoryBuilder story = verifying_story();
    std::string container_path = wrapped(story);
    std::string plain_path = dir.file("plain.z5");
    auto save_at_start = [&](const std::string& story_path, const std::string& game) {
        start_story(story_path);
        // Flipping all bits surely changes the byte, so the save has a difference from the story
        // file to record.
        story_image[0x420] ^= 0xFF;
        fake.file_answers.push_back(game);
        // op_save is called without the dispatch loop, so the registers it would find are set by
        // hand: the same pc for both stories, and no operands.
        machine.pc = StoryBuilder::code_start;
        machine.operand_count = 0;
        op_save();
        free_story();
        return read_bytes(game);
    };
    for (const char* name : {"game.sav", "game.qzl"}) {
        SCOPED_TRACE(name);
        Bytes from_container = save_at_start(container_path, dir.file(std::string("c-") + name));
        Bytes from_plain = save_at_start(plain_path, dir.file(std::string("p-") + name));
        // Without this, two saves that both failed to appear would compare as equal.
        ASSERT_FALSE(from_plain.empty());
        EXPECT_EQ(from_container, from_plain);
    }
}

TEST_F(BlorbStories, ALengthWordOfZeroTakesTheChunkAndAStoryLongerThanItsChunkIsRefused) {
    StoryBuilder story = verifying_story();
    Bytes plain = read_bytes(story.save(dir, "plain.z5"));
    // Header word 26 holds the story's length divided by 4 in version 5. With zero there, the size
    // must come from the chunk; taken from the whole file, it would include the picture.
    plain[26] = plain[27] = 0;
    write_bytes(dir, "zero.zblorb", container({{"ZCOD", plain}, {"PNG ", Bytes(100, 0xAB)}}));
    ASSERT_EQ(try_start_story(dir.file("zero.zblorb")), RunEnd::quit) << last_fatal();
    EXPECT_EQ(story_size, int32_t(plain.size()));
    free_story();

    // The chunk lacks 0x100 bytes of the length that its header claims. The picture behind it has
    // 0x200, so the file itself is long enough and just the chunk's end can stop the read.
    Bytes cut(plain.begin(), plain.end() - 0x100);
    cut[26] = zbyte(plain.size() / 4 >> 8);
    cut[27] = zbyte(plain.size() / 4);
    write_bytes(dir, "cut.zblorb", container({{"ZCOD", cut}, {"PNG ", Bytes(0x200, 0xAB)}}));
    EXPECT_EQ(try_start_story(dir.file("cut.zblorb")), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Story file read error") << "the chunk after it is no part of the story";
}

TEST_F(BlorbStories, WithoutAnIndexTheFirstExecutableChunkIsTaken) {
    StoryBuilder story = verifying_story();
    Bytes plain = read_bytes(story.save(dir, "plain.z5"));
    // The metadata comes first, so the search has to pass a chunk that is not executable, and the
    // title has to be found without an index too.
    write_bytes(dir, "bare.zblorb", container({{"IFmd", text_bytes("<title>x</title>")}, {"ZCOD", plain}}, false));
    ASSERT_EQ(try_start_story(dir.file("bare.zblorb")), RunEnd::quit) << last_fatal();
    EXPECT_EQ(story_size, int32_t(plain.size()));
    EXPECT_EQ(story_title, "x");
}

struct Refusal {
    const char* what;
    Bytes file;
    const char* message;
};

// GoogleTest finds this by argument type and prints the case's name in failure messages, instead
// of the raw bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.what; }

// Works on its own copy, so the shared container stays whole for the other cases. The four bytes
// must lie inside the file.
Bytes with_long(Bytes file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = zbyte(value >> (24 - 8 * i));
    return file;
}

const Bytes some_code(200, 0x05);
// Must stay below some_code: globals of one source file are initialised in order, and this one
// copies its bytes.
const Bytes good = container({{"ZCOD", some_code}, {"PNG ", {1, 2, 3}}});
// good: the FORM head, the index at 12 (its count at 20, the entries' starts at 32 and 44),
// the story chunk at 48 and the picture at 256.

// An index chunk of one entry whose length leaves out the count before it: the entry's last
// four bytes would be the next chunk's type.
Bytes index_of_entries_only() {
    Bytes index;
    append_long(index, 1);
    index.insert(index.end(), {'E', 'x', 'e', 'c'});
    append_long(index, 0);
    append_long(index, 12 + 8 + 12);
    // Drops the start just appended and leaves 12 bytes: enough for one entry, but not for the
    // count of 4 and the entry together, which need 16.
    index.resize(12);
    Bytes body = {'I', 'F', 'R', 'S'};
    append_chunk(body, "RIdx", index);
    append_chunk(body, "ZCOD", some_code);
    Bytes file = {'F', 'O', 'R', 'M'};
    append_long(file, uint32_t(body.size()));
    return joined(file, body);
}

// The edits of good hit the FORM length (4), the count (20), the story's entry (32) and its chunk
// length (52). The huge values catch 32-bit sums: 56 + 0xFFFFFFF0 wraps to 40, and 0x40000000
// entries of 12 bytes wrap to 0, so both would seem to fit.
std::vector<Refusal> refusals() {
    return {
        {"raw Glulx", joined(text_bytes("Glul"), Bytes(60, 0)), "Glulx game: Tellmoor plays only Z-code"},
        {"Glulx executable", container({{"GLUL", joined(text_bytes("Glul"), Bytes(60, 0))}}),
         "Glulx game: Tellmoor plays only Z-code"},
        {"pictures only", container({{"PNG ", {1, 2, 3}}, {"IFmd", text_bytes(metadata)}}),
         "Blorb file without a Z-code story"},
        {"executable of another system", container({{"TADS", some_code}}), "Blorb file without a Z-code story"},
        {"FORM longer than the file", with_long(good, 4, uint32_t(good.size())),
         "Damaged Blorb file: chunk past the end of the file"},
        {"chunk longer than the FORM", with_long(good, 52, 4000),
         "Damaged Blorb file: chunk past the end of the file"},
        {"chunk length near 4 GB", with_long(good, 52, 0xFFFFFFF0u),
         "Damaged Blorb file: chunk past the end of the file"},
        {"index entry past the file", with_long(good, 32, 0x7FFFFFF0u),
         "Damaged Blorb file: resource index points outside its chunks"},
        {"index entry inside a chunk", with_long(good, 32, 50),
         "Damaged Blorb file: resource index points outside its chunks"},
        {"index count past its chunk", with_long(good, 20, 3), "Damaged Blorb file: resource index cut short"},
        {"index count near 4 GB", with_long(good, 20, 0x40000000u), "Damaged Blorb file: resource index cut short"},
        {"index without room for its count", index_of_entries_only(), "Damaged Blorb file: resource index cut short"},
    };
}

class RefusedContainers : public BlorbStories, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedContainers, AreRefusedWithTheirReason) {
    EXPECT_EQ(try_start_story(write_bytes(dir, "story.zblorb", GetParam().file)), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), GetParam().message);
    // A refusal must leave no story loaded, not even in part.
    EXPECT_EQ(story_image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Damaged, RefusedContainers, testing::ValuesIn(refusals()));

// A hundred thousand empty chunks before the story, with and without an index: only the
// heads are read, one after the other.
TEST_F(BlorbStories, ManyChunksBeforeTheStoryArePassedOver) {
    StoryBuilder story = verifying_story();
    Bytes plain = read_bytes(story.save(dir, "plain.z5"));
    // An empty chunk is a bare head of eight bytes, so the story lies 800,000 bytes behind the
    // first one. In the indexed pass each also has an entry, ahead of the story's.
    std::vector<Chunk> chunks(100000, Chunk{"JUNK", {}});
    chunks.push_back({"ZCOD", plain});
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "no index");
        std::string path = write_bytes(dir, "many.zblorb", container(chunks, indexed));
        ASSERT_EQ(try_start_story(path), RunEnd::quit) << last_fatal();
        EXPECT_EQ(story_size, int32_t(plain.size()));
        ASSERT_EQ(continue_story(), RunEnd::quit);
        EXPECT_EQ(global(g0), 0) << "verify sums the chunk";
        // Ends this story before the next pass writes the same file name again.
        free_story();
    }
}

// The control for the refusals: since good is accepted, their errors come from the edited bytes.
// It asks for the location alone, so the contents need not be a story that runs.
TEST_F(BlorbStories, TheUndamagedContainerOfTheRefusalsIsRead) {
    std::string path = write_bytes(dir, "good.zblorb", good);
    FILE* file = std::fopen(path.c_str(), "rb");
    StoryLocation location;
    EXPECT_EQ(locate_story(file, good.size(), location), nullptr);
    std::fclose(file);
    // The story chunk starts at 48, and its contents follow the head of eight bytes.
    EXPECT_EQ(location.offset, 56u);
    EXPECT_EQ(location.length, some_code.size());
}

TEST_F(BlorbStories, AnIffFileOfAnotherKindIsReadAsAPlainStory) {
    Bytes saved_game = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'F', 'Z', 'S'};
    // Makes the file longer than a 64-byte header, so that it is refused for its version byte, the
    // 'F' of FORM, and not for being short.
    saved_game.resize(100);
    EXPECT_EQ(try_start_story(write_bytes(dir, "game.z5", saved_game)), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Unknown Z-code version");
}

TEST(BlorbTitles, TheFirstTitleElementAsPlainText) {
    struct Case {
        std::string xml;
        std::string title;
    };
    // Entities that are unknown or stand for character 0 stay as written, and a run of blanks or
    // control characters becomes one space. The last title has 82 bytes and comes back with 80: a
    // long title is cut between characters, never inside a UTF-8 sequence. The literal after \x01
    // is split because the escape would otherwise take in the D.
    const Case cases[] = {
        {metadata, "The Lantern & the Trapdoor"},
        {"<title>  Caf&#233; &#x263A; &lt;3&gt; &quot;x&quot; &apos;y&apos;</title>", "Caf\xC3\xA9 \xE2\x98\xBA <3> \"x\" 'y'"},
        {"<title>Unknown &nbsp; and &#0; stay</title>", "Unknown &nbsp; and &#0; stay"},
        {"<title>A\tB\r\nC\x01" "D</title><title>second</title>", "A B C D"},
        {"<headline>no title</headline>", ""},
        {"<title>never closed", ""},
        {"<title>" + std::string(78, 'x') + "\xC3\xA9\xC3\xA9</title>", std::string(78, 'x') + "\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(title_from_metadata(c.xml), c.title) << c.xml;
}

}  // namespace
