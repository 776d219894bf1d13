// autosave.cpp: the position file: "TMAS", a format number, the story's release, serial and
// checksum, the read that waits with the line that stood in it then and the lower window's
// cursor line as drawn (the read's prompt), the core's windows, the
// random generator, the machine as a saved game of our own format, the view's screen and the
// line typed so far; lengths and words big-endian.
#include "host/autosave.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/arithmetic.h"
#include "core/files.h"
#include "core/input.h"
#include "core/machine.h"
#include "core/output.h"
#include "core/savegame.h"
#include "core/story.h"
#include "core/windows.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

constexpr char magic[4] = {'T', 'M', 'A', 'S'};
constexpr zbyte format_number = 3;
constexpr size_t identity_size = 4 + 1 + 2 + 6 + 2;
constexpr size_t read_size = 2 + 2 * 4;  // without its line
constexpr size_t windows_size = 1 + 2 + 2 * window_count * window_property_count;
constexpr size_t random_size = 8;
const char* const resumed_notice = "Resumed. Alt+N starts anew.";

// What was kept at the wait, the screen included, for the rewrite with the line typed so far
// when the wait ends without taking it.
std::vector<zbyte> kept_position;
std::string written_line;  // the line in the position written last
bool write_failure_told = false;
// The notice of a resumed story stands on the title until the wait after the resumed read.
bool notice_up = false;
bool notice_seen = false;
std::string story_title;

void append_word(std::vector<zbyte>& out, unsigned value) {
    out.push_back(zbyte(value >> 8));
    out.push_back(zbyte(value));
}

void append_length(std::vector<zbyte>& out, size_t length) {
    append_word(out, unsigned(length >> 16));
    append_word(out, unsigned(length & 0xFFFF));
}

void append_identity(std::vector<zbyte>& out) {
    out.insert(out.end(), magic, magic + 4);
    out.push_back(format_number);
    append_word(out, header.release);
    out.insert(out.end(), header.serial, header.serial + 6);
    append_word(out, header.checksum);
}

void append_windows(std::vector<zbyte>& out) {
    out.push_back(zbyte(current_window));
    append_word(out, header.screen_rows << 8 | header.screen_cols);
    for (ScreenWindow& window : windows)
        for (int p = 0; p < window_property_count; ++p) append_word(out, window_property(window, p));
}

// A line of input: its length in a word, then its characters.
void append_line(std::vector<zbyte>& out, const char* line) {
    size_t length = std::min(std::strlen(line), size_t(max_input_line));
    append_word(out, unsigned(length));
    out.insert(out.end(), line, line + length);
}

