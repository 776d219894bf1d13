// streams.cpp: the output and input streams: the dispatch of words to the screen, the
// transcript and tables in memory; the recording of input and its playback.
#include "core/streams.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/files.h"
#include "core/hotkeys.h"
#include "core/input.h"
#include "core/interpreter.h"
#include "core/output.h"
#include "core/story.h"
#include "core/text.h"
#include "core/windows.h"
#include "host/host.h"

bool screen_enabled = true;
bool transcript_active = false;
bool redirect_active = false;
bool record_active = false;
bool replay_active = false;
bool message_active = false;
bool transcript_name_chosen = false;
int transcript_width = 80;

static FILE* transcript_file = nullptr;
static FILE* record_file = nullptr;
static FILE* replay_file = nullptr;
static int transcript_column = 0;

// The tables of output stream 3, the current one last: selecting the stream while it is on
// starts a new table, deselecting it returns to the one before.
struct RedirectTable {
    zword table;  // the count word of the current record
    int width;    // no_width_limit: not formatted
    int used;     // units on the current line
};
constexpr int redirect_depth_limit = 16;
static RedirectTable redirect_tables[redirect_depth_limit];
static int redirect_depth = 0;
static RedirectTable& redirect() { return redirect_tables[redirect_depth - 1]; }

constexpr zword flags2_transcript = 1;
constexpr zword header_line_width = 48;

// False when what was written before could not all be written out.
static bool close_file(FILE*& file) {
    bool written = !file || std::fclose(file) == 0;
    file = nullptr;
    return written;
}

// The first failed write of the transcript or the recording closes that stream and says so
// in the story's text, once; the file is dropped first, so that nothing more goes to it.
// While a word is being handed on, the output takes no text: the transcript's message then
// waits for its next line end or input, or the story's end.
static const char* const transcript_failure = "Error writing transcript file\n";
static const char* const recording_failure = "Error writing recording file\n";
static bool transcript_failed = false;  // its message is still to be printed

static void report_write_failure(bool written, const char* message) {
    if (!written) print_cstring(message);
}

void close_stream_files() {
    bool transcript_written = close_file(transcript_file) && !transcript_failed;
    bool recording_written = close_file(record_file);
    close_file(replay_file);
    transcript_failed = false;
    transcript_active = false;
    record_active = false;
    replay_active = false;
    report_write_failure(transcript_written, transcript_failure);
    report_write_failure(recording_written, recording_failure);
}

void reset_stream_flags() {
    close_stream_files();
    screen_enabled = true;
    transcript_active = false;
    redirect_active = false;
    record_active = false;
    replay_active = false;
    message_active = false;
    transcript_width = 80;
    redirect_depth = 0;
}

// While stream 3 is selected the story's own text goes only to memory; the interpreter's
// messages still reach the screen and the transcript.
static bool redirecting() { return redirect_active && !message_active; }
static bool redirect_formatted() { return redirect().width != no_width_limit; }
static bool transcribing() { return transcript_active && transcripting; }

bool words_placed_by_characters() {
    if (redirecting()) return !redirect_formatted();
    return !buffering && !transcribing();
}

void send_word(const char* s, int width) {
    if (redirecting()) {
        redirect_word(s);
        return;
    }
    if (screen_enabled) screen_put_word(s, width);
    if (transcribing()) transcript_word(s);
}

void send_new_line() {
    if (redirecting()) {
        redirect_new_line();
        return;
    }
    if (screen_enabled) screen_line_break();
    if (transcribing()) transcript_new_line();
}

void begin_interpreter_message() {
    flush_word_buffer();
    if (screen_enabled) screen_begin_message();
    if (transcribing()) {
        if (transcript_column != 0) transcript_new_line();
        transcript_char(9);
    }
    message_active = true;
}

void end_interpreter_message() {
    flush_word_buffer();
    if (screen_enabled) screen_end_message();
    if (transcribing()) transcript_new_line();
    // The window's style, restored by the screen side, goes to the screen even while
    // stream 3 is selected.
    flush_word_buffer();
    message_active = false;
}

