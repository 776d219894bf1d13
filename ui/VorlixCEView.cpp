// VorlixCEView.cpp: the view's grid, its drawing operations, painting and the caret.
// The interpreter thread changes the cells and the current style and colour; only the
// user-interface thread draws (painting, and the echo through UM_DRAW_CELL), so the device
// contexts that the interpreter thread takes only record colours and fonts.
#include "ui/VorlixCEView.h"

#include <algorithm>
#include <new>

#include "core/machine.h"
#include "core/text.h"
#include "core/windows.h"
#include "host/host.h"
#include "host/host_common.h"

using platform::backend;

namespace {

constexpr int first_colour = 2, last_colour = 12;

// The Z-machine standard's colours 2 to 12 (black, red, green, yellow, blue, magenta, cyan,
// white, light, medium and dark grey) in its 15-bit form: 5 bits each of blue, green, red.
constexpr uint16_t standard_colours[] = {0x0000, 0x001D, 0x0340, 0x03BD, 0x59A0, 0x7C1F,
                                         0x77A0, 0x7FFF, 0x5AD6, 0x4631, 0x2D6B};

constexpr int eight_bits(int five_bits) { return (five_bits * 255 + 15) / 31; }

// The colour of a cell's colour number; 0 is the display's own.
platform::Colour rgb_of(int colour, bool background) {
    if (colour < first_colour || colour > last_colour)
        return background ? platform::colour_default_background : platform::colour_default_foreground;
    int value = standard_colours[colour - first_colour];
    return platform::Rgb(eight_bits(value & 31), eight_bits(value >> 5 & 31), eight_bits(value >> 10 & 31));
}

// A Z-machine colour number as a cell keeps it: the named colours as they are, anything else
// (the default, a number beyond the table) as the default.
int cell_colour(int colour) { return colour >= first_colour && colour <= last_colour ? colour : 0; }

// The cells of a row up to its last character that is not a blank, among the first cells.
int text_length(const char16_t* row, int cells) {
    while (cells > 0 && row[cells - 1] == u' ') --cells;
    return cells;
}

}  // namespace

CVorlixCEView::CVorlixCEView() = default;

CVorlixCEView::~CVorlixCEView() {
    if (m_font) backend().DeleteFont(m_font);
}

// Without styles, bits 1 and 2 are dropped but bit 0, reverse, stays: style 7 becomes 1 when the
// base style is 0. The mask keeps the result within the low half of a cell attribute. Adjusting a
// style twice gives the same result, so callers may pass one that is already adjusted.
int CVorlixCEView::AdjustStyle(int style) const {
    if (!m_useStyles) style &= ~6;
    return (style | m_baseStyle) & 0x0F;
}

void CVorlixCEView::ApplyColour(platform::DeviceContext& dc, int colour) {
    m_colour = colour;
    platform::Colour text = rgb_of(colour & 15, false);
    platform::Colour back = rgb_of(colour >> 4, true);
    if (m_style & 1) std::swap(text, back);
    dc.SetTextColour(dc.NearestColour(text));
    dc.SetBackColour(dc.NearestColour(back));
}

// Makes the adjusted style current and selects its font into the device context; a new font
// is made only when the style changed (or when forced).
void CVorlixCEView::SelectStyleFont(platform::DeviceContext& dc, int style, bool force) {
    int adjusted = AdjustStyle(style);
    if (adjusted == m_style && !force) {
        dc.SelectFont(m_font);
        return;
    }
    bool reverse_changed = (adjusted ^ m_style) & 1;
    m_style = adjusted;
    if (reverse_changed) ApplyColour(dc, m_colour);
    platform::LogFont font;
    font.height = m_fontHeight;
    font.fixed_pitch = true;
    font.family = platform::family_modern;
    font.bold = (adjusted & 2) != 0;
    font.italic = (adjusted & 4) != 0;
    platform::FontHandle created = backend().CreateFont(font);
    if (!created) return;
    dc.SelectFont(created);
    if (m_font) backend().DeleteFont(m_font);
    m_font = created;
}

void CVorlixCEView::TakeDisplayOptions() {
    m_useStyles = user_options.use_styles;
    m_baseStyle = user_options.base_style;
    m_fontHeight = user_options.font_height;
    m_fontWidth = user_options.font_width;
    m_useColours = user_options.use_colours;
}

