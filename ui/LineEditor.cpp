// LineEditor.cpp: key and line input on the view: echo, backspace, escape, a five-entry
// history on the up and down keys and word completion on the tab key. A line ends only with
// a terminating key: one that is full refuses further characters with a beep, so that what
// follows it (the next line of a recording, say) is not taken for its end.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/dictionary.h"
#include "core/input.h"
#include "core/windows.h"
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

}  // namespace

int CVorlixCEView::ReadKey(int timeout) {
    PlaceCaret();
    m_readingLine = false;
    m_waitingForInput = true;
    platform::Deadline deadline = deadline_of(timeout);
    int code;
    do code = TakeInput(deadline);
    while (is_key_without_code(code));
    m_waitingForInput = false;
    DropUnreadInput();
    if (m_listener) m_listener->InputEnded();
    return code;
}

// An echo wider than the row goes on at the start of the next, as printed text does; at the
// foot of the screen the window scrolls up.
void CVorlixCEView::WrapEcho() {
    if (m_cursorRow >= m_rows - 1)
        ScrollArea(current->y_pos - 1, 0, m_rows - 1, m_columns - 1, 1);
    else
        ++m_cursorRow;
    m_cursorColumn = 0;
}

void CVorlixCEView::EraseOne(char* buffer, int& n) {
    buffer[--n] = 0;
    if (m_cursorColumn == 0 && m_cursorRow > 0) {  // the character ends the row above
        --m_cursorRow;
        m_cursorColumn = m_columns;
    }
    --m_cursorColumn;
    PutChar(32, true);
    --m_cursorColumn;
}

void CVorlixCEView::AppendEchoed(char* buffer, int& n, int code) {
    buffer[n++] = char(code);
    if (m_cursorColumn >= m_columns) WrapEcho();
    PutChar(code & 0xFF, true);
}

int CVorlixCEView::ReadLine(char* buffer, int max, int timeout) {
    int n = int(std::strlen(buffer));
    PlaceCaret();
    m_readingLine = true;
    m_waitingForInput = true;
    platform::Deadline deadline = deadline_of(timeout);
    int code;
    for (;;) {
        code = TakeInput(deadline);
        if (code == key_timeout || code == key_aborted || is_terminator(code)) break;
        if (code == 8) {
            if (n > 0) EraseOne(buffer, n);
            PlaceCaret();
        } else if (code == 27) {
            while (n > 0) EraseOne(buffer, n);
            PlaceCaret();
        } else if (code == 129 || code == 130) {
            while (n > 0) EraseOne(buffer, n);
            PlaceCaret();
            if (code == 129) history_pos = history_pos == 0 ? history_size - 1 : history_pos - 1;
            else history_pos = history_pos >= history_size - 1 ? 0 : history_pos + 1;
            const char* entry = history[history_pos];
            for (const char* p = entry; *p && n < max; ++p) AppendEchoed(buffer, n, zbyte(*p));
            if (*entry) {
                history_next = history_pos;
                PlaceCaret();
            }
        } else if (code == 9) {
            buffer[n] = 0;
            std::string completion;
            complete_word(buffer, completion);
            for (char c : completion) {
                if (n >= max) break;
                AppendEchoed(buffer, n, zbyte(c));
            }
        } else if (code == 131 || code == 132 || is_key_without_code(code) ||
                   (code >= 133 && code <= 144)) {
            // Cursor-block and function keys do nothing in the line.
        } else if (n < max) {
            if (code >= 145 && code <= 154) code = '0' + code - 145;  // a keypad digit
            AppendEchoed(buffer, n, code & 0xFF);
            PlaceCaret();
        } else {
            backend().Beep();  // a full line waits for the key that ends it
        }
    }
    buffer[n] = 0;
    store_in_history(buffer, n);
    m_waitingForInput = false;
    m_shortcutKind = 0;
    DropUnreadInput();
    if (m_listener) m_listener->InputEnded();
    return code;
}