// Each character of a word (a ZSCII code, or unicode_char_base and a character without one)
// with the embedded code pairs left out; a code whose argument was cut off by an overflow
// flush ends the word.
template <typename Visit>
static void for_each_text_byte(const char* s, Visit visit) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p <= font_code) {  // style_code or font_code
            if (!p[1]) return;
            ++p;
            continue;
        }
        char16_t unicode;
        if (*p == unicode_code && read_unicode_escape(p, unicode)) {
            visit(unicode_char_base + unicode);
            p += unicode_escape_length - 1;
            continue;
        }
        visit(*p);
    }
}

// The UTF-8 form of a character as the transcript and the recording write it: a code through
// the story's character map ("?" for a code that stands for none).
static int utf8_of(int c, char* out) {
    char32_t character = c >= unicode_char_base ? char32_t(c - unicode_char_base) : zscii_unicode[size_t(c & 0xFF)];
    return utf8_encode(character != 0 ? character : U'?', out);
}

// ---- Transcript

static void write_back_flags2() {
    story_image[16] = zbyte(header.flags2 >> 8);
    story_image[17] = zbyte(header.flags2);
}

// Opened for update rather than appending, so that transcript_erase_input can move back
// over text already written.
static FILE* open_for_appending(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "a");
    if (!file) return nullptr;
    std::fclose(file);
    file = std::fopen(path.c_str(), "r+");
    if (file) std::fseek(file, 0, SEEK_END);
    return file;
}

static void report_open_failure(const char* doing, const std::string& path) {
    report_file_failure(doing, path, std::strerror(errno));
}

// Both also run when a story sets or clears the header bit in the middle of a word: what was
// printed before goes out first, so that only the text printed while the bit is set is kept.
void transcript_open() {
    flush_word_buffer();
    header.flags2 &= zword(~flags2_transcript);
    bool ask = !(header.version <= 4 && transcript_name_chosen);
    std::string path = transcript_name;
    if (!ask || host_read_file_name(path, transcript_name, file_mode_transcript)) {
        transcript_name = path;
        transcript_file = open_for_appending(path);
        if (transcript_file) {
            header.flags2 |= flags2_transcript;
            transcript_name_chosen = true;
            transcript_active = true;
        } else {
            report_open_failure("write to", path);
        }
    }
    write_back_flags2();
    transcript_column = 0;
}

void transcript_close() {
    flush_word_buffer();
    header.flags2 &= zword(~flags2_transcript);
    write_back_flags2();
    bool written = close_file(transcript_file) && !transcript_failed;
    transcript_failed = false;
    transcript_active = false;
    report_write_failure(written, transcript_failure);
}

static void close_failed_transcript() {
    if (transcript_failed && !flush_active) transcript_close();
}

static void transcript_write_failed() {
    close_file(transcript_file);
    transcript_failed = true;
    close_failed_transcript();
}

void transcript_char(int c) {
    if (!transcript_file) return;
    if (c == 11) {
        std::fputs("   ", transcript_file);
        transcript_column += 3;
    } else {
        char bytes[4];
        std::fwrite(bytes, 1, size_t(utf8_of(c, bytes)), transcript_file);
        transcript_column += 1;
    }
    if (std::ferror(transcript_file)) transcript_write_failed();
}

static int transcript_char_width(int c) { return c == 9 ? 2 : c == 11 ? 3 : 1; }

void transcript_word(const char* s) {
    int width = 0;
    for_each_text_byte(s, [&](int c) { width += transcript_char_width(c); });
    if (transcript_column != 0 && transcript_column + width > transcript_width) {
        s = skip_leading_blanks(s);
        transcript_new_line();
    }
    for_each_text_byte(s, [](int c) { transcript_char(c); });
}

void transcript_new_line() {
    if (transcript_file && std::fputc('\n', transcript_file) == EOF) transcript_write_failed();
    transcript_column = 0;
    close_failed_transcript();
}