// The cell's size: a tenth of ten W's in the font of the widest style that text can take.
void CVorlixCEView::MeasureCell(platform::DeviceContext& dc) {
    ApplyColour(dc, default_colour);
    SelectStyleFont(dc, m_useStyles ? 6 : 0, true);
    platform::Size extent = dc.TextExtent(u"WWWWWWWWWW", 10);
    m_cellWidth = std::max(extent.width / 10, 1);
    m_cellHeight = std::max(extent.height, 1);
}

// The options as the menu has just left them, shown at once: the cells are painted with them
// from now on, and a cell of another size gives the grid another size at the next wait for
// input. Text already written keeps the styles and colours that it was written with.
void CVorlixCEView::ApplyDisplayOptions() {
    {
        std::lock_guard lock(m_gridLock);
        if (!m_chars) return;  // the next story takes them at its start
        int style = m_style, colour = m_colour;
        TakeDisplayOptions();
        std::unique_ptr<platform::DeviceContext> dc = backend().GetDC();
        MeasureCell(*dc);
        ApplyColour(*dc, m_useColours ? colour : default_colour);
        SelectStyleFont(*dc, style, true);
    }
    platform::Rect client = backend().ClientRect();
    OnSize(client.Width(), client.Height());
    backend().Invalidate(true);
}

void CVorlixCEView::PrepareGrid() {
    TakeDisplayOptions();
    build_display_map([](char32_t c) { return backend().ShowsCharacter(c); });
    m_compassShown = user_options.show_compass != 0;
    m_caretWanted = false;
    m_caretSynced = true;

    platform::SipInfo sip;
    if (backend().GetSipInfo(sip) && !sip.panel_on) {
        sip.panel_on = true;
        backend().SetSipInfo(sip);
    }
    platform::Rect client = backend().ClientRect();
    {
        // A paint may come at any time: the grid changes its shape under the lock.
        std::lock_guard lock(m_gridLock);
        StartCells();
        m_upperKept = {};  // another story's
        // The story's header holds the grid's size in bytes.
        int columns = std::clamp(ColumnsBesideCompass(client.Width()), 0, 255);
        int rows = std::clamp(client.Height() / m_cellHeight, 0, 255);
        size_t cells = size_t(columns) * size_t(rows);
        m_chars.reset(new (std::nothrow) char16_t[cells]());
        m_attrs.reset(new (std::nothrow) CellAttribute[cells]());
        if (!m_chars || !m_attrs) {
            m_chars.reset();
            m_attrs.reset();
            columns = rows = 0;
        }
        SetRows(columns, rows);
    }
    if (!m_chars) host_fatal_error("Out of memory");
    ClearScreen();
    ResetScrollback();
    platform::SendMessage(*this, UM_CREATE_CARET);
    backend().Send([this] { backend().SetTimer(*this, 1, 250); });
    m_timerStarted = true;
    m_acceptsInput = true;
}

// Under m_gridLock: the cell's size, and the current style and colour made the grid's first.
void CVorlixCEView::StartCells() {
    std::unique_ptr<platform::DeviceContext> dc = backend().GetDC();
    platform::FontHandle previous = dc->SelectFont(0);
    dc->SelectFont(previous);
    MeasureCell(*dc);
    ApplyColour(*dc, default_colour);
    if (m_useStyles) SelectStyleFont(*dc, m_baseStyle, false);
    dc->SelectFont(previous);
}

// Under m_gridLock: the size of the grid whose arrays are in place, and its rows in order.
void CVorlixCEView::SetRows(int columns, int rows) {
    m_columns = columns;
    m_rows = rows;
    m_rowStart.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) m_rowStart[r] = size_t(r) * size_t(columns);
}

void CVorlixCEView::ReleaseGrid() {
    m_acceptsInput = false;
    m_inputClosed = false;  // the end of the input ends this story only, not the next one
    if (!m_chars) return;
    {
        std::lock_guard lock(m_gridLock);
        if (m_font) backend().DeleteFont(m_font);
        m_font = 0;
        m_chars.reset();
        m_attrs.reset();
        SetRows(0, 0);
    }
    bool timer = m_timerStarted;
    m_timerStarted = false;
    backend().Send([this, timer] {
        if (timer) backend().KillTimer(*this, 1);
        backend().Invalidate(true);
    });
}

std::vector<std::u16string> CVorlixCEView::GridText() {
    std::lock_guard lock(m_gridLock);
    std::vector<std::u16string> rows;
    for (int r = 0; r < m_rows; ++r) rows.emplace_back(CharRow(r), size_t(m_columns));
    return rows;
}

