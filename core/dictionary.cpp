// dictionary.cpp: word encoding, dictionary search, tokenisation and word completion.
#include "core/dictionary.h"

#include <algorithm>
#include <cstring>

#include "core/story.h"
#include "core/text.h"
#include "host/host.h"

char entry_text[10] = {};
zword entry_code[3] = {};

void copy_to_entry(zword address, int length) {
    int count = std::clamp(length, 0, 9);
    for (int i = 0; i < count; ++i) entry_text[i] = char(get_byte(zword(address + i)));
    entry_text[count] = 0;
}

static int code_words() { return header.version <= 3 ? 2 : 3; }

// The one-letter commands that "Expand Abbreviations" spells out.
static const char* encoding_source(int pad) {
    if (!user_options.expand_abbreviations || pad != 5 || entry_text[0] == 0 || entry_text[1] != 0)
        return entry_text;
    switch (entry_text[0]) {
        case 'g': return "again";
        case 'x': return "examine";
        case 'z': return "wait";
        default: return entry_text;
    }
}

// Appends the Z-characters of one character. A blank is Z-character 0. The A2 positions that
// the decoder never prints (Z-character 6, and 7 from version 2) are not searched, so a
// character found only there takes the 10-bit escape and decodes back to itself.
static int encode_char(zbyte c, zbyte* out) {
    if (c == ' ') {
        out[0] = 0;
        return 1;
    }
    const bool early = header.version <= 2;
    const zbyte* letters = alphabets();
    // A0 and A1 are searched whole, A2 from its first printable position.
    int a2_first = header.version == 1 ? 1 : 2;
    const void* found = std::memchr(letters, c, 52);
    if (!found) found = std::memchr(letters + 52 + a2_first, c, size_t(26 - a2_first));
    if (found) {
        int position = int(static_cast<const zbyte*>(found) - letters);
        int set = position / 26, i = position % 26;
        if (set == 0) {
            out[0] = zbyte(i + 6);
            return 1;
        }
        out[0] = zbyte(set == 1 ? (early ? 2 : 4) : (early ? 3 : 5));
        out[1] = zbyte(i + 6);
        return 2;
    }
    out[0] = 5;
    out[1] = 6;
    out[2] = zbyte(c >> 5);
    out[3] = zbyte(c & 31);
    return 4;
}

void encode_entry(int pad) {
    const char* source = encoding_source(pad);
    zbyte z[12];
    int count = 0;
    while (count < 9) {
        if (*source)
            count += encode_char(zbyte(*source++), z + count);
        else
            z[count++] = zbyte(pad);
    }
    for (int k = 0; k < 3; ++k) entry_code[k] = zword(z[3 * k] << 10 | z[3 * k + 1] << 5 | z[3 * k + 2]);
    entry_code[code_words() - 1] |= 0x8000;
}

namespace {

struct DictionaryLayout {
    zword start;  // address of entry 0
    int entry_length;
    int count;    // entries that lie inside the image
    bool sorted;
};

DictionaryLayout read_layout(zword dictionary) {
    int separators = get_byte(dictionary);
    DictionaryLayout layout;
    layout.entry_length = get_byte(zword(dictionary + separators + 1));
    auto count = int16_t(get_word(zword(dictionary + separators + 2)));
    layout.sorted = count >= 0;
    layout.count = count < 0 ? -count : count;
    uint32_t start = uint32_t(dictionary) + separators + 4;
    layout.start = zword(start);
    // Entry addresses are 16-bit and must lie inside the story.
    uint32_t limit = std::min<uint32_t>(uint32_t(story_size), 0x10000);
    uint32_t room = start < limit ? limit - start : 0;
    uint32_t fit = layout.entry_length > 0 ? room / layout.entry_length : room > 0 ? layout.count : 0;
    layout.count = std::min<int>(layout.count, int(fit));
    return layout;
}

// <0, 0 or >0 as entry_code sorts before, with or after the entry.
int compare_entry(zword entry) {
    for (int k = 0; k < code_words(); ++k) {
        zword word = get_word(zword(entry + 2 * k));
        if (entry_code[k] != word) return entry_code[k] < word ? -1 : 1;
    }
    return 0;
}

}  // namespace

