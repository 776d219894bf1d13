// text.cpp: Z-string decoding, the interpreter's printers, the print opcodes and the story's
// characters beyond ASCII.
#include "core/text.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/calls.h"
#include "core/dictionary.h"
#include "core/interpreter.h"
#include "core/objects.h"
#include "core/output.h"
#include "host/host.h"

const char substitute_pairs[139] =
    "aeoeueAeOeUess>><<e i y E I a e i o u y A E I O U Y a e i o u A E I O U a e i o u A E I O U "
    "a A o O a n o A N O aeAEc C ththThThL oeOE! ? ";

// ---- Characters beyond ASCII

// The standard's default Unicode table for ZSCII 155..223.
static constexpr char16_t default_unicode_table[] =
    u"äöüÄÖÜß»«ëïÿËÏáéíóúýÁÉÍÓÚÝàèìòùÀÈÌÒÙâêîôûÂÊÎÔÛåÅøØãñõÃÑÕæÆçÇþðÞÐ£œŒ¡¿";
static_assert(std::size(default_unicode_table) == 223 - 155 + 2);

constexpr int first_extra = 155, last_extra = 251;

static constexpr std::array<char16_t, 256> default_character_map() {
    std::array<char16_t, 256> map{};
    for (int c = 0; c < 127; ++c) map[size_t(c)] = char16_t(c);
    for (int c = first_extra; c <= 223; ++c) map[size_t(c)] = default_unicode_table[c - first_extra];
    return map;
}

// Until a story is loaded the standard's table holds.
std::array<char16_t, 256> zscii_unicode = default_character_map();

// The story's Unicode translation table: a count, then a word per code from 155 on. Entries
// that lie past the end of the story file are not read: their codes stand for no character.
static void read_story_unicode_table(zword table) {
    int count = std::min<int>(story_image[table], last_extra - first_extra + 1);
    for (int i = 0; i < count; ++i) {
        uint32_t entry = uint32_t(table) + 1 + 2 * uint32_t(i);
        if (entry + 2 > uint32_t(story_size)) break;
        zscii_unicode[first_extra + i] = read_word_at(story_image + entry);
    }
}

// Word 3 of the header extension, when the extension has it.
static zword story_unicode_table() {
    zword extension = header.extension_table;
    if (!story_image || extension == 0 || uint32_t(extension) + 8 > uint32_t(story_size)) return 0;
    if (get_word(extension) < 3) return 0;
    zword table = get_word(zword(extension + 6));
    return table != 0 && table < uint32_t(story_size) ? table : 0;
}

void build_character_map(const char16_t* extra_155_223) {
    zscii_unicode = default_character_map();
    if (extra_155_223) {
        std::copy(extra_155_223, extra_155_223 + (223 - first_extra + 1), zscii_unicode.begin() + first_extra);
    } else if (zword table = story_unicode_table()) {
        std::fill(zscii_unicode.begin() + first_extra, zscii_unicode.begin() + last_extra + 1, u'\0');
        read_story_unicode_table(table);
    }
}

const char* substitute_of_unicode(char16_t c) {
    const char16_t* entry = std::find(std::begin(default_unicode_table), std::end(default_unicode_table) - 1, c);
    if (c == 0 || entry == std::end(default_unicode_table) - 1) return nullptr;
    return &substitute_pairs[2 * (entry - default_unicode_table)];
}

int zscii_of_unicode(char32_t c) {
    if (c >= 32 && c <= 126) return int(c);
    if (c < 127 || c > 0xFFFF) return 0;
    for (int code = first_extra; code <= last_extra; ++code)
        if (zscii_unicode[code] == c) return code;
    return 0;
}

void put_unicode_escape(char* out, char16_t c) {
    out[0] = char(unicode_code);
    out[1] = char(0x80 | (c >> 12));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
}

bool read_unicode_escape(const unsigned char* p, char16_t& c) {
    for (int i = 1; i < unicode_escape_length; ++i)
        if ((p[i] & 0xC0) != 0x80) return false;  // also a string that ends inside it
    if (p[1] > 0x8F) return false;
    c = char16_t((p[1] & 0x0F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F));
    return true;
}

int utf8_encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

int utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF5) return 4;
    return 0;
}