// Blanks the grid in the current colour and style. The cursor goes home, but the caret is not
// moved with it.
void CVorlixCEView::ClearScreen() {
    if (!m_chars) return;
    EraseArea(0, 0, m_rows - 1, m_columns - 1);
    SetCursor(0, 0, false);
}

// The columns are inclusive, hence the + 1 for the end that std::fill excludes. The caller has
// clipped them to the grid and holds its lock.
void CVorlixCEView::BlankCells(int row, int left, int right, CellAttribute blank) {
    std::fill(CharRow(row) + left, CharRow(row) + right + 1, u' ');
    std::fill(AttrRow(row) + left, AttrRow(row) + right + 1, blank);
}

void CVorlixCEView::EraseArea(int top, int left, int bottom, int right) {
    if (!m_chars) return;
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, m_rows - 1);
    right = std::min(right, m_columns - 1);
    if (top > bottom || left > right) return;
    if (m_listener) m_listener->BeforeErase(top, left, bottom, right);
    std::lock_guard lock(m_gridLock);
    CellAttribute blank = CellAttribute(m_colour * 16 + m_style);
    for (int r = top; r <= bottom; ++r) BlankCells(r, left, right, blank);
    if (top <= windows[0].y_pos - 1 && left == 0 && right == m_columns - 1 && bottom == m_rows - 1)
        m_scrollback.EndScreen();  // the lower window's text is gone from the screen
    m_dirty = true;
}

void CVorlixCEView::ScrollArea(int top, int left, int bottom, int right, int count) {
    if (!m_chars || count <= 0) return;
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, m_rows - 1);
    right = std::min(right, m_columns - 1);
    if (top > bottom || left > right) return;
    count = std::min(count, bottom - top + 1);  // a larger count blanks the rectangle
    if (m_listener) m_listener->BeforeScroll(top, left, bottom, right, count);
    std::lock_guard lock(m_gridLock);
    if (left == 0 && right == m_columns - 1 && bottom == m_rows - 1) KeepScrolledRows(top, count);
    if (left == 0 && right == m_columns - 1) {
        // Whole rows: the rows scrolled off come back at the bottom, to be blanked.
        std::rotate(m_rowStart.begin() + top, m_rowStart.begin() + top + count, m_rowStart.begin() + bottom + 1);
    } else {
        int width = right - left + 1;
        for (int r = top + count; r <= bottom; ++r) {
            std::copy_n(CharRow(r) + left, width, CharRow(r - count) + left);
            std::copy_n(AttrRow(r) + left, width, AttrRow(r - count) + left);
        }
    }
    CellAttribute blank = CellAttribute(m_colour * 16 + m_style);
    for (int r = bottom - count + 1; r <= bottom; ++r) BlankCells(r, left, right, blank);
    m_dirty = true;
}

void CVorlixCEView::GetCursor(int& row, int& column) const {
    row = m_cursorRow;
    column = m_cursorColumn;
}

// Limits the position to the grid. Without a grid the upper limits are -1, and the outer max then
// gives 0. Writing text can still leave the column one past the last cell or further.
void CVorlixCEView::SetCursor(int row, int column, bool move_caret) {
    m_cursorRow = std::max(std::min(row, m_rows - 1), 0);
    m_cursorColumn = std::max(std::min(column, m_columns - 1), 0);
    if (move_caret) PlaceCaret();
}

// The message carries no position: its handler reads the cursor members, so they must be up to
// date before this call.
void CVorlixCEView::PlaceCaret() {
    if (backend().HasCaret()) platform::SendMessage(*this, UM_PLACE_CARET);
}

// Records the wish and leaves the change to the UM_PLACE_CARET handler. Without a caret no message
// is sent, and the change stays pending in m_caretSynced until a later placement.
void CVorlixCEView::SetCaretVisible(bool visible) {
    if (visible == m_caretWanted) return;
    m_caretWanted = visible;
    m_caretSynced = false;
    PlaceCaret();
}

// Stores a character at the cursor cell; the caller has checked that the cell exists.
void CVorlixCEView::StoreCell(int character, int attribute) {
    CharRow(m_cursorRow)[m_cursorColumn] = char16_t(character);
    AttrRow(m_cursorRow)[m_cursorColumn] = CellAttribute(attribute);
}

