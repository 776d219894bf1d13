// LineEditor.cpp: key and line input on the view: echo, a caret that moves in the line
// (characters, words, the ends), erasing before, under and around it, a five-entry history on
// the up and down keys and word completion on the tab key. A line ends only with a
// terminating key: one that is full refuses further characters with a beep, so that what
// follows it (the next line of a recording, say) is not taken for its end.
//
// The echo is laid out in cells from where the line starts, row after row, as the core
// expects it: the cursor stays on the caret while the line is edited and goes to the line's
// end when it is done.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/dictionary.h"
#include "core/input.h"
#include "core/text.h"
#include "core/windows.h"
#include "host/host_common.h"
#include "ui/VorlixCEView.h"

using platform::backend;

namespace {

// The history belongs to the program run, not to a story.
constexpr int history_size = 5;
constexpr int history_width = 80;  // 79 characters and a terminator
char history[history_size][history_width];
int history_next = 0;
int history_pos = 0;

void store_in_history(const char* line, int length) {
    if (length == 0 || line[0] == '\n') return;
    int kept = std::min(length, history_width - 1);
    std::memcpy(history[history_next], line, kept);
    history[history_next][kept] = 0;
    history_pos = ++history_next;
    if (history_next == history_size) history_next = 0;
}

// A read's time limit runs from its start, whatever is typed meanwhile.
platform::Deadline deadline_of(int timeout) {
    return platform::Deadline::After(timeout > 0 ? timeout * 100 : platform::infinite);
}

// The line editor's own codes in the input queue, beyond every code of the story (16 bits):
// keys with a meaning only while a line is edited.
enum EditingCode : int {
    edit_line_start = 0x10010,  // Ctrl+A
    edit_line_end,              // Ctrl+E
    edit_word_left,             // Ctrl+Left
    edit_word_right,            // Ctrl+Right
    edit_erase_to_start,        // Ctrl+U
    edit_erase_to_end,          // Ctrl+K
    edit_erase_word,            // Ctrl+W
};

// Input codes of the keys that the line editor knows.
enum : int {
    code_backspace = 8, code_tab = 9, code_escape = 27, code_up = 129, code_down = 130,
    code_left = 131, code_right = 132, code_f1 = 133, code_f12 = 144, code_keypad0 = 145,
    code_keypad9 = 154,
};

bool is_editing_code(int code) { return code >= edit_line_start && code <= edit_erase_word; }

int editing_code_of_control_letter(int letter) {
    switch (letter) {
    case 1: return edit_line_start;
    case 5: return edit_line_end;
    case 11: return edit_erase_to_end;
    case 21: return edit_erase_to_start;
    case 23: return edit_erase_word;
    default: return 0;
    }
}

// Cells that a character of the line takes on the screen: one, or two for a two-letter
// substitute.
int cells_of(char c) {
    CellText cells = cells_of_font(display_font)[zbyte(c)];
    return cells.second ? 2 : 1;
}

// The start of the word before position, blanks before the caret skipped first.
int word_start_before(const char* text, int position) {
    while (position > 0 && text[position - 1] == ' ') --position;
    while (position > 0 && text[position - 1] != ' ') --position;
    return position;
}

// The start of the next word after position, or the line's end.
int next_word_start(const char* text, int length, int position) {
    while (position < length && text[position] != ' ') ++position;
    while (position < length && text[position] == ' ') ++position;
    return position;
}

}  // namespace

bool CVorlixCEView::OnEditingChar(int code) {
    if (code < 1 || code > 26 || code == code_backspace || code == code_tab || code == 13)
        return false;
    // Other control letters, and all of them during a key read, mean nothing here.
    int editing = editing_code_of_control_letter(code);
    if (editing && m_readingLine) OnChar(editing);
    return true;
}

bool CVorlixCEView::OnEditingKey(int virtual_key, intptr_t modifiers) {
    if (!(modifiers & platform::key_ctrl) || !m_readingLine) return false;
    if (virtual_key == 0x25) OnChar(edit_word_left);
    else if (virtual_key == 0x27) OnChar(edit_word_right);
    else return false;
    return true;
}

