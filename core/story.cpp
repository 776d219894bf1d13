// story.cpp: loading the story file, caching and writing back the header, and the guarded
// stores into dynamic memory.
#include "core/story.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/blorb.h"
#include "core/files.h"
#include "core/interpreter.h"
#include "core/streams.h"
#include "core/windows.h"
#include "host/host.h"

// Turns a story file into a memory image and carries values between the cached header and that
// image. load_story opens the file, narrows it to the story inside a container, caches the 64
// header bytes, sizes and fills the image, then checks the header's tables. The order matters: the
// image's size comes from the cached header, while the table checks read counts out of the filled
// image. Later, write_back_header copies cached fields into the image, and store_guarded_byte
// takes stores that have side effects beyond the byte written.
FILE* story_file = nullptr;

namespace {

// Release and serial number must both match for a row to apply. The serial is six characters; the
// seventh byte holds the literal's terminating zero.
struct QuirkRecord {
    zword release;
    char serial[7];
    StoryQuirk quirk;
};

// Release 60 of Beyond Zork came after the others: it asks the machine what they ask.
const QuirkRecord quirk_table[7] = {
    {21, "871214", quirk_sherlock},    {26, "880127", quirk_sherlock},
    {47, "870915", quirk_beyond_zork}, {49, "870917", quirk_beyond_zork},
    {51, "870923", quirk_beyond_zork}, {57, "871221", quirk_beyond_zork},
    {60, "880610", quirk_beyond_zork},
};

constexpr size_t read_chunk = 32768;

// The release numbers in the table are all different, so once a release matches with another
// serial, no later row can apply and the search stops with quirk_none.
StoryQuirk find_quirk(zword release, const char* serial) {
    StoryQuirk quirk = quirk_none;
    for (const QuirkRecord& row : quirk_table) {
        if (row.release != release) continue;
        if (std::memcmp(row.serial, serial, 6) != 0) break;
        quirk = row.quirk;
    }
    return quirk;
}

// The header gives the file length in units that grow with the version: a length field of 40000
// means 80000 bytes in version 3, 160000 in version 5 and 320000 in version 8.
int32_t file_size_scale(int version) { return version <= 3 ? 2 : version <= 5 ? 4 : 8; }

// Used when the header's length field is 0. A failed measurement gives 0, which load_story then
// refuses as too short; a huge file is capped so that the size fits 32 bits.
int32_t measure_file() {
    std::fseek(story_file, 0, SEEK_END);
    long size = std::ftell(story_file);
    std::fseek(story_file, 64, SEEK_SET);
    return size < 0 ? 0 : int32_t(std::min<long>(size, INT32_MAX));
}

// A packed address is scaled by 2, 4 or 8. Versions 6 and 7 also add a base, kept in the header in
// units of 8 bytes: an offset of 0x2000 gives a base of 0x10000, which no longer fits a zword,
// hence the unsigned arithmetic.
void set_packed_form(int version, zword routines_offset, zword strings_offset) {
    packed_form.shift = version <= 3 ? 1 : version <= 7 ? 2 : 3;
    bool offsets = version == 6 || version == 7;
    packed_form.routine_base = offsets ? 8u * routines_offset : 0;
    packed_form.string_base = offsets ? 8u * strings_offset : 0;
}

// Takes the header's first 64 bytes, before the image exists. The version is set first because
// later choices depend on it, and release and serial must be cached before find_quirk uses them.
void cache_header(const zbyte* bytes) {
    header.version = bytes[0];
    if (header.version < 1 || header.version > 8) host_fatal_error("Unknown Z-code version");
    header.config_flags = bytes[1];
    if (header.version == 3 && (header.config_flags & 1)) host_fatal_error("Byte swapped story file");
    header.release = read_word_at(bytes + 2);
    header.start_pc = read_word_at(bytes + 6);
    header.dictionary = read_word_at(bytes + 8);
    header.object_table = read_word_at(bytes + 10);
    header.global_table = read_word_at(bytes + 12);
    header.dynamic_size = read_word_at(bytes + 14);
    header.flags2 = read_word_at(bytes + 16);
    std::memcpy(header.serial, bytes + 18, 6);
    header.serial[6] = 0;
    story_quirk = find_quirk(header.release, header.serial);
    header.abbreviations = read_word_at(bytes + 24);
    header.file_length = read_word_at(bytes + 26);
    header.checksum = read_word_at(bytes + 28);
    header.alphabet_table = read_word_at(bytes + 52);
    header.routines_offset = read_word_at(bytes + 40);
    header.strings_offset = read_word_at(bytes + 42);
    set_packed_form(header.version, header.routines_offset, header.strings_offset);
    header.terminators = read_word_at(bytes + 46);
    header.extension_table = read_word_at(bytes + 54);
}

// A story inside a container is read through a view of its chunk: every later read of the
// story file (its size, restart, verify, save and restore) sees the story alone, from its
// first byte, and nothing past its chunk.
struct ChunkView {
    FILE* file;
    uint64_t offset;
    uint64_t length;
    uint64_t position;
};

// Returns 0 at the chunk's end, which stdio takes as end of file, and -1 on an error. With offset
// 1000, length 500 and position 450, a request for 100 bytes reads 50 from file offset 1450.
ssize_t read_chunk_view(void* cookie, char* into, size_t count) {
    ChunkView& view = *static_cast<ChunkView*>(cookie);
    if (view.position >= view.length) return 0;
    count = size_t(std::min<uint64_t>(count, view.length - view.position));
    if (std::fseek(view.file, long(view.offset + view.position), SEEK_SET) != 0) return -1;
    size_t got = std::fread(into, 1, count, view.file);
    view.position += got;
    return got == 0 && std::ferror(view.file) ? -1 : ssize_t(got);
}

// Positions count from the chunk's first byte, so seeking -64 from the end of a 500-byte chunk
// gives 436. A seek before the start fails; one past the end is accepted, and reads there return
// 0. The resulting position must be handed back through the pointer.
int seek_chunk_view(void* cookie, off64_t* position, int whence) {
    ChunkView& view = *static_cast<ChunkView*>(cookie);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(view.position) : int64_t(view.length);
    if (*position < 0 && -*position > base) return -1;
    view.position = uint64_t(base + *position);
    *position = off64_t(view.position);
    return 0;
}

// The view owns the container's FILE, so closing the stream closes both and frees the view.
int close_chunk_view(void* cookie) {
    ChunkView* view = static_cast<ChunkView*>(cookie);
    int result = std::fclose(view->file);
    delete view;
    return result;
}

// On success the returned stream owns file. On failure only the view is freed, and file stays open
// in the caller's hands.
FILE* open_chunk_view(FILE* file, uint64_t offset, uint64_t length) {
    cookie_io_functions_t functions = {read_chunk_view, nullptr, seek_chunk_view, close_chunk_view};
    ChunkView* view = new ChunkView{file, offset, length, 0};
    FILE* opened = fopencookie(view, "rb", functions);
    if (!opened) delete view;
    return opened;
}

uint64_t whole_file_size(FILE* file) {
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    return size < 0 ? 0 : uint64_t(size);
}

// Plain story files are read as they are; a Blorb container's story through a view of its
// executable chunk.
void open_story_part() {
    // An offset of 0 means that the story is the whole file, which needs no view.
    StoryLocation location;
    const char* refusal = locate_story(story_file, whole_file_size(story_file), location);
    if (refusal) host_fatal_error(refusal);
    story_title = location.title;
    if (location.offset != 0) {
        FILE* view = open_chunk_view(story_file, location.offset, location.length);
        if (!view) host_fatal_error("Out of memory");
        story_file = view;
    }
    // Measuring the file left its position at the end, and load_story reads the header from here
    // next.
    std::fseek(story_file, 0, SEEK_SET);
}

void read_exactly(zbyte* into, size_t count) {
    if (std::fread(into, 1, count, story_file) != count) host_fatal_error("Story file read error");
}

// The header's tables must lie where the story can hold them: objects and globals, which the
// story changes, inside dynamic memory, the others inside the story file. Each extent is the
// one that the table's own counts and sizes give. The image is padded, so every header field
// read here lies inside it.
void require_inside(uint32_t start, uint32_t length, uint32_t limit, const char* message) {
    if (start + length > limit) host_fatal_error(message);
}

// The property defaults (31 words up to version 3, 63 after) and one object entry; the table does
// not record how many objects follow.
uint32_t object_table_head_length() { return header.version <= 3 ? 62 + 9 : 126 + 14; }

// Separators, then the entry length, the entry count (negative when unsorted) and the entries.
uint32_t dictionary_length(zword dictionary) {
    // With 3 separators, an entry length of 7 and a count of 100 or -100, the result is 1 + 3 + 3
    // + 700 = 707 bytes.
    uint32_t separators = story_image[dictionary];
    const zbyte* sizes = story_image + dictionary + 1 + separators;
    uint32_t entries = uint32_t(std::abs(int16_t(read_word_at(sizes + 1))));
    return 1 + separators + 3 + entries * sizes[0];
}

uint32_t abbreviations_length() { return header.version == 2 ? 2 * 32 : 2 * 96; }

// The word count, then that many words.
uint32_t extension_length(zword extension) { return 2 + 2 * uint32_t(get_word(extension)); }

// The terminating characters end with a zero byte inside the story.
bool terminators_end_inside(zword terminators) {
    // The counter is wider than the 16-bit address: in a story larger than 64 KiB a zword would
    // wrap to 0 and might never reach the limit.
    for (uint32_t at = terminators; at < uint32_t(story_size); ++at)
        if (story_image[at] == 0) return true;
    return false;
}

// Must run after the image is filled, since some lengths are read from it. A zero address means
// that an optional table is absent; the object table and the globals are checked even at 0.
void check_header_tables() {
    uint32_t dynamic = header.dynamic_size, size = uint32_t(story_size);
    require_inside(header.object_table, object_table_head_length(), dynamic, "Object table outside dynamic memory");
    require_inside(header.global_table, 2 * 240, dynamic, "Global variables outside dynamic memory");
    if (header.dictionary != 0)
        require_inside(header.dictionary, dictionary_length(header.dictionary), size,
                       "Dictionary past the end of the story file");
    if (header.abbreviations != 0 && header.version >= 2)
        require_inside(header.abbreviations, abbreviations_length(), size,
                       "Abbreviation table past the end of the story file");
    if (header.alphabet_table != 0)
        require_inside(header.alphabet_table, 78, size, "Alphabet table past the end of the story file");
    if (header.extension_table != 0)
        require_inside(header.extension_table, extension_length(header.extension_table), size,
                       "Header extension past the end of the story file");
    if (header.terminators != 0 && !terminators_end_inside(header.terminators))
        host_fatal_error("Terminating characters past the end of the story file");
}

}  // namespace