void CVorlixCEView::DrawCell(int row, int column) {
    std::lock_guard lock(m_gridLock);
    if (!m_chars || m_scrolledBack || row >= m_rows || column >= m_columns) return;
    std::unique_ptr<platform::DeviceContext> dc = backend().GetDC();
    ApplyColour(*dc, m_colour);
    platform::FontHandle previous = dc->SelectFont(m_font);
    SelectStyleFont(*dc, m_style, false);
    dc->TextOut(column * m_cellWidth, row * m_cellHeight, CharRow(row) + column, 1);
    dc->SelectFont(previous);
}

void CVorlixCEView::PutChar(int code, bool move_caret) {
    if (code == 9 || code == 11) {
        PutChar(32, false);
        if (code == 11) PutChar(32, false);
        code = 32;
    }
    // The code's character in the current font, or its substitute of two letters.
    CellText cells = cells_of_font(display_font)[code & 0xFF];
    for (char16_t character : {cells.first, cells.second}) {
        if (character == 0) break;
        if (m_listener) m_listener->BeforeWrite();
        int column = m_cursorColumn++;
        if (move_caret) PlaceCaret();
        if (!m_chars || column < 0 || column >= m_columns || m_cursorRow >= m_rows) continue;
        bool echo = m_waitingForInput && backend().Paints();
        {
            std::lock_guard lock(m_gridLock);
            int saved = m_cursorColumn;
            m_cursorColumn = column;
            StoreCell(character, m_colour * 16 + m_style);
            m_cursorColumn = saved;
            if (!echo) m_dirty = true;
        }
        // The echo is drawn at once, by the user-interface thread, and without the grid's
        // lock held here: painting takes it there.
        if (echo) platform::SendMessage(*this, UM_DRAW_CELL, m_cursorRow, column);
    }
    if (m_listener) m_listener->AfterWrite();
}

void CVorlixCEView::PutString(const char* text) {
    if (!m_chars) return;
    if (m_listener) m_listener->BeforeWrite();
    std::lock_guard lock(m_gridLock);
    int style = m_style;
    CellAttribute attribute = CellAttribute(m_colour * 16 + style);
    // The row's cells are written through local pointers: a store of an attribute byte could
    // otherwise be any member, and each cell would read the members again.
    bool on_grid = m_cursorRow < m_rows;
    char16_t* chars = on_grid ? CharRow(m_cursorRow) : nullptr;
    CellAttribute* attributes = on_grid ? AttrRow(m_cursorRow) : nullptr;
    int column = m_cursorColumn;
    const int end = on_grid ? m_columns : 0;  // text from here on is dropped
    auto put = [&](char16_t character) {
        if (column >= end) return;
        chars[column] = character;
        attributes[column] = attribute;
        ++column;
    };
    const CellText* cells = cells_of_font(display_font);
    // Outside font 3 the printable ASCII characters are themselves.
    unsigned ascii_run = display_font == 3 ? 0 : 95;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Printable characters with room for them, nearly all the text, take a loop of their own.
        for (; column < end && *p - 32u < ascii_run; ++p, ++column) {
            chars[column] = char16_t(*p);
            attributes[column] = attribute;
        }
        int c = *p;
        if (c == 0) break;
        char16_t unicode;
        if (c == 1 || c == 2) {
            if (!p[1]) break;
            if (c == 1) {
                style = AdjustStyle(p[1]);
                attribute = CellAttribute(m_colour * 16 + style);
            } else {
                display_font = p[1];  // and so for the text that follows this string
                cells = cells_of_font(display_font);
                ascii_run = display_font == 3 ? 0 : 95;
            }
            ++p;
        } else if (c == unicode_code && read_unicode_escape(p, unicode)) {
            put(shown_character(unicode));
            p += unicode_escape_length - 1;
        } else if (c == 9 || c == 11) {
            for (int i = c == 9 ? 2 : 3; i > 0; --i) put(u' ');
        } else {
            put(cells[c].first);
            if (cells[c].second) put(cells[c].second);
        }
    }
    m_cursorColumn = column;
    if (m_listener) m_listener->AfterWrite();
    if (style != m_style) {
        std::unique_ptr<platform::DeviceContext> dc = backend().GetDC();
        SelectStyleFont(*dc, style, false);
    }
    m_dirty = true;
}

// The style is compared under the lock: a paint changes it while it draws.
void CVorlixCEView::SetStyle(int style) {
    if (!m_chars) return;
    std::lock_guard lock(m_gridLock);
    if (style == m_style) return;
    std::unique_ptr<platform::DeviceContext> dc = backend().GetDC();
    SelectStyleFont(*dc, style, false);
}

