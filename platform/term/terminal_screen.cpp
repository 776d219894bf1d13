// terminal_screen.cpp: the terminal through curses.
#include "platform/term/terminal_screen.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>

#include "platform/term/terminal_type.h"
#include "platform/term/text.h"

namespace platform::term {

namespace {

// Cuts as well as fills: "abcdef" in 4 columns gives "abcd", and a negative width gives an empty
// string.
std::wstring padded(std::wstring text, int columns) {
    text.resize(size_t(std::max(columns, 0)), L' ');
    return text;
}

// A button's label in its brackets, as wide as there is room for.
std::wstring button_text(const std::wstring& label, int columns) {
    // For the label "OK", 6 columns give "[ OK ]", 4 or 5 give "[OK]" and fewer leave the bare
    // label, cut if need be.
    if (int(label.size()) + 4 <= columns) return L"[ " + label + L" ]";
    if (int(label.size()) + 2 <= columns) return L"[" + label + L"]";
    return label.substr(0, size_t(std::max(columns, 0)));
}

// Answers for the locale now in force, so it must be asked after setlocale.
bool utf8_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::string title_sequence(std::string_view terminal_type, std::string_view title) {
    // Matched by prefix, so "xterm-256color" counts as xterm. Other types get an empty string, as
    // they might print the sequence as text.
    bool takes_titles = false;
    for (std::string_view prefix : {"xterm", "screen", "tmux", "rxvt"})
        takes_titles = takes_titles || terminal_type.substr(0, prefix.size()) == prefix;
    if (!takes_titles) return "";
    std::string sequence = "\033]0;";
    // Control characters are left out, since an escape or a bell inside the title would end the
    // sequence early. The cast keeps bytes above 127, the parts of UTF-8 characters, from counting
    // as negative and being dropped.
    for (char c : title)
        if ((unsigned char)c >= 32 && c != 127) sequence += c;
    return sequence + "\007";
}

bool TerminalScreen::Open(std::FILE* in, std::FILE* out, std::string& error) {
    if (m_open) return true;
    // Curses takes the character set from the locale, so this has to come before newterm.
    std::setlocale(LC_CTYPE, "");
    const char* type = std::getenv("TERM");
    if (!shows_full_screen(type, error)) return false;
    // Unlike initscr, newterm takes the two streams and returns null on failure instead of ending
    // the program.
    SCREEN* screen = newterm(nullptr, out, in);
    if (!screen) {
        error = std::string("cannot use the terminal of type ") + type;
        return false;
    }
    set_term(screen);
    m_screen = screen;
    m_out = out;
    // Control keys such as Ctrl+C arrive as characters and raise no signal, which leaves them free
    // for accelerators.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    // Reads return at once; all waiting is done by the backend's poll, which also watches the pipe
    // and the timers.
    nodelay(stdscr, TRUE);
    // Curses holds an escape back this many milliseconds to see whether a known key follows, so a
    // longer time would make a lone Escape feel slow.
    set_escdelay(50);
    DefineCommonKeys();
    // A terminal whose mouse key is a control sequence reports the mouse as xterm does.
    const char* mouse_key = tigetstr("kmous");
    // tigetstr gives null for a missing capability and -1 for a name that is not a string
    // capability, so both are ruled out before the text is read.
    m_mouse = mouse_key && mouse_key != reinterpret_cast<char*>(-1) && std::strncmp(mouse_key, "\033[", 2) == 0;
    if (m_mouse) {
        keyok(KEY_MOUSE, FALSE);  // the reports' characters come through to the backend
        ReportMouse(true);
    }
    if (has_colors()) {
        start_color();
        // When this succeeds, colour number -1 stands for the terminal's own foreground or
        // background; otherwise DrawViewText puts fixed colours in their place.
        m_defaultColours = use_default_colors() == OK;
    }
    BracketPaste(true);
    // COLORS has its value only after start_color.
    m_depth = colour_depth(has_colors(), COLORS);
    const char* italic = tigetstr("sitm");
    // Without italics, DrawViewText underlines instead.
    m_italic = italic && italic != reinterpret_cast<char*>(-1);
    bool utf8 = utf8_locale();
    m_checkMark = utf8 ? L'\u2713' : L'*';
    m_ellipsis = utf8 ? L'\u2026' : L'.';
    m_frame = utf8 ? Frame{L'\u2500', L'\u2502', L'\u250C', L'\u2510', L'\u2514', L'\u2518', L'\u251C', L'\u2524'}
                   : Frame{L'-', L'|', L'+', L'+', L'+', L'+', L'+', L'+'};
    // Hidden until PlaceCursor decides where it belongs.
    curs_set(0);
    m_open = true;
    return true;
}

// The sequences that terminals send for the cursor block, beyond those of the terminal type:
// under tmux or screen, say, the keys often come as another terminal's.
void TerminalScreen::DefineCommonKeys() {
    struct Sequence {
        const char* text;
        int key;
    };
    static const Sequence sequences[] = {
        {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},
        {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},    {"\033OF", KEY_END},
        {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
        {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
        {"\033[Z", KEY_BTAB},  {"\033[21~", KEY_F(10)}, {"\033OM", KEY_ENTER},
    };
    // Only sequences that are still free are defined: key_defined gives a key code for one already
    // bound, and -1 for one that conflicts with a longer bound sequence.
    for (const Sequence& sequence : sequences)
        if (key_defined(sequence.text) == 0) define_key(sequence.text, sequence.key);
}

// The mouse's presses, releases and motion as xterm's reports, which the backend reads itself:
// curses merges reports that arrive together, and loses presses doing so.
void TerminalScreen::ReportMouse(bool on) {
    // Mode 1003 reports motion even with no button held, which the tool tips need; mode 1006
    // writes positions as decimal numbers, so wide terminals are covered. They are switched off in
    // the opposite order. The text goes past curses' own output, hence the flush.
    std::fputs(on ? "\033[?1003h\033[?1006h" : "\033[?1006l\033[?1003l", m_out);
    std::fflush(m_out);
}

// Pasted text between two control sequences, so that it is never taken for typed keys.
void TerminalScreen::BracketPaste(bool on) {
    std::fputs(on ? "\033[?2004h" : "\033[?2004l", m_out);
    std::fflush(m_out);
}

// The terminal's modes are taken back before curses is ended, and the screen is deleted only after
// endwin. The colour pairs belonged to that screen, so their numbers are forgotten; counting
// starts again at 1 because pair 0 is the default one.
void TerminalScreen::Close() {
    if (!m_open) return;
    m_open = false;
    BracketPaste(false);
    if (m_mouse) ReportMouse(false);
    curs_set(1);
    endwin();
    delscreen(static_cast<SCREEN*>(m_screen));
    m_screen = nullptr;
    m_pairs.clear();
    m_nextPair = 1;
}

void TerminalScreen::DecodeKeys(bool on) { keypad(stdscr, on ? TRUE : FALSE); }

// The size is 0 when the screen is not open, which makes Put draw nothing.
int TerminalScreen::Rows() const { return m_open ? LINES : 0; }
int TerminalScreen::Columns() const { return m_open ? COLS : 0; }

std::optional<RawKey> TerminalScreen::ReadKey() {
    wint_t code;
    int result = wget_wch(stdscr, &code);
    // With reads that do not wait, ERR simply means that no key is there.
    if (result == ERR) return std::nullopt;
    bool function_key = result == KEY_CODE_YES;
    // Keys beyond curses' own are known by the names that the terminal's description gives them.
    const char* name = function_key && code > KEY_MAX ? keyname(int(code)) : nullptr;
    return RawKey{function_key, unsigned(code), name ? name : ""};
}

// Makes each pair of colours once and keeps its number. When curses has no pairs left, new
// combinations fall back to pair 0, while those already made go on working.
int TerminalScreen::Pair(int foreground, int background) {
    auto found = m_pairs.find({foreground, background});
    if (found != m_pairs.end()) return found->second;
    if (m_nextPair >= COLOR_PAIRS || init_extended_pair(m_nextPair, foreground, background) != OK) return 0;
    m_pairs[{foreground, background}] = m_nextPair;
    return m_nextPair++;
}

void TerminalScreen::Put(int row, int column, std::wstring_view text, unsigned long attributes, int pair,
                         int right) {
    if (row < 0 || row >= Rows()) return;
    // The right limit is exclusive; a negative one stands for the width of the terminal.
    right = right < 0 ? Columns() : std::min(right, Columns());
    std::wstring shown = printable(text);
    std::vector<cchar_t> cells;
    int start = std::max(column, 0);
    // Text that begins left of the screen loses its first characters: "hello" at column -2 starts
    // with i = 2 and shows "llo" at column 0.
    for (int i = start - column; i < int(shown.size()) && column + i < right; ++i) {
        wchar_t character[2] = {shown[size_t(i)], 0};
        cchar_t cell;
        // The pair goes in through the last argument, as an int, because the short before it could
        // not hold the larger pair numbers.
        setcchar(&cell, character, attr_t(attributes), 0, &pair);
        cells.push_back(cell);
    }
    // Writing ready cells neither wraps nor scrolls, so the bottom right corner can be filled too.
    if (!cells.empty()) mvwadd_wchnstr(stdscr, row, start, cells.data(), int(cells.size()));
}

void TerminalScreen::Clear() {
    // Erasing, unlike wclear, does not force a full repaint: curses compares the result with what
    // is shown and sends only the differences.
    werase(stdscr);
    m_picture = {0, 0, 0, 0};
}

void TerminalScreen::DrawViewText(int row, int column, std::u16string_view text, Colour text_colour,
                                  Colour back_colour, bool bold, bool italic) {
    if (row >= Rows() - 1) return;  // the bar's row
    if (!m_defaultColours && m_depth != ColourDepth::monochrome) {
        // A terminal whose own colours cannot be asked for shows light text on black.
        if (text_colour == colour_default_foreground) text_colour = Rgb(229, 229, 229);
        if (back_colour == colour_default_background) back_colour = Rgb(0, 0, 0);
    }
    TerminalColours colours = terminal_colours(text_colour, back_colour, m_depth);
    attr_t attributes = (bold ? A_BOLD : 0) | (italic ? (m_italic ? A_ITALIC : A_UNDERLINE) : 0) |
                        (colours.reverse ? A_REVERSE : 0) | (colours.hidden ? A_INVIS : 0);
    int pair = m_depth == ColourDepth::monochrome ? 0 : Pair(colours.foreground, colours.background);
    Put(row, column, std::wstring(text.begin(), text.end()), attributes, pair);
    // Tells the backend's Present that view text was drawn, perhaps over the overlays, and still
    // has to be refreshed.
    m_touched = true;
}

void TerminalScreen::DrawPicture(int row, int column, const char* const* rows, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i) {
        std::string_view line = rows[i];
        DrawViewText(row + i, column, std::u16string(line.begin(), line.end()), Rgb(255, 255, 255),
                     Rgb(0, 0, 0), true, false);
        width = std::max(width, int(line.size()));
    }
    // Remembered until the next Clear, so that the caret can be kept off the picture.
    m_picture = {row, column, count, width};
}

// The size is that of the interior: with top 5 and 3 rows, the borders are on rows 5 and 9 and the
// contents on 6 to 8. The side rows are filled with blanks, which wipes out whatever was
// underneath.
void TerminalScreen::Box(int top, int left, int rows, int columns) {
    const Frame& f = m_frame;
    std::wstring line(size_t(std::max(columns, 0)), f.across);
    Put(top, left, f.top_left + line + f.top_right, A_NORMAL);
    for (int row = top + 1; row <= top + rows; ++row)
        Put(row, left, f.down + padded(L"", columns) + f.down, A_NORMAL);
    Put(top + rows + 1, left, f.bottom_left + line + f.bottom_right, A_NORMAL);
}

// A line across a box, joined to its sides.
void TerminalScreen::Rule(int row, int left, int columns) {
    const Frame& f = m_frame;
    Put(row, left, f.left_tee + std::wstring(size_t(std::max(columns, 0)), f.across) + f.right_tee, A_NORMAL);
}

void TerminalScreen::DrawBar(const std::vector<BarSlot>& slots, const MenuBar& menu) {
    int row = Rows() - 1;
    Put(row, 0, padded(L"", Columns()), A_REVERSE);
    for (const BarSlot& slot : slots) {
        // The row is in reverse video, so the chosen slot stands out by being normal. The title is
        // ruled out, as it cannot be chosen.
        bool chosen = menu.Active() && slot.kind != BarSlot::title && slot.kind == menu.SelectedKind() &&
                      slot.index == menu.SelectedIndex();
        if (chosen) Put(row, slot.left, padded(L"", slot.right - slot.left), A_NORMAL);
        Put(row, slot.column, slot.text, chosen ? A_NORMAL : A_REVERSE);
    }
}

void TerminalScreen::DrawPopup(const Popup& popup, const PopupBox& box, int selected, const std::vector<bool>& checks) {
    Box(box.top, box.left, box.rows, box.columns);
    int items = int(popup.items.size());
    // The marks show that more items lie above or below: with 10 items, 5 of them shown from index
    // 2, both appear, as 2 > 0 and 7 < 10.
    if (box.first > 0) Put(box.top, box.left + 1 + box.columns / 2, L"^", A_NORMAL);
    if (box.first + box.shown < items) Put(box.top + box.rows + 1, box.left + 1 + box.columns / 2, L"v", A_NORMAL);
    for (int i = 0; i < box.shown && box.first + i < items; ++i) {
        int index = box.first + i, row = box.top + 1 + i;
        const MenuItem& item = popup.items[size_t(index)];
        // An item without a command is a separator.
        if (item.command == 0) {
            Rule(row, box.left, box.columns);
            continue;
        }
        // The list of checks may be shorter than the items; those beyond its end count as
        // unchecked.
        bool checked = size_t(index) < checks.size() && checks[size_t(index)];
        std::wstring line = std::wstring(L" ") + (checked ? m_checkMark : L' ') + L" " + widen(item.text);
        Put(row, box.left + 1, padded(line, box.columns), index == selected ? A_REVERSE : A_NORMAL, 0,
            box.left + 1 + box.columns);
    }
}

CellRect TerminalScreen::DrawToolTip(int row, int column, const std::string& text) {
    std::wstring tip = L" " + widen(text) + L" ";
    // Moved left as far as needed to fit: a tip 12 wide at column 75 of 80 starts at 68. One wider
    // than the terminal starts at 0 and is cut by Put.
    column = std::clamp(column, 0, std::max(Columns() - int(tip.size()), 0));
    Put(row, column, tip, A_REVERSE);
    return {row, column, 1, int(tip.size())};
}

void TerminalScreen::DrawDialog(const DialogBox& dialog, int top, int left) {
    CellSize inside = dialog.Interior();
    Box(top, left, inside.rows, inside.columns);
    std::wstring caption = L" " + dialog.Caption() + L" ";
    // Centred on the top border: a caption of 6 cells in an interior of 30 begins 12 cells in. One
    // that is too long begins at the left and is cut before the corner.
    Put(top, left + 1 + std::max((inside.columns - int(caption.size())) / 2, 0), caption, A_BOLD, 0,
        left + 1 + inside.columns);
    const std::vector<DialogBox::Field>& fields = dialog.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const DialogBox::Field& field = fields[i];
        const CellRect& rect = field.item.rect;
        int row = top + 1 + rect.top, column = left + 1 + rect.left;
        // A field never draws over the dialog's right border, even if its rectangle reaches
        // further.
        int right = std::min(column + rect.columns, left + 1 + inside.columns);
        bool focused = dialog.Focus() == int(i);
        switch (field.item.kind) {
        case ControlKind::label: {
            std::vector<std::wstring> lines = wrap_text(field.text, rect.columns);
            for (int k = 0; k < rect.rows && field.first + k < int(lines.size()); ++k)
                Put(row + k, column, lines[size_t(field.first + k)], A_NORMAL, 0, right);
            // Text that scrolls is marked on the right border where more of it lies.
            int border = left + 1 + inside.columns;
            if (field.first > 0) Put(row, border, L"^", A_NORMAL);
            if (field.first + rect.rows < int(lines.size())) Put(row + rect.rows - 1, border, L"v", A_NORMAL);
            break;
        }
        case ControlKind::edit:
            // The scroll position is limited to the length of the text, since substr throws when
            // it starts beyond the end.
            Put(row, column, padded(field.text.substr(std::min(field.scroll, field.text.size())), rect.columns),
                A_UNDERLINE, 0, right);
            break;
        case ControlKind::list:
            for (int k = 0; k < rect.rows; ++k) {
                int index = field.first + k;
                // Rows past the end of the list are still drawn, as blanks.
                bool exists = index < int(field.list.size());
                // The selection stays visible, in bold, when the focus is elsewhere.
                attr_t attributes = index != field.selection ? A_NORMAL : focused ? A_REVERSE : A_BOLD;
                Put(row + k, column, padded(exists ? field.list[size_t(index)] : L"", rect.columns), attributes,
                    0, right);
            }
            break;
        case ControlKind::button: {
            std::wstring text = button_text(field.text, rect.columns);
            attr_t attributes = focused ? A_REVERSE : field.item.is_default ? A_BOLD : A_NORMAL;
            Put(row, column + std::max((rect.columns - int(text.size())) / 2, 0), text, attributes, 0, right);
            break;
        }
        }
    }
}

void TerminalScreen::DrawNotice(const std::string& text) {
    std::vector<std::wstring> lines = wrap_text(widen(text), Columns());
    // Lines that do not fit in the height are dropped, as the notice is meant for very small
    // terminals.
    for (int row = 0; row < Rows() && row < int(lines.size()); ++row) Put(row, 0, lines[size_t(row)], A_NORMAL);
}

void TerminalScreen::PlaceCursor(bool visible, int row, int column) {
    curs_set(visible ? 1 : 0);
    // Drawing moves curses' cursor, so this must be the last call before Refresh.
    if (visible) wmove(stdscr, row, column);
}

void TerminalScreen::Refresh() {
    wrefresh(stdscr);
    m_touched = false;
}

void TerminalScreen::Beep() { beep(); }

void TerminalScreen::SetTitle(const std::string& title) {
    // TERM may be unset; an empty type then yields no sequence and nothing is sent.
    const char* type = std::getenv("TERM");
    std::string sequence = title_sequence(type ? type : "", title);
    if (sequence.empty()) return;
    std::fputs(sequence.c_str(), m_out);
    std::fflush(m_out);
}

}  // namespace platform::term
