// text.cpp: UTF-8 conversion and word wrap for the terminal.
#include "platform/term/text.h"

#include <langinfo.h>

#include <cstring>
#include <cwchar>

namespace platform::term {

namespace {

// Converts between UTF-8 bytes and wide characters, and prepares wide text for cells. Input goes
// through the strict decoder one sequence at a time, and each byte it refuses is stored as this
// base plus the byte. Only bytes from 0x80 up can be refused, so the stored values run from 0xDC80
// to 0xDCFF, the very range that is turned back into single bytes on output. Wrapping and the
// replacing of controls work on the wide form.
constexpr wchar_t escaped_byte = 0xDC00;

// The length of the UTF-8 sequence at text[i] and its code point; 0 when it is not one.
size_t decode_sequence(std::string_view text, size_t i, wchar_t& code) {
    unsigned char lead = text[i];
    // 0x80 to 0xC1 cannot lead: they are continuation bytes, or leads of two-byte forms that would
    // be overlong. From 0xF5 on, the value would pass 0x10FFFF.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                  : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The mask keeps the lead's payload bits: 0x0F for length 3. So E2 82 AC gives 0x2, then 0x82,
    // then 0x20AC.
    unsigned value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = text[i + k];
        if ((next & 0xC0) != 0x80) return 0;
        value = value << 6 | (next & 0x3F);
    }
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    // Surrogates must be refused, or ED B2 80 would decode to 0xDC80 and come back from narrow as
    // the single byte 0x80.
    bool surrogate = value >= 0xD800 && value < 0xE000;
    if (overlong || surrogate || value > 0x10FFFF) return 0;
    code = wchar_t(value);
    return length;
}

}  // namespace

std::wstring widen(std::string_view utf8) {
    std::wstring text;
    for (size_t i = 0; i < utf8.size();) {
        wchar_t code;
        size_t length = decode_sequence(utf8, i, code);
        // Steps over one byte only, so a valid sequence right after a bad byte is still decoded.
        if (length == 0) {
            code = wchar_t(escaped_byte + (unsigned char)utf8[i]);
            length = 1;
        }
        text += code;
        i += length;
    }
    return text;
}

std::string narrow(std::wstring_view text) {
    std::string utf8;
    for (wchar_t c : text) {
        unsigned value = unsigned(c);
        if (value >= escaped_byte + 0x80 && value <= escaped_byte + 0xFF) {
            utf8 += char(value - escaped_byte);
        } else if (value < 0x80) {
            utf8 += char(value);
        } else if (value < 0x800) {
            utf8 += char(0xC0 | value >> 6);
            utf8 += char(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {
            utf8 += char(0xE0 | value >> 12);
            utf8 += char(0x80 | (value >> 6 & 0x3F));
            utf8 += char(0x80 | (value & 0x3F));
        } else {
            utf8 += char(0xF0 | value >> 18);
            utf8 += char(0x80 | (value >> 12 & 0x3F));
            utf8 += char(0x80 | (value >> 6 & 0x3F));
            utf8 += char(0x80 | (value & 0x3F));
        }
    }
    return utf8;
}

// A width below 1 gives no lines; otherwise empty text gives one empty line, and so does each
// empty paragraph, because the inner loop runs before it tests.
std::vector<std::wstring> wrap_text(std::wstring_view text, int width) {
    std::vector<std::wstring> lines;
    if (width < 1) return lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L'\n', start);
        std::wstring_view paragraph = text.substr(start, end == std::wstring_view::npos ? end : end - start);
        do {
            size_t cut = paragraph.size();
            if (cut > size_t(width)) {
                // The search includes the position just past the line, so a word that fills the
                // width stays whole: "hello world" at width 5 is cut at blank 5. A blank at 0 is
                // ignored, since cutting there would give an empty line.
                size_t blank = paragraph.rfind(L' ', size_t(width));
                cut = blank == std::wstring_view::npos || blank == 0 ? size_t(width) : blank;
            }
            lines.emplace_back(paragraph.substr(0, cut));
            paragraph.remove_prefix(cut);
            while (!paragraph.empty() && paragraph.front() == L' ') paragraph.remove_prefix(1);
        } while (!paragraph.empty());
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    return lines;
}

bool shows_in_one_cell(char32_t c) {
    if (c >= 32 && c < 127) return true;
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    // wcwidth gives -1 for what the locale cannot print and 0 for combining marks, so both fail
    // the test.
    return utf8 && c >= 160 && wcwidth(wchar_t(c)) == 1;
}

// Replaces one for one, so the length and every character's position stay the same.
std::wstring printable(std::wstring_view text) {
    std::wstring shown(text);
    for (wchar_t& c : shown) {
        unsigned value = unsigned(c);
        bool control = value < 32 || (value >= 127 && value < 160);
        bool surrogate = value >= 0xD800 && value < 0xE000;  // among them the bytes that are not UTF-8
        if (control) c = L' ';
        else if (surrogate) c = L'?';
    }
    return shown;
}

}  // namespace platform::term