void CVorlixCEView::SetColours(int foreground, int background) {
    if (!m_chars) return;
    int pair = default_colour;
    if (m_useColours) pair = cell_colour(foreground) + 16 * cell_colour(background);
    std::lock_guard lock(m_gridLock);
    if (pair == m_colour) return;
    std::unique_ptr<platform::DeviceContext> dc = backend().GetDC();
    ApplyColour(*dc, pair);
}

void CVorlixCEView::PaintCells(platform::DeviceContext& dc, int top, int left, int bottom,
                               int right) {
    platform::SendMessage(*this, UM_SHOW_CARET, 0);
    ApplyColour(dc, m_colour);
    platform::FontHandle previous = dc.SelectFont(m_font);
    SelectStyleFont(dc, m_style, false);
    for (int r = top; r <= bottom; ++r) PaintRow(dc, r, CharRow(r), AttrRow(r), left, right);
    dc.SelectFont(previous);
    platform::SendMessage(*this, UM_SHOW_CARET, 1);
}

// Draws cells left..right of a row from these cells, a run of equal attributes at a time.
void CVorlixCEView::PaintRow(platform::DeviceContext& dc, int row, const char16_t* chars,
                             const CellAttribute* attrs, int left, int right) {
    for (int c = left; c <= right;) {
        CellAttribute attr = attrs[c];
        int colour = m_useColours ? attr >> 4 : default_colour;  // colours switched off show none
        if (colour != m_colour) ApplyColour(dc, colour);
        if ((attr & 15) != m_style) SelectStyleFont(dc, attr & 15, false);
        int end = c + 1;
        while (end <= right && attrs[end] == attr) ++end;
        dc.TextOut(c * m_cellWidth, row * m_cellHeight, chars + c, end - c);
        c = end;
    }
}

void CVorlixCEView::OnDraw(platform::DeviceContext& dc) {
    std::lock_guard lock(m_gridLock);
    if (!m_chars) {
        PaintWelcome(dc);
        return;
    }
    int colour = m_colour;
    int style = m_style;
    m_colour = default_colour;
    m_style = 0;
    if (m_scrolledBack > 0) {
        PaintShownRows(dc);
    } else {
        PaintCells(dc, 0, 0, m_rows - 1, m_columns - 1);
        if (m_caretBehindScrollback) {  // back at the newest text, the caret shows again
            m_caretBehindScrollback = false;
            backend().ShowCaret(true);
        }
    }
    ApplyColour(dc, colour);
    SelectStyleFont(dc, style, false);
    if (m_compassStands) dc.DrawBitmapAnd(130, m_compassLeft, compass_picture_top);
}

void CVorlixCEView::OnTimer() {
    // The exchange reads and clears the flag in one step, so a change made afterwards sets it
    // again and is painted on a later tick.
    if (m_dirty.exchange(false)) backend().Invalidate(m_useStyles != 0);
}

void CVorlixCEView::ShowPendingOutput() {
    if (m_dirty && backend().Paints()) backend().Send([this] { OnTimer(); });
}

// OnKillFocus destroys the caret, so it is created again once the focus is back.
void CVorlixCEView::RegainFocus() {
    platform::SendMessage(*this, UM_TAKE_FOCUS);
    platform::SendMessage(*this, UM_CREATE_CARET);
}

void CVorlixCEView::OnSetFocus() {
    // Without a running story there is no cursor to show, so no caret is made.
    if (!user_options.story_running) return;
    backend().CreateCaret(m_cellWidth, m_cellHeight);
    backend().SetCaretPos(m_cursorColumn * m_cellWidth, m_cursorRow * m_cellHeight);
    backend().ShowCaret(true);
}

void CVorlixCEView::OnKillFocus() {
    backend().ShowCaret(false);
    backend().DestroyCaret();
}

// A typed character as the story's ZSCII code, or 0 for one that has none.
static int typed_code(intptr_t character) {
    // Codes below 128 pass unchanged; the rest are looked up as Unicode characters.
    return character < 128 ? int(character) : zscii_of_unicode(char32_t(character));
}

