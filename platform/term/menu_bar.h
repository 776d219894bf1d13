// menu_bar.h: the command bar on the terminal's last row: which text goes to which columns
// at a given width, the popup boxes above it, and the state of the bar while the keyboard or
// the mouse is in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/term/keys.h"

namespace platform::term {

// One piece of the bar: " File  Macro  [Look] [Take] ...    Title ".
struct BarSlot {
    enum Kind { popup, button, title };
    Kind kind = popup;
    int index = 0;            // of the popup or button
    int column = 0;           // where the text starts
    std::wstring text;        // as shown, maybe shortened; a button's in brackets
    int left = 0, right = 0;  // the columns [left, right) that a click on it takes
};

// The bar's slots at a width. When they do not fit, the title is shortened first (its subtitle
// after " - " left out, else cut after a word, the ellipsis marking the cut), down to
// nothing; then the buttons' labels become their first letters, the longest label first;
// then buttons are left out from the last; popups are never left out, their titles are
// shortened last of all.
std::vector<BarSlot> layout_command_bar(const CommandBar& bar, std::wstring_view title, int width,
                                        wchar_t ellipsis = L'\u2026');

// The popup or button under a column; nullptr elsewhere.
const BarSlot* slot_at(const std::vector<BarSlot>& slots, int column);
const BarSlot* find_slot(const std::vector<BarSlot>& slots, BarSlot::Kind kind, int index);

// A popup's box, above the bar: its border's corners and which items show.
struct PopupBox {
    int top = 0, left = 0;
    int rows = 0, columns = 0;  // inside the border
    int first = 0;              // the first item shown; the rest scroll into view
    int shown = 0;              // how many items show
};

// The box of a popup whose title is at title_column, showing the selected item.
PopupBox popup_box(const Popup& popup, int title_column, int selected, int screen_columns, int screen_rows);

// The item of the box at a cell: its index, or -1 on the border, or -2 outside the box.
int popup_item_at(const PopupBox& box, int row, int column);

// The bar while the keyboard or the mouse uses it.
class MenuBar {
public:
    enum class Mode { idle, bar, popup };
    using CheckQuery = std::function<bool(int command)>;

    void Set(const CommandBar& bar);
    const CommandBar& Bar() const { return m_bar; }
    Mode CurrentMode() const { return m_mode; }
    bool Active() const { return m_mode != Mode::idle; }

    // The slot chosen in the bar or whose popup is open.
    BarSlot::Kind SelectedKind() const { return m_kind; }
    int SelectedIndex() const { return m_index; }
    // The open popup's item under the highlight, and its check marks.
    int SelectedItem() const { return m_item; }
    const std::vector<bool>& Checks() const { return m_checks; }

    // F10: the first popup is chosen, none is open.
    void EnterBar();
    void Open(int popup, const CheckQuery& is_checked);
    // Opens the popup whose title begins with the letter, in any case; false if none does.
    bool OpenByLetter(char32_t letter, const CheckQuery& is_checked);
    void Close();

    // A key while the bar is active; the command chosen, or 0.
    int HandleKey(const Key& key, const std::vector<BarSlot>& slots, const CheckQuery& is_checked);

private:
    void MoveItem(int step);
    void MoveSlot(int step, const std::vector<BarSlot>& slots, const CheckQuery& is_checked);
    int Choose();

    CommandBar m_bar;
    Mode m_mode = Mode::idle;
    BarSlot::Kind m_kind = BarSlot::popup;
    int m_index = 0;
    int m_item = -1;
    std::vector<bool> m_checks;
};

}  // namespace platform::term