// Pasted text is typed into the line being read as characters only: a line break (CR, LF or
// both) and a tab become a blank, other control characters and characters that the story
// cannot take are left out, and what the queue has no room for is dropped.
void CVorlixCEView::OnPaste(const std::string& text) {
    if (!m_waitingForInput || !m_readingLine) return;
    std::vector<int> codes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        int length = utf8_decode(bytes + i, text.size() - i, c);
        if (length == 0) {  // not UTF-8: the byte is skipped
            ++i;
            continue;
        }
        i += size_t(length);
        if (c == '\r' && i < text.size() && text[i] == '\n') continue;  // CR LF is one break
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        if (int code = zscii_of_unicode(c)) codes.push_back(code);
    }
    int queued = (m_keyWrite - m_keyRead + queue_size) % queue_size;
    int room = queue_size - 1 - queued;
    SendCodes(codes.data(), std::min(int(codes.size()), room));
}

int CVorlixCEView::ReadKey(int timeout) {
    PlaceCaret();
    m_readingLine = false;
    m_waitingForInput = true;
    platform::Deadline deadline = deadline_of(timeout);
    int code;
    do code = TakeInput(deadline);
    while (is_key_without_code(code) || is_editing_code(code));  // keys for a line, not for this key
    m_waitingForInput = false;
    DropUnreadInput();
    if (m_listener) m_listener->InputEnded();
    return code;
}

int CVorlixCEView::CellOffset(const EditedLine& line, int index) const {
    int cells = 0;
    for (int i = 0; i < index; ++i) cells += cells_of(line.text[i]);
    return cells;
}

// Where the line's first character is, in cells counted row by row from the grid's top
// left: the cursor stands on the caret. A cursor past the last column is at the start of the
// next row.
int CVorlixCEView::LineStart(const EditedLine& line) const {
    return m_cursorRow * m_columns + m_cursorColumn - CellOffset(line, line.caret);
}

// Puts the cursor on the character at index. The end of a line that fills its last row stays
// past that row's last column, as a printed line does, until a character follows.
void CVorlixCEView::CursorTo(const EditedLine& line, int start, int index) {
    if (m_columns <= 0) return;  // no grid: nothing is shown
    int cell = start + CellOffset(line, index);
    if (index > 0 && index == line.length && cell % m_columns == 0) {
        m_cursorRow = cell / m_columns - 1;
        m_cursorColumn = m_columns;
    } else {
        m_cursorRow = cell / m_columns;
        m_cursorColumn = cell % m_columns;
    }
}

// Draws the line from index to its end, then blanks the cells of erased characters after
// it, and puts the cursor back on the caret. An echo below the foot of the screen scrolls
// the window up; rows that have scrolled above it are not drawn.
void CVorlixCEView::EchoFrom(EditedLine& line, int start, int index, int erased_cells) {
    if (m_columns <= 0) return;
    int top = current->y_pos - 1;
    auto put_at = [&](int cell, int code) {
        while (cell / m_columns >= m_rows) {
            ScrollArea(top, 0, m_rows - 1, m_columns - 1, 1);
            start -= m_columns;
            cell -= m_columns;
        }
        if (cell / m_columns < top || cell < 0) return;
        m_cursorRow = cell / m_columns;
        m_cursorColumn = cell % m_columns;
        PutChar(code, false);
    };
    int cell = start + CellOffset(line, index);
    for (int i = index; i < line.length; ++i) {
        put_at(cell, zbyte(line.text[i]));
        cell = start + CellOffset(line, i + 1);
    }
    for (int i = 0; i < erased_cells; ++i)
        if ((cell + i) / m_columns < m_rows) put_at(cell + i, ' ');
    CursorTo(line, start, line.caret);
    PlaceCaret();
}

void CVorlixCEView::MoveCaret(EditedLine& line, int index) {
    int start = LineStart(line);
    line.caret = std::clamp(index, 0, line.length);
    CursorTo(line, start, line.caret);
    PlaceCaret();
}

// Inserts a character at the caret; a full line refuses it with a beep.
void CVorlixCEView::InsertChar(EditedLine& line, int code) {
    if (line.length >= line.max) {
        backend().Beep();  // a full line waits for the key that ends it
        return;
    }
    int start = LineStart(line);
    std::memmove(line.text + line.caret + 1, line.text + line.caret, size_t(line.length - line.caret));
    line.text[line.caret] = char(code);
    ++line.length;
    int at = line.caret++;
    EchoFrom(line, start, at, 0);
}

