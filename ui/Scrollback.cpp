// Scrollback.cpp: the scrolled-off rows as paragraphs, and their rows at a width. The story's
// word wrap leaves no mark of its own in the cells, so a row is taken to go on from the row
// before it when its first word would not have fitted there.
#include "ui/Scrollback.h"

#include <algorithm>

void Scrollback::AddRow(const char16_t* chars, const CellAttribute* attrs, int columns) {
    if (columns <= 0) return;
    int length = columns;
    while (length > 0 && chars[length - 1] == u' ') --length;
    bool screen_begins = m_dropped + m_paragraphs.size() == m_screenStart;
    if (length == 0 && screen_begins) return;  // the blank screen before any text
    int word = 0;
    while (word < length && chars[word] != u' ') ++word;
    bool continues = !m_paragraphs.empty() && m_lastLength > 0 && length > 0 &&
                     columns == m_lastColumns && m_lastLength + 1 + word > columns &&
                     m_paragraphs.back().rows < paragraph_rows;
    if (continues) {
        Paragraph& paragraph = m_paragraphs.back();
        if (paragraph.chars.back() != u'-') {  // the wrap took a blank, or broke after a hyphen
            paragraph.chars += u' ';
            paragraph.attrs.push_back(paragraph.attrs.back());
        }
        paragraph.chars.append(chars, size_t(length));
        paragraph.attrs.insert(paragraph.attrs.end(), attrs, attrs + length);
        paragraph.blank = attrs[columns - 1];
        ++paragraph.rows;
    } else {
        m_paragraphs.push_back({std::u16string(chars, size_t(length)),
                                std::vector<CellAttribute>(attrs, attrs + length), attrs[columns - 1], 1});
    }
    m_lastLength = length;
    m_lastColumns = columns;
    ++m_storedRows;
    if (m_wrapColumns) {
        size_t last = m_dropped + m_paragraphs.size() - 1;
        while (!m_wrapped.empty() && m_wrapped.back().paragraph == last) m_wrapped.pop_back();
        Wrap(last);
    }
    while (m_storedRows - m_paragraphs.front().rows >= kept_rows) DropOldest();
}

void Scrollback::DropOldest() {
    m_storedRows -= m_paragraphs.front().rows;
    m_paragraphs.pop_front();
    while (!m_wrapped.empty() && m_wrapped.front().paragraph == m_dropped) m_wrapped.pop_front();
    ++m_dropped;
}

// Appends the paragraph's rows at m_wrapColumns: each breaks at its last blank that leaves
// the rest for the next row, or, for a word longer than the row, at the row's end.
void Scrollback::Wrap(size_t number) {
    const std::u16string& text = m_paragraphs[number - m_dropped].chars;
    int length = int(text.size());
    int width = m_wrapColumns;
    if (length == 0) m_wrapped.push_back({number, 0, 0});
    for (int start = 0; start < length;) {
        if (length - start <= width) {
            m_wrapped.push_back({number, start, length - start});
            break;
        }
        int blank = start + width;  // a cell of the text: more than a row remains
        while (blank > start && text[size_t(blank)] != u' ') --blank;
        if (blank == start) {
            m_wrapped.push_back({number, start, width});
            start += width;
            continue;
        }
        m_wrapped.push_back({number, start, blank - start});
        start = blank;
        while (start < length && text[size_t(start)] == u' ') ++start;
    }
}

int Scrollback::RowCount(int columns) {
    if (columns <= 0) return 0;
    if (columns != m_wrapColumns) {
        m_wrapped.clear();
        m_wrapColumns = columns;
        for (size_t i = 0; i < m_paragraphs.size(); ++i) Wrap(m_dropped + i);
    }
    return int(m_wrapped.size());
}

int Scrollback::RowAfterRewrap(int index, int columns, int new_columns) {
    if (index < 0 || index >= RowCount(columns)) return 0;
    size_t paragraph = m_wrapped[size_t(index)].paragraph;
    RowCount(new_columns);
    return FirstRowOf(paragraph);
}

