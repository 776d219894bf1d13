// menu_bar.cpp: the command bar's layout and its keyboard state.
#include "platform/term/menu_bar.h"

#include <algorithm>
#include <cwctype>

#include "platform/term/text.h"

namespace platform::term {

namespace {

constexpr size_t whole = std::wstring::npos;
constexpr int popup_gap = 2;   // blanks between two popups, and after the last
constexpr int button_gap = 1;  // blanks between two buttons
constexpr int title_gap = 2;   // blanks before the title, which ends at the bar's last column
constexpr size_t least_title_cut = 2;  // fewer characters than this before the ellipsis: no title

// The text cut to at most length characters, without blanks at its end.
std::wstring cut(std::wstring_view text, size_t length) {
    // With the length whole the text is only trimmed. A cut that ends behind a word drops the
    // blank too: "Save as" cut to 5 gives "Save".
    std::wstring shown(text.substr(0, length));
    while (!shown.empty() && shown.back() == L' ') shown.pop_back();
    return shown;
}

// Places the popups, their titles cut to popup_cap, and the first `buttons` buttons, those
// marked in `letters` shortened to their first letter; returns the column after the last
// character placed.
int place(const CommandBar& bar, size_t popup_cap, const std::vector<bool>& letters, size_t buttons,
          std::vector<BarSlot>& slots) {
    // Each call starts from an empty list, so layout_command_bar can try one arrangement after
    // another in the same vector.
    slots.clear();
    int end = 0;
    for (size_t i = 0; i < bar.popups.size(); ++i) {
        int column = i == 0 ? 1 : end + popup_gap;
        std::wstring text = cut(widen(bar.popups[i].title), popup_cap);
        end = column + int(text.size());
        // A popup's click range takes one blank on each side, so neighbours meet without a gap:
        // "File" at column 1 takes [0, 6), and the next title starts at 7 and takes from 6 on.
        slots.push_back({BarSlot::popup, int(i), column, text, column - 1, end + 1});
    }
    for (size_t i = 0; i < buttons; ++i) {
        int column = i == 0 ? end + popup_gap : end + button_gap;
        // The brackets are added after the cut, so a shortened "Look" still reads "[L]".
        std::wstring text = L"[" + cut(widen(bar.buttons[i].label), letters[i] ? 1 : whole) + L"]";
        end = column + int(text.size());
        slots.push_back({BarSlot::button, int(i), column, text, column, end});
    }
    return end;
}

// The buttons in the order their labels are shortened: the longest first.
std::vector<size_t> shortening_order(const CommandBar& bar) {
    std::vector<size_t> order(bar.buttons.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The stable sort keeps labels of equal length in the bar's order, so the same bar is
    // shortened in the same way at each width.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return widen(bar.buttons[a].label).size() > widen(bar.buttons[b].label).size();
    });
    return order;
}

// The title in at most room characters: whole; else its name without the subtitle after
// " - "; else cut after a word (or inside the first), an ellipsis at the cut.
std::wstring shortened_title(std::wstring_view title, size_t room, wchar_t ellipsis) {
    if (title.size() <= room) return std::wstring(title);
    size_t subtitle = title.find(L" - ");
    if (subtitle != whole && subtitle <= room) return cut(title, subtitle);
    if (room < least_title_cut + 1) return L"";
    size_t length = room - 1;  // the ellipsis takes the last column
    size_t blank = title.substr(0, length + 1).find_last_of(L' ');
    std::wstring shown = cut(title, blank != whole && blank >= least_title_cut ? blank : length);
    return shown.size() < least_title_cut ? L"" : shown + ellipsis;
}

size_t longest_title(const CommandBar& bar) {
    size_t length = 0;
    for (const Popup& popup : bar.popups) length = std::max(length, widen(popup.title).size());
    return length;
}

}  // namespace