// Overlong forms, surrogates and values past U+10FFFF are no characters.
int utf8_decode(const unsigned char* text, size_t length, char32_t& c) {
    if (length == 0) return 0;
    int n = utf8_sequence_length(text[0]);
    if (n == 0 || size_t(n) > length) return 0;
    char32_t value = n == 1 ? text[0] : text[0] & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        if ((text[k] & 0xC0) != 0x80) return 0;
        value = value << 6 | (text[k] & 0x3F);
    }
    bool overlong = (n == 3 && value < 0x800) || (n == 4 && value < 0x10000);
    bool surrogate = value >= 0xD800 && value < 0xE000;
    if (overlong || surrogate || value > 0x10FFFF) return 0;
    c = value;
    return n;
}

// The three alphabets of 26 characters each, as the decoder and encoder read them.
static const zbyte default_alphabets[2][78 + 1] = {
    {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789.,!?_#'\"/\\<-:()"},
    {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ^0123456789.,!?_#'\"/\\-:()"},
};

// The story's own table is read where it stands, as a story may change it.
const zbyte* alphabets() {
    if (header.alphabet_table != 0) return story_image + header.alphabet_table;
    return default_alphabets[header.version == 1 ? 0 : 1];
}

namespace {

// No string reads more words than the 16-bit address space holds, so a read that wraps round
// it without meeting an end mark stops.
constexpr int most_words = 0x8000;

// Where one decoding reads its words and where its characters go.
struct Decoding {
    uint32_t position;     // offset of the next word in the image
    bool wraps;            // byte addresses wrap at 65536
    bool into_entry;       // characters go to entry_text rather than the output buffer
    bool in_abbreviation;  // abbreviations inside an abbreviation print nothing
    int words_left;        // words that may still be read
    int entry_length;
};

void run_decoding(Decoding& d);

void output_char(Decoding& d, int c) {
    if (!d.into_entry)
        buffer_char(c);
    else if (d.entry_length < 9)
        entry_text[d.entry_length++] = char(c);
}

void output_new_line(const Decoding& d) {
    if (!d.into_entry) buffer_new_line();
}

// The abbreviations of a string read from its own words_left, so that a string full of long
// abbreviations cannot print without end.
void expand_abbreviation(Decoding& d, int bank, int index) {
    if (d.into_entry || d.in_abbreviation) return;
    zword entry = zword(header.abbreviations + 64 * (bank - 1) + 2 * index);
    Decoding nested{uint32_t(get_word(entry)) * 2, false, false, true, d.words_left, 0};
    run_decoding(nested);
    d.words_left = nested.words_left;
}

enum Pending { pending_none, pending_abbreviation, pending_escape, pending_escape_low };

// Decodes words until one carries the end mark. A word that would lie (even in part) at or
// beyond the end of the image ends the string, as does running out of words_left.
void run_decoding(Decoding& d) {
    const int version = header.version;
    const zbyte* letters = alphabets();
    int alphabet = 0, lock = 0, pending = pending_none, previous = 0;
    for (; d.words_left > 0 && d.position + 1 < uint32_t(story_size); --d.words_left) {
        zword word = read_word_at(story_image + d.position);
        d.position += 2;
        if (d.wraps) d.position &= 0xFFFF;
        for (int shift = 10; shift >= 0; shift -= 5) {
            int c = (word >> shift) & 31;
            if (pending != pending_none) {
                if (pending == pending_abbreviation) {
                    expand_abbreviation(d, previous, c);
                    pending = pending_none;
                } else if (pending == pending_escape) {
                    pending = pending_escape_low;
                } else {
                    output_char(d, previous * 32 + c);
                    pending = pending_none;
                }
            } else if (c >= 6) {
                // In A2, 6 starts a 10-bit escape and 7 (from version 2) is a new line.
                if (alphabet != 2 || c > 7 || (c == 7 && version == 1))
                    output_char(d, letters[26 * alphabet + c - 6]);
                else if (c == 6)
                    pending = pending_escape;
                else
                    output_new_line(d);
                alphabet = lock;
            } else if (c == 0) {
                output_char(d, ' ');
                alphabet = lock;
            } else if (version == 1 && c == 1) {
                output_new_line(d);
                alphabet = lock;
            } else if ((version >= 2 && c == 1) || (version >= 3 && c <= 3)) {
                pending = pending_abbreviation;
                alphabet = lock;
            } else {
                alphabet = (lock + (c & 1) + 1) % 3;
                if (version <= 2 && c >= 4) lock = alphabet;
            }
            previous = c;
        }
        if (word & 0x8000) break;
    }
}

}  // namespace

// Byte addresses (and the entry mode's) wrap at 65536; the others reach the whole image.
static Decoding start_decoding(TextMode mode, zword address) {
    switch (mode) {
        case text_byte_address: return {address, true, false, false, most_words, 0};
        case text_word_address: return {uint32_t(address) * 2, false, false, false, most_words, 0};
        case text_packed_address: {
            uint32_t position = unpack_string(address);
            // When the error is ignored nothing is printed: the read stops at the image's end.
            if (position >= uint32_t(story_size)) runtime_error("Print at illegal address");
            return {position, false, false, false, most_words, 0};
        }
        case text_inline: return {machine.pc, false, false, false, most_words, 0};
        case text_into_entry:
            // A dictionary entry: no more than its encoded words, end-marked or not.
            return {address, true, true, false, header.version <= 3 ? 2 : 3, 0};
    }
    return {};
}

void decode_text(TextMode mode, zword address) {
    Decoding d = start_decoding(mode, address);
    run_decoding(d);
    if (mode == text_inline) machine.pc = d.position;
    if (mode == text_into_entry) entry_text[d.entry_length] = 0;
}

void print_cstring(const char* text) {
    for (; *text; ++text) {
        if (*text == '\n')
            buffer_new_line();
        else
            buffer_char(zbyte(*text));
    }
}

void print_number(zword value) {
    if (value & 0x8000) {
        buffer_char('-');
        value = zword(-value);
    }
    for (unsigned divisor = 10000; divisor >= 1; divisor /= 10) {
        if (value >= divisor || divisor == 1) buffer_char('0' + value / divisor % 10);
    }
}

// A property table at address 0, as object 0 has, holds no name.
void print_object_name(zword object) {
    zword table = property_table_address(object);
    if (table == 0 || get_byte(table) == 0 || get_word(zword(table + 1)) == 0x94A5) {
        print_cstring("object#");
        print_number(object);
    } else {
        decode_text(text_byte_address, zword(table + 1));
    }
}

void op_print() { decode_text(text_inline, 0); }

void op_print_ret() {
    decode_text(text_inline, 0);
    buffer_new_line();
    return_from_routine(1);
}

void op_new_line() { buffer_new_line(); }

void op_print_addr() { decode_text(text_byte_address, machine.operands[0]); }

void op_print_paddr() { decode_text(text_packed_address, machine.operands[0]); }

void op_print_char() { buffer_char(machine.operands[0]); }

void op_print_num() { print_number(machine.operands[0]); }

void op_print_obj() { print_object_name(machine.operands[0]); }

// Lines of a 16-bit length and that many bytes, ended by a length of 0. A table that wraps
// round the whole of memory without its end stops there.
void op_print_form() {
    zword line = machine.operands[0];
    uint32_t consumed = 0;
    for (bool first = true;; first = false) {
        zword length = get_word(line);
        consumed += 2u + length;
        if (length == 0 || consumed > 0x10000) return;
        if (!first) buffer_new_line();
        for (zword i = 0; i < length; ++i) buffer_char(get_byte(zword(line + 2 + i)));
        line = zword(line + 2 + length);
    }
}

// A character with a ZSCII code is printed as that code, so that every stream sees the code;
// any other travels as an escape, which a display that cannot show it shows as "?".
void op_print_unicode() {
    char16_t c = machine.operands[0];
    if (int code = zscii_of_unicode(c))
        buffer_char(code);
    else
        buffer_unicode(c);
}

// Bit 0: the display shows the character; bit 1: it can be typed (it has a ZSCII code, and
// every front end reads characters beyond ASCII).
void op_check_unicode() {
    char16_t c = machine.operands[0];
    int code = zscii_of_unicode(c);
    bool shown = code ? host_shows_zscii(code) : host_can_show(c);
    store_result(zword((shown ? 1 : 0) | (code ? 2 : 0)));
}