// Pad 5 looks up a word. Pads 0 and 31 also give, when there is no exact match, the first
// entry after the word and the last one before it: the range that a prefix covers.
zword lookup_word(int pad, zword dictionary) {
    encode_entry(pad);
    DictionaryLayout layout = read_layout(dictionary);
    int low = 0, high = layout.count - 1;
    while (low <= high) {
        int index = layout.sorted ? (low + high) / 2 : low;
        zword entry = zword(layout.start + index * layout.entry_length);
        int order = compare_entry(entry);
        if (order == 0) return entry;
        if (!layout.sorted)
            low += 1;
        else if (order > 0)
            low = index + 1;
        else
            high = index - 1;
    }
    if (pad == 5) return 0;
    int candidate = pad == 0 ? low : high;
    if (candidate < 0 || candidate >= layout.count) return 0;
    return zword(layout.start + candidate * layout.entry_length);
}

static bool is_separator(zbyte c, zword dictionary) {
    int count = get_byte(dictionary);
    for (int i = 1; i <= count; ++i) {
        if (get_byte(zword(dictionary + i)) == c) return true;
    }
    return false;
}

// Positions of the text's characters, first to last, within the buffer. The text ends at a
// zero byte, at the count of byte 1 (versions 5 to 8) or the maximum of byte 0 (versions 1
// to 4), and at the end of the image.
static int text_first_position() { return header.version <= 4 ? 1 : 2; }

static int text_end_position(zword text) {
    int end = header.version <= 4 ? 1 + get_byte(text) : 2 + get_byte(zword(text + 1));
    int room = int(std::min<uint32_t>(uint32_t(story_size), 0x10000)) - int(text);
    return std::clamp(end, 0, std::max(room, 0));
}

void tokenise_text(zword text, zword parse, zword dictionary, int flag) {
    if (dictionary == 0) dictionary = header.dictionary;
    store_byte(zword(parse + 1), 0);
    int end = text_end_position(text);
    int word_start = 0;
    for (int position = text_first_position();; ++position) {
        zbyte c = position < end ? get_byte(zword(text + position)) : 0;
        bool separator = c != 0 && is_separator(c, dictionary);
        if (!separator && c != ' ' && c != 0) {
            if (word_start == 0) word_start = position;
            continue;
        }
        if (word_start != 0) {
            add_parse_entry(text, position - word_start, word_start, parse, dictionary, flag);
            word_start = 0;
        }
        if (separator) add_parse_entry(text, 1, position, parse, dictionary, flag);
        if (c == 0) return;
    }
}

void add_parse_entry(zword text, int length, int position, zword parse, zword dictionary, int flag) {
    int found = get_byte(zword(parse + 1));
    if (found >= get_byte(parse)) return;
    copy_to_entry(zword(text + position), length);
    zword entry = lookup_word(5, dictionary);
    store_byte(zword(parse + 1), zbyte(found + 1));
    if (entry == 0 && flag != 0) return;
    zword record = zword(parse + 2 + 4 * found);
    store_word(record, entry);
    store_byte(zword(record + 2), zbyte(length));
    store_byte(zword(record + 3), zbyte(position));
}

int complete_word(const char* typed, std::string& result) {
    result.clear();
    const char* word = std::strrchr(typed, ' ');
    word = word ? word + 1 : typed;
    std::strncpy(entry_text, word, 9);
    entry_text[9] = 0;
    size_t typed_length = std::strlen(entry_text);
    zword first = lookup_word(0, header.dictionary);
    zword last = lookup_word(31, header.dictionary);
    if (first == 0 || last == 0 || first > last) return 2;
    decode_text(text_into_entry, first);
    if (std::strlen(entry_text) > typed_length) result = entry_text + typed_length;
    decode_text(text_into_entry, last);
    const char* other = std::strlen(entry_text) > typed_length ? entry_text + typed_length : "";
    size_t shared = 0;
    while (shared < result.size() && other[shared] == result[shared]) ++shared;
    result.resize(shared);
    return first == last ? 0 : 1;
}

void op_tokenise() {
    zword dictionary = operand_or(2);
    zword flag = operand_or(3);
    tokenise_text(machine.operands[0], machine.operands[1], dictionary, flag);
}

void op_encode_text() {
    zword text = machine.operands[0], length = machine.operands[1], from = machine.operands[2];
    zword coded = machine.operands[3];
    copy_to_entry(zword(text + from), length);
    encode_entry(5);
    for (int k = 0; k < 3; ++k) store_word(zword(coded + 2 * k), entry_code[k]);
}