// The index of the first row at m_wrapColumns of that paragraph or a later one.
int Scrollback::FirstRowOf(size_t paragraph) const {
    auto first = std::lower_bound(m_wrapped.begin(), m_wrapped.end(), paragraph,
                                  [](const WrappedRow& row, size_t number) { return row.paragraph < number; });
    return int(first - m_wrapped.begin());
}

void Scrollback::GetRow(int index, int columns, char16_t* chars, CellAttribute* attrs) {
    if (index < 0 || index >= RowCount(columns)) return;
    const WrappedRow& row = m_wrapped[size_t(index)];
    const Paragraph& paragraph = m_paragraphs[row.paragraph - m_dropped];
    std::fill_n(chars, columns, u' ');
    std::fill_n(attrs, columns, paragraph.blank);
    std::copy_n(paragraph.chars.begin() + row.start, row.length, chars);
    std::copy_n(paragraph.attrs.begin() + row.start, row.length, attrs);
}

int Scrollback::TakeLastRows(int count, int columns, char16_t* chars, CellAttribute* attrs) {
    int kept = RowCount(columns);
    int taken = std::clamp(count, 0, kept - FirstRowOf(m_screenStart));
    for (int i = 0; i < taken; ++i) {
        size_t at = size_t(count - taken + i) * size_t(columns);
        GetRow(kept - taken + i, columns, chars + at, attrs + at);
    }
    if (taken > 0) DropRowsFrom(kept - taken);
    return taken;
}

// Drops the rows at m_wrapColumns from index on: the paragraphs after that row's, and its own
// text from that row on, or the whole paragraph where the row is its first.
void Scrollback::DropRowsFrom(int index) {
    WrappedRow first = m_wrapped[size_t(index)];
    m_wrapped.erase(m_wrapped.begin() + index, m_wrapped.end());
    while (m_dropped + m_paragraphs.size() - 1 > first.paragraph) {
        m_storedRows -= m_paragraphs.back().rows;
        m_paragraphs.pop_back();
    }
    Paragraph& paragraph = m_paragraphs.back();
    if (first.start == 0) {
        m_storedRows -= paragraph.rows;
        m_paragraphs.pop_back();
    } else {
        size_t end = size_t(first.start);
        while (end > 0 && paragraph.chars[end - 1] == u' ') --end;
        paragraph.chars.resize(end);
        paragraph.attrs.resize(end);
    }
    bool closed = m_wrapped.empty() || m_wrapped.back().paragraph < m_screenStart;
    m_lastLength = closed ? 0 : m_wrapped.back().length;
    m_lastColumns = m_wrapColumns;
}

void Scrollback::EndScreen() {
    m_screenStart = m_dropped + m_paragraphs.size();
    m_lastLength = 0;
}

bool Scrollback::PutBack(std::deque<Paragraph> paragraphs, int screen_start, int last_length, int last_columns) {
    int stored = 0;
    for (const Paragraph& paragraph : paragraphs) {
        if (paragraph.rows < 1 || paragraph.rows > paragraph_rows || paragraph.attrs.size() != paragraph.chars.size() ||
            paragraph.chars.size() > size_t(paragraph.rows) * (widest_row + 1))
            return false;
        stored += paragraph.rows;
    }
    if (!paragraphs.empty() && stored - paragraphs.front().rows >= kept_rows) return false;
    if (last_columns < 0 || last_columns > widest_row || last_length < 0 || last_length > last_columns ||
        screen_start < 0 || size_t(screen_start) > paragraphs.size())
        return false;
    Clear();
    m_screenStart = size_t(screen_start);
    m_paragraphs = std::move(paragraphs);
    m_storedRows = stored;
    m_lastLength = m_paragraphs.empty() ? 0 : last_length;
    m_lastColumns = last_columns;
    return true;
}

void Scrollback::Clear() {
    m_paragraphs.clear();
    m_wrapped.clear();
    m_dropped = 0;
    m_screenStart = 0;
    m_storedRows = 0;
    m_lastLength = 0;
    m_lastColumns = 0;
    m_wrapColumns = 0;
}