void load_story() {
    story_file = open_regular_file(user_options.story_path);
    if (!story_file) host_fatal_error("Cannot open story file");
    story_title.clear();
    open_story_part();

    zbyte first_bytes[64];
    read_exactly(first_bytes, 64);
    cache_header(first_bytes);

    story_size = header.file_length ? int32_t(header.file_length) * file_size_scale(header.version)
                                    : measure_file();
    // A story must hold its header and its dynamic memory.
    if (story_size < 64 || story_size < int32_t(header.dynamic_size)) host_fatal_error("Story file read error");
    select_version_slots(header.version);

    size_t allocation = size_t(std::max<int32_t>(story_size, 65536)) + image_padding;
    story_image = static_cast<zbyte*>(std::calloc(allocation, 1));
    if (!story_image) host_fatal_error("Out of memory");

    std::fseek(story_file, 0, SEEK_SET);
    read_exactly(story_image, 64);
    for (size_t at = 64; at < size_t(story_size); at += read_chunk)
        read_exactly(story_image + at, std::min(read_chunk, size_t(story_size) - at));
    check_header_tables();
    story_tail_written = false;  // the bytes past the story are zero
    forget_property_searches();
    forget_decoded_code();
}

// Versions from 4 hold rows and columns as bytes. Versions from 5 also hold width and height as
// words, which are screen units in version 6 and character cells in the others.
void write_screen_size() {
    if (header.version >= 4) {
        story_image[32] = header.screen_rows;
        story_image[33] = header.screen_cols;
    }
    if (header.version >= 5) {
        bool v6 = header.version == 6;
        put_word_raw(34, v6 ? header.screen_width : header.screen_cols);
        put_word_raw(36, v6 ? header.screen_height : header.screen_rows);
    }
}