void transcript_write_input(const char* line, int key) {
    int n = int(std::strlen(line));
    if (transcript_column != 0 && transcript_column + n > transcript_width) transcript_new_line();
    for (const char* p = line; *p; ++p) transcript_char(static_cast<unsigned char>(*p));
    if (key == 13) transcript_new_line();
    // Written out at each input: the transcript outlives a crash, and a full disk is found.
    if (transcript_file && std::fflush(transcript_file) != 0) transcript_write_failed();
    close_failed_transcript();
}

void transcript_erase_input(const char* line) {
    if (!transcript_file) return;
    long n = long(std::strlen(line));
    long bytes = 0;  // as transcript_char wrote them
    char utf8[4];
    for (const char* p = line; *p; ++p) bytes += *p == 11 ? 3 : utf8_of(static_cast<unsigned char>(*p), utf8);
    if (std::fseek(transcript_file, -bytes, SEEK_CUR) != 0) return;
    transcript_column = transcript_column > n ? transcript_column - int(n) : 0;
}

// ---- Output stream 3

void redirect_open(zword table, zword width) {
    if (redirect_depth == redirect_depth_limit) {
        runtime_error("Output stream 3 nested too deeply");
        return;
    }
    int limit = width;
    if (int16_t(width) <= 0) {
        // A window outside the eight gives unformatted output.
        int w = -int16_t(width);
        limit = w < window_count ? windows[w].x_size - windows[w].left_margin - windows[w].right_margin
                                 : no_width_limit;
    }
    redirect_tables[redirect_depth++] = {table, limit, 0};
    store_word(table, 0);
    redirect_active = true;
}

// The table holds the text alone: style and font codes stay out of it.
void redirect_word(const char* s) {
    RedirectTable& level = redirect();
    bool formatted = level.width != no_width_limit;
    // Only formatted output and version 6's line width need the width of what is written.
    int width = formatted || header.version == 6 ? host_string_width(s) : 0;
    if (formatted && level.used != 0 && level.used + width > level.width) {
        s = skip_leading_blanks(s);
        width = host_string_width(s);
        redirect_new_line();
    }
    zword text = zword(level.table + 2);
    zword size = get_word(level.table);
    // A character without a ZSCII code is stored as "?".
    for_each_text_byte(s, [&](int c) { store_byte(zword(text + size++), zbyte(c >= unicode_char_base ? '?' : c)); });
    store_word(level.table, size);
    level.used += width;
}

void redirect_new_line() {
    RedirectTable& level = redirect();
    level.used = 0;
    zword size = get_word(level.table);
    if (redirect_formatted()) {
        level.table = zword(level.table + size + 2);
        store_word(level.table, 0);
    } else {
        store_byte(zword(level.table + 2 + size), 13);
        store_word(level.table, zword(size + 1));
    }
}

void redirect_close() {
    // The width of the last line, taken before the closing line end sets it to 0.
    int last_width = redirect().used;
    if (redirect_formatted()) redirect_new_line();
    if (header.version == 6) {
        header.line_width = zword(last_width);
        put_word_raw(header_line_width, header.line_width);
    }
    redirect_active = --redirect_depth > 0;
}

// ---- Recording

void record_open() {
    std::string path;
    if (!host_read_file_name(path, record_name, file_mode_record)) return;
    record_name = path;
    record_file = std::fopen(path.c_str(), "w");
    if (record_file)
        record_active = true;
    else
        report_open_failure("write to", path);
}

void record_close() {
    bool written = close_file(record_file);
    record_active = false;
    report_write_failure(written, recording_failure);
}

static void record_write_failed() {
    close_file(record_file);
    record_active = false;
    report_write_failure(false, recording_failure);
}

void record_code(int c, bool bracket) {
    if (!record_file) return;
    char bytes[4];
    bool has_character = c >= 155 && c <= 251 && zscii_unicode[size_t(c)] != 0;
    if (!bracket && has_character)
        std::fwrite(bytes, 1, size_t(utf8_of(c, bytes)), record_file);
    else if (bracket || c < 32 || c > 126 || c == '[')
        std::fprintf(record_file, "[%d]", c);
    else
        std::fputc(c, record_file);
    if (std::ferror(record_file)) record_write_failed();
}