std::vector<BarSlot> layout_command_bar(const CommandBar& bar, std::wstring_view title, int width,
                                        wchar_t ellipsis) {
    std::vector<BarSlot> slots;
    size_t buttons = bar.buttons.size();
    std::vector<bool> letters(buttons, false);
    int end = place(bar, whole, letters, buttons, slots);
    if (end <= width) {
        int room = width - end - title_gap;
        std::wstring text = room > 0 ? shortened_title(title, size_t(room), ellipsis) : std::wstring();
        if (!text.empty()) {
            int column = width - int(text.size());
            slots.push_back({BarSlot::title, 0, column, text, column, column});
        }
        return slots;
    }
    for (size_t button : shortening_order(bar)) {
        letters[button] = true;
        if (place(bar, whole, letters, buttons, slots) <= width) return slots;
    }
    for (size_t shown = buttons; shown-- > 0;)
        if (place(bar, whole, letters, shown, slots) <= width) return slots;
    for (size_t cap = longest_title(bar); cap-- > 1;)
        if (place(bar, cap, letters, 0, slots) <= width) return slots;
    place(bar, 1, letters, 0, slots);  // what passes the edge is cut off there
    return slots;
}

// The pointer returned points into slots, so it is good only as long as that vector lives
// unchanged.
const BarSlot* slot_at(const std::vector<BarSlot>& slots, int column) {
    for (const BarSlot& slot : slots)
        if (slot.kind != BarSlot::title && column >= slot.left && column < slot.right) return &slot;
    return nullptr;
}

const BarSlot* find_slot(const std::vector<BarSlot>& slots, BarSlot::Kind kind, int index) {
    for (const BarSlot& slot : slots)
        if (slot.kind == kind && slot.index == index) return &slot;
    return nullptr;
}

PopupBox popup_box(const Popup& popup, int title_column, int selected, int screen_columns, int screen_rows) {
    PopupBox box;
    int items = int(popup.items.size());
    // Each item: a blank, the check mark, a blank, the text, a blank.
    size_t longest = 0;
    for (const MenuItem& item : popup.items) longest = std::max(longest, widen(item.text).size());
    box.columns = int(longest) + 4;
    box.shown = std::clamp(screen_rows - 3, 1, std::max(items, 1));
    box.rows = box.shown;
    // Three rows are taken by the two borders and the bar. On 25 rows a popup of 5 items gets top
    // 17, items on 18 to 22, the lower border on 23 and the bar on 24.
    box.top = screen_rows - 3 - box.shown;  // the bottom border sits right above the bar
    // The box starts one column left of the title, but is moved left when it would pass the right
    // edge: on 80 columns a box 20 wide inside starts at 58 at most.
    box.left = std::clamp(title_column - 1, 0, std::max(screen_columns - box.columns - 2, 0));
    // Scrolls just far enough to have the selected item on the last line: item 10 with 8 shown
    // gives first 3. With nothing selected, -1, the list starts at 0.
    box.first = std::clamp(selected - box.shown + 1, 0, std::max(items - box.shown, 0));
    return box;
}

int popup_item_at(const PopupBox& box, int row, int column) {
    bool inside = row >= box.top && row < box.top + box.rows + 2 && column >= box.left &&
                  column < box.left + box.columns + 2;
    if (!inside) return -2;
    bool border = row == box.top || row == box.top + box.rows + 1 || column == box.left ||
                  column == box.left + box.columns + 1;
    // The row under the top border is the item first, so in a scrolled box with first 3, a click
    // on that row gives item 3.
    return border ? -1 : box.first + row - box.top - 1;
}

void MenuBar::Set(const CommandBar& bar) {
    m_bar = bar;
    // An open popup and its check marks belong to the old bar, so they are dropped along with it.
    Close();
}

void MenuBar::EnterBar() {
    if (m_bar.popups.empty() && m_bar.buttons.empty()) return;
    m_mode = Mode::bar;
    m_kind = m_bar.popups.empty() ? BarSlot::button : BarSlot::popup;
    m_index = 0;
}

void MenuBar::Open(int popup, const CheckQuery& is_checked) {
    if (popup < 0 || popup >= int(m_bar.popups.size())) return;
    m_mode = Mode::popup;
    m_kind = BarSlot::popup;
    m_index = popup;
    // The check marks are asked for once, on opening, and kept until the popup closes. A
    // separator, command 0, gets false without a query, which keeps m_checks in step with the
    // items.
    m_checks.clear();
    for (const MenuItem& item : m_bar.popups[popup].items)
        m_checks.push_back(item.command != 0 && is_checked(item.command));
    // From -1 a step forward lands on the first item that can be chosen; if there are only
    // separators, the highlight stays at -1.
    m_item = -1;
    MoveItem(1);
}