intptr_t CVorlixCEView::OnMessage(unsigned message, intptr_t wparam, intptr_t lparam) {
    switch (message) {
    case UM_CREATE_CARET:
        backend().CreateCaret(m_cellWidth, m_cellHeight);
        m_caretBehindScrollback = false;  // a new caret, not hidden
        break;
    case UM_PLACE_CARET:
        backend().SetCaretPos(m_cursorColumn * m_cellWidth, m_cursorRow * m_cellHeight);
        if (!m_caretSynced) {
            m_caretSynced = true;
            backend().ShowCaret(m_caretWanted);
        }
        break;
    case UM_SHOW_CARET:
        backend().ShowCaret(wparam != 0);
        break;
    case UM_TAKE_FOCUS:
        backend().SetFocusToView();
        break;
    case UM_DRAW_CELL:
        DrawCell(int(wparam), int(lparam));
        break;
    case platform::WM_TIMER:
        if (wparam == 1) OnTimer();
        break;
    case platform::WM_CHAR:
        ReturnToBottom();
        if (OnEditingChar(int(wparam))) break;
        if (int code = typed_code(wparam))
            OnChar(code);
        else if (m_waitingForInput)
            backend().Beep();  // refused, as a key the story cannot take
        break;
    case platform::WM_KEYDOWN:
        if (OnScrollKey(int(wparam))) break;
        ReturnToBottom();
        if (OnEditingKey(int(wparam), lparam)) break;
        return OnKeyDown(int(wparam));
    case platform::WM_MOUSEWHEEL:
        ScrollBy(int(wparam));
        break;
    case platform::WM_PASTE:
        ReturnToBottom();
        OnPaste(*reinterpret_cast<const std::string*>(lparam));
        break;
    case platform::WM_SYSCHAR:
        OnSysChar(int(wparam));
        break;
    case platform::WM_LBUTTONDOWN:
        if (!ReturnToBottom()) OnLButtonDown(int(wparam), int(lparam));
        break;
    case platform::WM_SIZE:
        OnSize(int(wparam), int(lparam));
        break;
    case platform::WM_SETFOCUS:
        OnSetFocus();
        break;
    case platform::WM_KILLFOCUS:
        OnKillFocus();
        break;
    default:
        return 0;
    }
    return 1;
}

// The columns of the story's screen in a client area of that width. The compass stands at the
// right edge with a blank cell before it, outside the story's screen, so that it hides no
// character of the story. Many stories lay their status lines and menus out for 80 columns
// whatever the header says, so the compass stands aside while it would take a screen of 80
// columns or more below 80; a narrower screen cuts those stories anyway.
int CVorlixCEView::ColumnsBesideCompass(int width) {
    m_compassLeft = width - compass_picture_size - resources::compass_margin;
    int all = width / m_cellWidth;
    int beside = std::max((width - resources::compass_room(m_cellWidth)) / m_cellWidth, 0);
    m_compassStands = m_compassShown && (beside >= columns_stories_assume || all < columns_stories_assume);
    return m_compassStands ? beside : all;
}

void CVorlixCEView::CompassShownOrHidden() {
    m_compassShown = user_options.show_compass != 0;
    platform::Rect client = backend().ClientRect();
    {
        // The next paint shows it or leaves it out; the story's columns follow at its next input.
        std::lock_guard lock(m_gridLock);
        if (m_chars) ColumnsBesideCompass(client.Width());
    }
    if (m_acceptsInput) OnSize(client.Width(), client.Height());
}

void CVorlixCEView::ToCompassGeometry(int& x, int& y) const {
    x += handheld_picture_left - m_compassLeft;
    y += handheld_picture_top - compass_picture_top;
}

void CVorlixCEView::OnSize(int width, int height) {
    m_newWidth = width;
    m_newHeight = height;
    // The flag is set after both sizes, so a reader that sees it finds them stored.
    m_sizeChanged = true;
    m_inputEvent.Set();  // a waiting read takes the new size at once
}

void CVorlixCEView::ResizeGrid(int lower_top) {
    if (!m_sizeChanged.exchange(false) || !m_chars) return;
    int columns, rows;
    {
        // The options menu may measure the cell again meanwhile.
        std::lock_guard lock(m_gridLock);
        // The story's header holds the size in bytes.
        columns = std::clamp(ColumnsBesideCompass(m_newWidth), 1, 255);
        rows = std::clamp(m_newHeight / m_cellHeight, 1, 255);
    }
    if (columns == m_columns && rows == m_rows) return;
    size_t cells = size_t(columns) * size_t(rows);
    std::unique_ptr<char16_t[]> chars(new (std::nothrow) char16_t[cells]);
    std::unique_ptr<CellAttribute[]> attrs(new (std::nothrow) CellAttribute[cells]);
    if (!chars || !attrs) return;  // the grid keeps its size
    MoveCells(std::move(chars), std::move(attrs), columns, rows, lower_top);
    PlaceCaret();
}