void write_back_header() {
    story_image[1] = header.config_flags;
    put_word_raw(16, header.flags2);
    if (header.version >= 4) {
        story_image[30] = header.interpreter_number;
        story_image[31] = header.interpreter_version;
    }
    write_screen_size();
    if (header.version >= 5) {
        bool v6 = header.version == 6;
        story_image[38] = v6 ? header.font_height_units : 1;
        story_image[39] = v6 ? header.font_width_units : 1;
        story_image[44] = header.default_background;
        story_image[45] = header.default_foreground;
    }
    story_image[50] = header.standard_major;
    story_image[51] = header.standard_minor;
}

void store_guarded_byte(zword address, zbyte value) {
    // When the error is ignored the store goes ahead: a 16-bit address is inside the image.
    if (address >= header.dynamic_size) runtime_error("Store out of dynamic memory");
    // Passed over without a flush unless errors end the story, as the store does no harm.
    if (address < header_length && address != 16 && address != 17 && !user_options.ignore_errors)
        runtime_error("Store into the header");
    if (address == 17) {
        header.flags2 = zword((header.flags2 & ~3) | (value & 3));
        if ((value & 1) && !transcript_active)
            transcript_open();
        else if (!(value & 1) && transcript_active)
            transcript_close();
        emit_style();
    }
    before_store(address);
    story_image[address] = value;
}