// The lower window's cursor line as the core drew it, the read's prompt among it.
void append_lower_line(std::vector<zbyte>& out) {
    std::string text = lower_line_text();
    append_length(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

void append_random(std::vector<zbyte>& out) {
    RandomState state = random_state();
    append_word(out, state.seed >> 16);
    append_word(out, state.seed & 0xFFFF);
    append_word(out, unsigned(state.interval));
    append_word(out, unsigned(state.counter));
}

// The position up to the screen, with the line that stands in the read; false where a saved
// game is refused (inside an interrupt).
bool encode_position(std::vector<zbyte>& out, const char* line) {
    std::vector<zbyte> game;
    if (!encode_saved_game(game)) return false;
    out.clear();
    append_identity(out);
    out.push_back(zbyte(story_read.line));
    out.push_back(zbyte(story_read.operand_count));
    for (zword operand : story_read.operands) append_word(out, operand);
    append_line(out, line);
    append_lower_line(out);
    append_windows(out);
    append_random(out);
    append_length(out, game.size());
    out.insert(out.end(), game.begin(), game.end());
    return true;
}

void append_screen(HostView& view, std::vector<zbyte>& out) {
    std::vector<uint8_t> screen;
    view.KeepScreen(screen);
    append_length(out, screen.size());
    out.insert(out.end(), screen.begin(), screen.end());
}

void write_position(const char* line) {
    std::vector<zbyte> data = kept_position;
    append_line(data, line);
    written_line = line;
    std::string folder = autosave_folder();
    std::string reason = platform::make_folders(folder) ? replace_file(autosave_path(), data.data(), data.size())
                                                        : std::strerror(errno);
    if (reason.empty() || write_failure_told) return;
    write_failure_told = true;
    platform::backend().MessageBox("Cannot keep the position in " + folder + ": " + reason +
                                   ". The game goes on.", "Tellmoor");
}

// Reads the parts of the file in order, never past its end.
class Reader {
public:
    explicit Reader(const std::vector<zbyte>& data) : m_data(data) {}
    bool Has(size_t count) const { return m_data.size() - m_at >= count; }
    const zbyte* Take(size_t count) {
        const zbyte* p = m_data.data() + m_at;
        m_at += count;
        return p;
    }
    unsigned Word() {
        const zbyte* p = Take(2);
        return unsigned(p[0] << 8 | p[1]);
    }
    // A part with its length before it; false when the file is shorter.
    bool Part(const zbyte*& start, size_t& length) {
        if (!Has(4)) return false;
        length = size_t(Word()) << 16;
        length |= Word();
        if (!Has(length)) return false;
        start = Take(length);
        return true;
    }
    // A line of input, no longer than a read takes, of characters that can be typed into it:
    // no code that edits or ends the line.
    bool Line(std::string& line) {
        if (!Has(2)) return false;
        size_t length = Word();
        if (length > max_input_line || !Has(length)) return false;
        const zbyte* start = Take(length);
        line.assign(start, start + length);
        return std::all_of(line.begin(), line.end(), [](char c) {
            zbyte code = zbyte(c);
            return (code >= 32 && code <= 126) || (code >= 155 && code <= 251);
        });
    }
    bool AtEnd() const { return m_at == m_data.size(); }

private:
    const std::vector<zbyte>& m_data;
    size_t m_at = 0;
};

struct Position {
    StoryRead read;
    std::string shown;  // the line as it stood in the read when the position was kept
    std::string lower_line;
    int window = 0;
    int rows = 0, columns = 0;
    ScreenWindow windows[window_count] = {};
    RandomState random = {};
    std::vector<zbyte> game;
    const zbyte* screen = nullptr;
    size_t screen_size = 0;
    std::string line;
};

bool same_identity(const zbyte* p) {
    std::vector<zbyte> own;
    append_identity(own);
    return std::memcmp(p, own.data(), identity_size) == 0;
}

// The windows that every version has lie on the screen, their cursors no further out than
// the screen model takes them; before version 6 only those two are ever current, and what
// only version 6 sets (the margins, the newline interrupt) is as the restart left it.
bool windows_fit(const Position& position) {
    if (position.rows < 1 || position.columns < 1) return false;
    if (header.version == 6) return true;
    if (position.window > 1) return false;
    for (int w : {0, 1}) {
        const ScreenWindow& window = position.windows[w];
        const ScreenWindow& fresh = windows[w];
        if (window.y_pos < 1 || window.x_pos < 1 || window.y_pos - 1 + window.y_size > position.rows ||
            window.x_pos - 1 + window.x_size > position.columns ||
            window.y_cursor > std::max<int>(window.y_size, 1) || window.x_cursor > position.columns + 1 ||
            window.left_margin != fresh.left_margin || window.right_margin != fresh.right_margin ||
            window.newline_routine != fresh.newline_routine || window.newline_countdown != fresh.newline_countdown)
            return false;
    }
    return true;
}

bool parse_read(Reader& reader, Position& position) {
    if (!reader.Has(read_size)) return false;
    const zbyte* kind = reader.Take(2);
    position.read.line = kind[0] != 0;
    position.read.operand_count = kind[1];
    for (zword& operand : position.read.operands) operand = zword(reader.Word());
    const zbyte* lower_line;
    size_t lower_line_size;
    if (kind[0] > 1 || position.read.operand_count > 4 || !reader.Line(position.shown) ||
        !reader.Part(lower_line, lower_line_size) || lower_line_size > longest_lower_line)
        return false;
    position.lower_line.assign(lower_line, lower_line + lower_line_size);
    return true;
}

bool parse_windows(Reader& reader, Position& position) {
    if (!reader.Has(windows_size)) return false;
    position.window = *reader.Take(1);
    unsigned size = reader.Word();
    position.rows = int(size >> 8);
    position.columns = int(size & 0xFF);
    for (ScreenWindow& window : position.windows)
        for (int p = 0; p < window_property_count; ++p) window_property(window, p) = zword(reader.Word());
    return position.window < window_count && windows_fit(position);
}

bool parse_random(Reader& reader, Position& position) {
    if (!reader.Has(random_size)) return false;
    position.random.seed = reader.Word() << 16;
    position.random.seed |= reader.Word();
    position.random.interval = int(reader.Word());
    position.random.counter = int(reader.Word());
    return true;
}

bool parse_position(const std::vector<zbyte>& data, Position& position) {
    Reader reader(data);
    const zbyte* game;
    size_t game_size;
    if (!reader.Has(identity_size) || !same_identity(reader.Take(identity_size)) || !parse_read(reader, position) ||
        !parse_windows(reader, position) || !parse_random(reader, position) || !reader.Part(game, game_size) ||
        !reader.Part(position.screen, position.screen_size) || !reader.Line(position.line))
        return false;
    position.game.assign(game, game + game_size);
    return reader.AtEnd();
}

// The longest file that a position of this story can take.
size_t longest_position() {
    return identity_size + read_size + 2 + max_input_line + 4 + longest_lower_line + windows_size + random_size + 4 + 11 + 2 * stack_size +
           2 * size_t(header.dynamic_size) + 4 + longest_kept_screen + 2 + max_input_line;
}

enum class Found { none, usable, unusable };

Found read_position(std::vector<zbyte>& data) {
    FILE* file = open_regular_file(autosave_path());
    if (!file) return Found::none;
    size_t limit = longest_position();
    data.resize(limit + 1);
    data.resize(std::fread(data.data(), 1, data.size(), file));
    bool whole = std::ferror(file) == 0 && data.size() <= limit;
    std::fclose(file);
    return whole ? Found::usable : Found::unusable;
}

void set_aside() {
    std::string path = autosave_path();
    std::string aside = path + ".set-aside";
    if (std::rename(path.c_str(), aside.c_str()) != 0) std::remove(path.c_str());
    platform::backend().MessageBox("The kept position could not be used and was set aside.", "Tellmoor");
}

// The core's windows as they were; the screen's size now, where it has changed since. Before
// version 6 the windows other than the lower and the upper one never change after the
// screen's set-up: they stay as set up.
void put_back_windows(const Position& position) {
    int kept = header.version == 6 ? window_count : 2;
    for (int w = 0; w < kept; ++w) windows[w] = position.windows[w];
    current_window = position.window;
    current = &windows[current_window];
    load_window_flags();
    int rows = header.screen_rows, columns = header.screen_cols;
    if (rows == position.rows && columns == position.columns) return;
    header.screen_rows = zbyte(position.rows);
    header.screen_height = zword(position.rows);
    resize_screen(rows, columns);
}

// The random generator, the saved game and the view's screen, each refused without a
// change; a screen that the view refuses takes the machine back to where the restart left it.
bool take_up_machine_and_screen(const Position& position, HostView& view) {
    RandomState fresh_random = random_state();
    std::vector<zbyte> fresh_game;
    if (!encode_saved_game(fresh_game) || !set_random_state(position.random)) return false;
    if (restore_saved_game(position.game)) {
        if (view.PutBackScreen(position.screen, position.screen_size, position.windows[0].y_pos - 1)) return true;
        restore_saved_game(fresh_game);
    }
    set_random_state(fresh_random);
    return false;
}

void take_notice_down(HostFrame& frame) {
    if (!notice_up) return;
    if (!notice_seen) {
        notice_seen = true;
        return;
    }
    notice_up = false;
    frame.SetTitle(story_title.c_str());
}

}  // namespace

std::string autosave_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/tellmoor";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/tellmoor";
}