void CVorlixCEView::MoveCells(std::unique_ptr<char16_t[]> chars, std::unique_ptr<CellAttribute[]> attrs,
                              int columns, int rows, int lower_top) {
    size_t cells = size_t(columns) * size_t(rows);
    bool echo_line;
    {
        std::lock_guard lock(m_gridLock);
        CellAttribute blank = CellAttribute(m_colour * 16 + m_style);
        std::fill_n(chars.get(), cells, u' ');
        std::fill_n(attrs.get(), cells, blank);
        lower_top = std::clamp(lower_top, 0, m_rows);
        // Version 6 stories lay out their own windows: their cells stay where they are.
        bool rewrap = columns != m_columns && header.version != 6;
        if (!rewrap)
            for (int r = 0; r < std::min(lower_top, rows); ++r) CopyRow(r, chars.get(), attrs.get(), r, columns);
        else
            UpperWindowAtNewWidth(chars.get(), attrs.get(), columns, rows, lower_top);
        if (rewrap && m_editedLine) {  // from where the line starts, to be echoed again
            int start = LineStart(*m_editedLine);
            BlankRun(start, CellOffset(*m_editedLine, m_editedLine->length));
            m_cursorRow = std::clamp(start / m_columns, 0, m_rows - 1);
            m_cursorColumn = std::clamp(start - m_cursorRow * m_columns, 0, m_columns);
        }
        if (rewrap && lower_top < m_rows)
            RewrapLowerWindow(chars.get(), attrs.get(), columns, rows, lower_top);
        else
            MoveLowerWindow(chars.get(), attrs.get(), columns, rows, lower_top);
        echo_line = rewrap && m_editedLine;
        m_cursorRow = std::min(m_cursorRow, rows - 1);
        m_cursorColumn = std::min(m_cursorColumn, columns);
        m_chars = std::move(chars);
        m_attrs = std::move(attrs);
        SetRows(columns, rows);
        m_dirty = true;
    }
    // The line being typed, laid out again from where it now starts.
    if (echo_line) EchoFrom(*m_editedLine, m_cursorRow * m_columns + m_cursorColumn, 0, 0);
}

// Under m_gridLock: at another width the upper window is left blank, for the story to draw
// again: its rows cut or widened would keep pieces of a status line laid out for the old
// width. The rows the story drew are kept, and put back if the width comes back to theirs
// while the story has drawn nothing there since (a resize there and back, a zoom undone).
void CVorlixCEView::UpperWindowAtNewWidth(char16_t* chars, CellAttribute* attrs, int columns, int rows, int lower_top) {
    bool untouched = true;
    for (int r = 0; r < lower_top; ++r)
        untouched = untouched && std::all_of(CharRow(r), CharRow(r) + m_columns, [](char16_t c) { return c == u' '; });
    if (!untouched || m_upperKept.rows != lower_top) m_upperKept = {};
    if (!untouched) {
        m_upperKept.columns = m_columns;
        m_upperKept.rows = lower_top;
        for (int r = 0; r < lower_top; ++r) {
            m_upperKept.chars.insert(m_upperKept.chars.end(), CharRow(r), CharRow(r) + m_columns);
            m_upperKept.attrs.insert(m_upperKept.attrs.end(), AttrRow(r), AttrRow(r) + m_columns);
        }
    }
    if (m_upperKept.columns != columns || m_upperKept.rows > rows) return;
    std::copy(m_upperKept.chars.begin(), m_upperKept.chars.end(), chars);
    std::copy(m_upperKept.attrs.begin(), m_upperKept.attrs.end(), attrs);
    m_upperKept = {};
}

// Under m_gridLock: blanks count cells from cell on, row after row, as far as the grid goes.
void CVorlixCEView::BlankRun(int cell, int count) {
    CellAttribute blank = CellAttribute(m_colour * 16 + m_style);
    int end = cell + count;
    for (cell = std::max(cell, 0); cell < end && cell / m_columns < m_rows;) {
        int row = cell / m_columns, column = cell % m_columns;
        int last = std::min(m_columns - 1, column + end - cell - 1);
        BlankCells(row, column, last, blank);
        cell += last - column + 1;
    }
}