// Erases the characters from index from to index to (not included).
void CVorlixCEView::EraseChars(EditedLine& line, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, line.length);
    if (from >= to) return;
    int start = LineStart(line);
    int erased_cells = CellOffset(line, to) - CellOffset(line, from);
    std::memmove(line.text + from, line.text + to, size_t(line.length - to));
    line.length -= to - from;
    line.caret = from;
    EchoFrom(line, start, from, erased_cells);
}

void CVorlixCEView::InsertText(EditedLine& line, const char* text) {
    for (const char* p = text; *p && line.length < line.max; ++p) InsertChar(line, zbyte(*p));
}

void CVorlixCEView::RecallHistory(EditedLine& line, int code) {
    EraseChars(line, 0, line.length);
    if (code == code_up) history_pos = history_pos == 0 ? history_size - 1 : history_pos - 1;
    else history_pos = history_pos >= history_size - 1 ? 0 : history_pos + 1;
    const char* entry = history[history_pos];
    InsertText(line, entry);
    if (*entry) history_next = history_pos;
}

// Completes the word before the caret from the dictionary; not inside a word.
void CVorlixCEView::CompleteWord(EditedLine& line) {
    if (line.caret < line.length && line.text[line.caret] != ' ') return;
    std::string typed(line.text, size_t(line.caret));
    std::string completion;
    complete_word(typed.c_str(), completion);
    InsertText(line, completion.c_str());
}

void CVorlixCEView::EditLine(EditedLine& line, int code) {
    switch (code) {
    case code_backspace: EraseChars(line, line.caret - 1, line.caret); break;
    case key_delete: EraseChars(line, line.caret, line.caret + 1); break;
    case code_escape: EraseChars(line, 0, line.length); break;
    case edit_erase_to_start: EraseChars(line, 0, line.caret); break;
    case edit_erase_to_end: EraseChars(line, line.caret, line.length); break;
    case edit_erase_word: EraseChars(line, word_start_before(line.text, line.caret), line.caret); break;
    case code_left: MoveCaret(line, line.caret - 1); break;
    case code_right: MoveCaret(line, line.caret + 1); break;
    case key_home:
    case edit_line_start: MoveCaret(line, 0); break;
    case key_end:
    case edit_line_end: MoveCaret(line, line.length); break;
    case edit_word_left: MoveCaret(line, word_start_before(line.text, line.caret)); break;
    case edit_word_right: MoveCaret(line, next_word_start(line.text, line.length, line.caret)); break;
    case code_up:
    case code_down: RecallHistory(line, code); break;
    case code_tab: CompleteWord(line); break;
    case key_insert:
    case key_page_up:
    case key_page_down: break;  // nothing to do in a line
    default:
        if (code >= code_keypad0 && code <= code_keypad9) InsertChar(line, '0' + code - code_keypad0);
        else if (code < code_f1 || code > code_f12) InsertChar(line, code & 0xFF);
        break;  // a function key does nothing in a line
    }
}

int CVorlixCEView::ReadLine(char* buffer, int max, int timeout) {
    int n = int(std::strlen(buffer));
    EditedLine line{buffer, n, max, n};
    m_editedLine = &line;
    struct Forget {  // also when the read ends the interpreter thread
        EditedLine*& edited;
        ~Forget() { edited = nullptr; }
    } forget{m_editedLine};
    PlaceCaret();
    m_readingLine = true;
    m_waitingForInput = true;
    platform::Deadline deadline = deadline_of(timeout);
    int code;
    for (;;) {
        code = TakeInput(deadline);
        if (code == key_timeout || code == key_aborted || is_terminator(code)) break;
        EditLine(line, code);
    }
    // The core goes on from the end of the line, whatever the caret's place.
    CursorTo(line, LineStart(line), line.length);
    buffer[line.length] = 0;
    store_in_history(buffer, line.length);
    m_waitingForInput = false;
    m_shortcutKind = 0;
    DropUnreadInput();
    if (m_listener) m_listener->InputEnded();
    return code;
}