void record_key(int key) {
    if (!record_file) return;
    if (key != 13) record_code(key, false);
    if (key == 253 || key == 254) {
        record_code(mouse_x, true);
        record_code(mouse_y, true);
    }
    // Written out at each input: the recording outlives a crash, and a full disk is found.
    if (record_file && (std::fputc('\n', record_file) == EOF || std::fflush(record_file) != 0))
        record_write_failed();
}

void record_line(const char* line, int key) {
    for (const char* p = line; *p; ++p) record_code(static_cast<unsigned char>(*p), false);
    record_key(key);
}

// ---- Playback

constexpr int replay_end = -1;
constexpr int max_replay_value = 65535;

void replay_open() {
    std::string path;
    if (!host_read_file_name(path, record_name, file_mode_playback)) return;
    record_name = path;
    replay_file = std::fopen(path.c_str(), "r");
    if (!replay_file) {
        report_open_failure("read from", path);
        return;
    }
    // A screen without [MORE] has nothing to ask.
    if (host_has_more_prompts()) set_more_prompts(ask_yes_no("Do you want MORE prompts") != 0);
    replay_active = true;
}

void replay_close() {
    close_file(replay_file);
    set_more_prompts(true);
    replay_active = false;
}

static int replay_getc() { return replay_file ? std::fgetc(replay_file) : EOF; }

// The ZSCII code of the UTF-8 character that starts with lead, or 0: a character without a
// code and bytes that are not UTF-8 are dropped (the byte that ends a broken sequence is read
// again).
static int replay_character(int lead) {
    zbyte bytes[4] = {zbyte(lead)};
    int length = utf8_sequence_length(bytes[0]);
    for (int k = 1; k < length; ++k) {
        int next = replay_getc();
        if ((next & 0xC0) != 0x80 || next == EOF) {
            if (next != EOF) std::ungetc(next, replay_file);
            return 0;
        }
        bytes[k] = zbyte(next);
    }
    char32_t character;
    return length > 1 && utf8_decode(bytes, size_t(length), character) ? zscii_of_unicode(character) : 0;
}

int replay_code() {
    int c = replay_getc();
    while (c >= 0x80) {
        if (int code = replay_character(c)) return code;
        c = replay_getc();
    }
    if (c == EOF) return replay_end;
    if (c != '[') return c;
    int value = 0;
    while ((c = replay_getc()) != EOF && c != ']') {
        if (c < '0' || c > '9') continue;
        value = value * 10 + (c - '0');
        if (value > max_replay_value) {
            // A damaged line: playback ends as at a line without its newline.
            replay_close();
            return replay_end;
        }
    }
    return value;
}

int replay_key() { return replay_line_end(replay_code()); }

int replay_line(char* line, int max) {
    int length = 0;
    int c;
    while ((c = replay_code()) != replay_end && c != 10 && !is_terminator(c)) {
        // What lies beyond the caller's maximum is read and dropped.
        if (length < max) line[length++] = char(c);
    }
    line[length] = 0;
    return replay_line_end(c);
}

int replay_line_end(int c) {
    if (c == 10) return 13;
    if (c == 253 || c == 254) {
        mouse_x = replay_code();
        mouse_y = replay_code();
    }
    if (replay_getc() == '\n') return c;
    replay_close();
    return key_aborted;
}

// ---- Opcodes

void op_output_stream() {
    flush_word_buffer();
    zword table = operand_or(1);
    zword width = operand_or(2, no_width_limit);
    switch (int16_t(machine.operands[0])) {
        case 1: screen_enabled = true; break;
        case -1: screen_enabled = false; break;
        case 2:
            if (!transcript_active) transcript_open();
            break;
        case -2:
            if (transcript_active) transcript_close();
            break;
        case 3: redirect_open(table, width); break;
        case -3:
            if (redirect_active) redirect_close();
            break;
        case 4:
            if (!record_active) record_open();
            break;
        case -4:
            if (record_active) record_close();
            break;
        default: break;
    }
}

void op_input_stream() {
    flush_word_buffer();
    zword n = machine.operands[0];
    if (n == 0 && replay_active) replay_close();
    if (n == 1 && !replay_active) replay_open();
}
