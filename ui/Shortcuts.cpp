// Shortcuts.cpp: taps, the command shortcuts, the compass and the hot keys. Each turns into
// typed input through the view's queue while a story runs, to be read at its next input.
#include <cctype>

#include "core/hotkeys.h"
#include "host/user_options.h"
#include "resources/resources.h"
#include "ui/VorlixCEView.h"

namespace {

// The compass: three by three cells of 17 x 15 pixels whose outer edges lie at x = 178 and
// y = 18; a point on the left or top edge is outside.
constexpr int compass_left = 178, compass_top = 18;
constexpr int compass_cell_width = 17, compass_cell_height = 15;

const char* const compass_directions[3][3] = {
    {"NorthWest", "North", "NorthEast"},
    {"West", nullptr, "East"},
    {"SouthWest", "South", "SouthEast"},
};

bool in_compass(int x, int y) {
    return x > compass_left && x <= compass_left + 3 * compass_cell_width && y > compass_top &&
           y <= compass_top + 3 * compass_cell_height;
}

bool is_ascii_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// What a tapped word is sent as, by the pending shortcut; kind 0 is none.
enum ShortcutKind {
    kind_none = 0, kind_look = 2, kind_open = 3, kind_take_or_drop = 4, kind_go_to = 5,
};

struct TextShortcut {
    int command;
    const char* text;
    bool append_return;
    int kind;  // the pending shortcut it sets; -1 leaves it
};

using namespace resources;

const TextShortcut text_shortcuts[] = {
    {command_look, "Look", false, kind_look},
    {command_take, "Take ", false, kind_take_or_drop},
    {command_drop, "Drop ", false, kind_take_or_drop},
    {command_inventory, "Inventory", true, -1},
    {command_go_to, "Go to ", false, kind_go_to},
    {command_open_object, "Open ", false, kind_open},
    {command_save_game, "Save", true, -1},
    {command_restore_game, "Restore", true, -1},
    {command_examine, "Examine ", false, -1},
};

// The interpreter's hot keys, in the order of their codes.
enum HotKey : int {
    hot_recording = hot_key_first, hot_playback, hot_seed, hot_undo, hot_new_game, hot_exit,
    hot_debugging, hot_help,
};
static_assert(hot_help == hot_key_last);

int hot_key_of_command(int command) {
    switch (command) {
    case command_quit_story: return hot_exit;
    case command_new_game: return hot_new_game;
    case command_undo_turn: return hot_undo;
    default: return 0;
    }
}

// The letters that the interpreter's help text names.
int hot_key_of_letter(int letter) {
    switch (std::tolower(letter)) {
    case 'd': return hot_debugging;
    case 'h': return hot_help;
    case 'n': return hot_new_game;
    case 'p': return hot_playback;
    case 'r': return hot_recording;
    case 's': return hot_seed;
    case 'u': return hot_undo;
    case 'x': return hot_exit;
    default: return 0;
    }
}

}  // namespace

const char* CVorlixCEView::CompassText(int x, int y) {
    if (!in_compass(x, y)) return nullptr;
    int column = (x - compass_left - 1) / compass_cell_width;
    int row = (y - compass_top - 1) / compass_cell_height;
    return compass_directions[row][column];
}

std::string CVorlixCEView::WordAt(int x, int y) {
    std::lock_guard lock(m_gridLock);
    if (!m_chars || x < 0 || y < 0) return "";
    int row = y / m_cellHeight;
    int column = x / m_cellWidth;
    // A tap beside the grid is on no word.
    if (row >= m_rows || column >= m_columns) return "";
    const char16_t* cells = CharRow(row);
    while (column > 0 && cells[column - 1] != u' ') --column;
    std::string word;
    for (; column < m_columns && is_ascii_letter(cells[column]); ++column)
        word += char(cells[column]);
    return word;
}

void CVorlixCEView::OnLButtonDown(int x, int y) {
    if (!AcceptsInput()) return;
    int compass_x = x, compass_y = y;
    ToCompassGeometry(compass_x, compass_y);
    if (m_compassStands && in_compass(compass_x, compass_y)) {
        // Appended to what is typed; the centre sends nothing.
        if (const char* direction = CompassText(compass_x, compass_y)) SendText(direction, true, false);
        return;
    }
    std::string word = WordAt(x, y);
    switch (m_shortcutKind) {
    case kind_none:
        if (word.empty()) {
            SendText("", true, false);
        } else {
            SendText(word.c_str(), false, false);
            SendText(" ", false, false);
        }
        return;
    case kind_look:
        if (!word.empty()) SendText(" at ", false, false);
        break;
    case kind_open:
        if (word.empty()) SendText("Door", false, false);
        break;
    case kind_take_or_drop:
        if (word.empty()) SendText("all", false, false);
        break;
    default:
        break;
    }
    SendText(word.c_str(), true, false);
}

bool CVorlixCEView::OnViewCommand(int command) {
    for (const TextShortcut& shortcut : text_shortcuts) {
        if (shortcut.command != command) continue;
        if (AcceptsInput()) {
            if (shortcut.kind >= 0) m_shortcutKind = shortcut.kind;
            SendText(shortcut.text, shortcut.append_return, true);
        }
        return true;
    }
    int hot_key = hot_key_of_command(command);
    if (!hot_key) return false;
    if (AcceptsInput()) QueueCode(hot_key);
    return true;
}

void CVorlixCEView::OnSysChar(int letter) {
    int hot_key = hot_key_of_letter(letter);
    if (hot_key && AcceptsInput()) QueueCode(hot_key);
}