bool MenuBar::OpenByLetter(char32_t letter, const CheckQuery& is_checked) {
    for (size_t i = 0; i < m_bar.popups.size(); ++i) {
        std::wstring title = widen(m_bar.popups[i].title);
        if (!title.empty() && std::towlower(title[0]) == std::towlower(wint_t(letter))) {
            Open(int(i), is_checked);
            return true;
        }
    }
    return false;
}

// The selected kind and index are left as they were; only the mode, the highlight and the check
// marks are reset.
void MenuBar::Close() {
    m_mode = Mode::idle;
    m_item = -1;
    m_checks.clear();
}

// The next item that is not a separator, going round.
void MenuBar::MoveItem(int step) {
    const std::vector<MenuItem>& items = m_bar.popups[m_index].items;
    int count = int(items.size());
    // Without a highlight the search starts just outside the list, so a step down reaches the
    // first item and a step up the last.
    int at = m_item >= 0 ? m_item : step > 0 ? -1 : count;
    for (int tried = 0; tried < count; ++tried) {
        // The remainder of a negative number is negative in C++, so count is added before the
        // second remainder: from 0 up in a list of 5, -1 becomes 4.
        at = ((at + step) % count + count) % count;
        if (items[at].command != 0) {
            m_item = at;
            return;
        }
    }
}

// The next popup or button shown in the bar, going round; a popup opens if one was open.
void MenuBar::MoveSlot(int step, const std::vector<BarSlot>& slots, const CheckQuery& is_checked) {
    std::vector<const BarSlot*> choices;
    // Only slots in the current layout are visited, so a button left out for lack of room cannot
    // be reached with the arrows.
    for (const BarSlot& slot : slots)
        if (slot.kind != BarSlot::title) choices.push_back(&slot);
    if (choices.empty()) return;
    int count = int(choices.size());
    // If the selected slot is not among those shown, the step is counted from the first one.
    int at = 0;
    for (int i = 0; i < count; ++i)
        if (choices[i]->kind == m_kind && choices[i]->index == m_index) at = i;
    const BarSlot& next = *choices[((at + step) % count + count) % count];
    if (next.kind == BarSlot::popup && m_mode == Mode::popup) {
        Open(next.index, is_checked);
        return;
    }
    // Close sets the mode to idle, so bar mode has to be set after it. Once a step has reached a
    // button, going on to a popup only selects its title.
    Close();
    m_mode = Mode::bar;
    m_kind = next.kind;
    m_index = next.index;
}

int MenuBar::Choose() {
    const std::vector<MenuItem>& items = m_bar.popups[m_index].items;
    // The command is read before Close, which resets m_item. With nothing highlighted the result
    // is 0, the same as for no command.
    int command = m_item >= 0 && m_item < int(items.size()) ? items[m_item].command : 0;
    Close();
    return command;
}

int MenuBar::HandleKey(const Key& key, const std::vector<BarSlot>& slots, const CheckQuery& is_checked) {
    if (key.kind == KeyKind::escape || is_bar_key(key)) {
        Close();
        return 0;
    }
    if (key.kind == KeyKind::left || key.kind == KeyKind::right) {
        MoveSlot(key.kind == KeyKind::left ? -1 : 1, slots, is_checked);
        return 0;
    }
    if (m_mode == Mode::popup) {
        if (key.kind == KeyKind::up) MoveItem(-1);
        if (key.kind == KeyKind::down) MoveItem(1);
        return key.kind == KeyKind::enter ? Choose() : 0;
    }
    if (m_mode != Mode::bar || (key.kind != KeyKind::enter && key.kind != KeyKind::down)) return 0;
    if (m_kind == BarSlot::popup) {
        Open(m_index, is_checked);
        return 0;
    }
    int command = m_index < int(m_bar.buttons.size()) ? m_bar.buttons[m_index].command : 0;
    Close();
    return command;
}

}  // namespace platform::term