// Under m_gridLock: row from of the grid into row to of new arrays columns wide, cut to them.
void CVorlixCEView::CopyRow(int from, char16_t* chars, CellAttribute* attrs, int to, int columns) {
    int width = std::min(columns, m_columns);
    std::copy_n(CharRow(from), width, &chars[size_t(to) * size_t(columns)]);
    std::copy_n(AttrRow(from), width, &attrs[size_t(to) * size_t(columns)]);
}

// Under m_gridLock: the lower window's rows kept from the bottom, each cut to the new width,
// with the cursor; the rows that no longer fit go to the scrollback.
void CVorlixCEView::MoveLowerWindow(char16_t* chars, CellAttribute* attrs, int columns, int rows, int lower_top) {
    int new_lower_top = std::min(lower_top, rows);
    int grown = rows - m_rows;
    KeepRows(lower_top, std::min(new_lower_top - grown, m_rows) - lower_top);
    for (int r = std::max(new_lower_top, lower_top + grown); r < std::min(rows, m_rows + grown); ++r)
        CopyRow(r - grown, chars, attrs, r, columns);
    if (m_cursorRow >= lower_top) m_cursorRow = std::clamp(m_cursorRow + grown, new_lower_top, rows - 1);
}

// Under m_gridLock: the lower window's text laid out again at another width. Its rows up to
// where the text ends (the cursor, which stands where the line being typed starts) join the
// scrollback's paragraphs, and the rows above the end are filled again from the scrollback's
// last rows at the new width, which so are not kept twice. The end's row stays the same
// number of rows above the window's foot, and keeps the text before the end as it is when
// that fits the new width, so that the story goes on where the screen model expects it.
// The rows below the end are kept as MoveLowerWindow keeps them.
void CVorlixCEView::RewrapLowerWindow(char16_t* chars, CellAttribute* attrs, int columns, int rows, int lower_top) {
    int new_lower_top = std::min(lower_top, rows);
    // With the cursor in the upper window, the lower window's own, as the screen model keeps it.
    bool cursor_below = m_cursorRow >= lower_top;
    int end_row = cursor_below ? m_cursorRow : lower_top + windows[0].y_cursor - 1;
    int end_column = cursor_below ? m_cursorColumn : windows[0].x_cursor - 1;
    end_row = std::clamp(end_row, lower_top, m_rows - 1);
    end_column = std::clamp(end_column, 0, m_columns);
    int new_end_row = std::clamp(end_row + rows - m_rows, new_lower_top, rows - 1);
    bool end_row_fits = end_column <= columns;
    if (!end_row_fits && end_column < m_columns) BlankCells(end_row, end_column, m_columns - 1, AttrRow(end_row)[end_column]);

    int scrolled_top = 0;  // scrolled back: the index of the top row shown, at the old width
    if (m_scrolledBack > 0) {
        int kept = ScrollbackRows();
        scrolled_top = kept - std::min(m_scrolledBack, kept);
    }
    for (int r = lower_top; r < end_row + (end_row_fits ? 0 : 1); ++r)
        m_scrollback.AddRow(CharRow(r), AttrRow(r), m_columns);
    int refilled = new_end_row - new_lower_top + (end_row_fits ? 0 : 1);
    size_t first_refilled = size_t(new_lower_top) * size_t(columns);
    m_scrollback.TakeLastRows(refilled, columns, chars + first_refilled, attrs + first_refilled);
    if (m_scrolledBack > 0) {
        int moved = m_scrollback.RowAfterRewrap(scrolled_top, m_columns, columns);
        m_scrolledBack = std::max(m_scrollback.RowCount(columns) - moved, 1);
    }
    m_scrollColumns = columns;
    m_lowerTop = new_lower_top;

    int moved_down = new_end_row - end_row;
    for (int r = new_end_row + (end_row_fits ? 0 : 1); r < std::min(rows, m_rows + moved_down); ++r)
        CopyRow(r - moved_down, chars, attrs, r, columns);
    int column = end_column;
    if (!end_row_fits) {  // the end follows its text on the row that now holds it, blanks and all
        const char16_t* row = &chars[size_t(new_end_row) * size_t(columns)];
        column = std::min(text_length(row, columns) + end_column - text_length(CharRow(end_row), end_column), columns);
    }
    if (!cursor_below) return;
    m_cursorRow = new_end_row;
    m_cursorColumn = column;
}