std::string autosave_path() {
    char name[64];
    std::snprintf(name, sizeof name, "%u-%.6s-%04x.position", unsigned(header.release), header.serial,
                  unsigned(header.checksum));
    // A serial of the story's own making may hold any byte: the name keeps to safe ones.
    for (char* p = name; *p; ++p)
        if (*p == '/' || *p < ' ' || *p > '~') *p = '_';
    return autosave_folder() + "/" + name;
}

bool autosave_wanted() {
    return host_settings.resume ? *host_settings.resume : user_options.resume != 0;
}

void autosave_at_wait(HostView& view, HostFrame& frame, const char* line) {
    take_notice_down(frame);
    if (!story_read.waiting || !autosave_wanted() || !encode_position(kept_position, line)) {
        kept_position.clear();
        return;
    }
    append_screen(view, kept_position);
    write_position(line);
}

void autosave_line_typed(const char* line) {
    if (!kept_position.empty() && written_line != line) write_position(line);
}

void autosave_resume(HostView& view, HostFrame& frame) {
    kept_position.clear();
    write_failure_told = false;
    notice_up = false;
    if (!autosave_wanted()) return;
    std::vector<zbyte> data;
    Found found = read_position(data);
    if (found == Found::none) return;
    Position position;
    if (found == Found::unusable || !parse_position(data, position) || !take_up_machine_and_screen(position, view)) {
        set_aside();
        return;
    }
    put_back_windows(position);
    if (position.line != position.shown) view.TypeAgain(position.line.c_str());
    story_title = frame.Title();
    frame.SetTitle(resumed_notice);
    notice_up = true;
    notice_seen = false;
    put_back_lower_line(position.lower_line);
    enter_story_read(position.read, position.shown.c_str());
}

// Only where positions are kept: a batch run to a story's end leaves the player's own alone.
void autosave_story_stopped(HostView& view) {
    kept_position.clear();
    if (autosave_wanted() && !view.InputClosed()) std::remove(autosave_path().c_str());
}
