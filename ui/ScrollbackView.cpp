// ScrollbackView.cpp: the view's side of the scrollback. Rows that scroll off the top of the
// lower window are kept; scrolled back, the lower window shows them and the rows below them,
// and its last row says how to return. Page Up and Page Down (with or without Shift) scroll a
// page and the wheel its rows, also while a story reads a single key: the Z-machine has no
// code for the page keys. A typed key, a paste, a tap and a new line of the story's return to
// the newest text.
#include <algorithm>
#include <mutex>
#include <vector>

#include "core/text.h"
#include "ui/VorlixCEView.h"

using platform::backend;

namespace {

constexpr int vk_page_up = 0x21, vk_page_down = 0x22;

// The notice on the screen's last row, shortened to what a narrow screen holds.
std::u16string notice(int rows_back, int columns) {
    std::string text = "[Scrolled back " + std::to_string(rows_back) + " lines";
    std::string how = ": Page Down or typing returns";
    if (int(text.size() + how.size()) + 1 <= columns) text += how;
    text += "]";
    return std::u16string(text.begin(), text.end());
}

}  // namespace

void CVorlixCEView::ResetScrollback() {
    std::lock_guard lock(m_gridLock);
    m_scrollback.Clear();
    m_scrolledBack = 0;
    m_lowerTop = 0;
}

// Interpreter thread, in a scroll of whole rows down to the screen's foot: the rows that
// leave its top are kept. The batch front end, which shows nothing, keeps none.
void CVorlixCEView::KeepScrolledRows(int top, int count) {
    if (!backend().Paints()) return;
    for (int r = top; r < top + count; ++r) m_scrollback.AddRow(CharRow(r), AttrRow(r), m_columns);
    m_lowerTop = top;
    m_scrolledBack = 0;  // the story's new text is shown
}

// The kept rows at the grid's width. Scrolled back when the width changed, the screen keeps
// the paragraph at its top in sight.
int CVorlixCEView::ScrollbackRows() {
    if (m_scrolledBack > 0 && m_scrollColumns != m_columns) {
        int kept = m_scrollback.RowCount(m_scrollColumns);
        int top = kept - std::min(m_scrolledBack, kept);
        int moved = m_scrollback.RowAfterRewrap(top, m_scrollColumns, m_columns);
        m_scrolledBack = std::max(m_scrollback.RowCount(m_columns) - moved, 1);
    }
    m_scrollColumns = m_columns;
    return m_scrollback.RowCount(m_columns);
}

platform::ScrollState CVorlixCEView::GetScrollState() {
    std::lock_guard lock(m_gridLock);
    if (!m_chars) return {};
    int kept = ScrollbackRows();
    int visible = m_rows - std::min(m_lowerTop, m_rows);
    return {kept + visible, visible, kept - std::min(m_scrolledBack, kept)};
}

void CVorlixCEView::ScrollTo(int first_visible) {
    bool changed;
    {
        std::lock_guard lock(m_gridLock);
        if (!m_chars) return;
        int kept = ScrollbackRows();
        int back = std::clamp(kept - first_visible, 0, kept);
        changed = back != m_scrolledBack;
        m_scrolledBack = back;
    }
    if (changed) backend().Invalidate(true);
}

void CVorlixCEView::ScrollBy(int rows) {
    platform::ScrollState state = GetScrollState();
    ScrollTo(state.first_visible - rows);
}

bool CVorlixCEView::IsScrolledBack() {
    std::lock_guard lock(m_gridLock);
    return m_scrolledBack > 0;
}

bool CVorlixCEView::ReturnToBottom() {
    if (!IsScrolledBack()) return false;
    ScrollTo(GetScrollState().total_rows);
    return true;
}

bool CVorlixCEView::OnScrollKey(int virtual_key) {
    if (virtual_key != vk_page_up && virtual_key != vk_page_down) return false;
    int page = std::max(GetScrollState().visible_rows - 2, 1);  // the top row stays in sight, above the notice
    ScrollBy(virtual_key == vk_page_up ? page : -page);
    return true;
}

// The cells of a row of the screen as it is shown: the grid's, or, in the lower window while
// scrolled back, a kept row or a row of the grid further up; the last row holds the notice.
void CVorlixCEView::ShownRow(int row, char16_t* chars, CellAttribute* attrs) {
    int lower_top = std::min(m_lowerTop, m_rows - 1);
    int kept = ScrollbackRows();
    int back = std::min(m_scrolledBack, kept);
    if (back > 0 && row == m_rows - 1) {
        std::u16string text = notice(back, m_columns);
        std::fill_n(chars, m_columns, u' ');
        std::copy_n(text.begin(), std::min(int(text.size()), m_columns), chars);
        std::fill_n(attrs, m_columns, CellAttribute(default_colour * 16 + 1));  // reverse video
        return;
    }
    int shown = row;
    if (back > 0 && row >= lower_top) {
        int index = kept - back + row - lower_top;
        if (index < kept) {
            m_scrollback.GetRow(index, m_columns, chars, attrs);
            return;
        }
        shown = lower_top + index - kept;
    }
    std::copy_n(CharRow(shown), m_columns, chars);
    std::copy_n(AttrRow(shown), m_columns, attrs);
}

// Painting while scrolled back; the caret, which stands in the newest text, stays hidden. The
// backends count hides, as the caret of a window does: it is hidden once, and shown once again
// at the newest text.
void CVorlixCEView::PaintShownRows(platform::DeviceContext& dc) {
    if (!m_caretBehindScrollback) backend().ShowCaret(false);
    m_caretBehindScrollback = true;
    ApplyColour(dc, m_colour);
    platform::FontHandle previous = dc.SelectFont(m_font);
    SelectStyleFont(dc, m_style, false);
    std::vector<char16_t> chars(static_cast<size_t>(m_columns));
    std::vector<CellAttribute> attrs(static_cast<size_t>(m_columns));
    for (int r = 0; r < m_rows; ++r) {
        ShownRow(r, chars.data(), attrs.data());
        PaintRow(dc, r, chars.data(), attrs.data(), 0, m_columns - 1);
    }
    dc.SelectFont(previous);
}

std::string CVorlixCEView::TextBetween(int row1, int column1, int row2, int column2) {
    if (std::make_pair(row1, column1) > std::make_pair(row2, column2)) {
        std::swap(row1, row2);
        std::swap(column1, column2);
    }
    std::lock_guard lock(m_gridLock);
    if (!m_chars) return "";
    std::vector<char16_t> chars(static_cast<size_t>(m_columns));
    std::vector<CellAttribute> attrs(static_cast<size_t>(m_columns));
    std::string text;
    for (int r = std::max(row1, 0); r <= std::min(row2, m_rows - 1); ++r) {
        ShownRow(r, chars.data(), attrs.data());
        int first = r == row1 ? std::clamp(column1, 0, m_columns) : 0;
        int last = r == row2 ? std::clamp(column2, -1, m_columns - 1) : m_columns - 1;
        while (last >= first && chars[size_t(last)] == u' ') --last;
        if (r > std::max(row1, 0)) text += '\n';
        for (int c = first; c <= last; ++c) {
            char bytes[4];
            text.append(bytes, size_t(utf8_encode(chars[size_t(c)], bytes)));
        }
    }
    return text;
}
