// dialog_box.cpp: placing a dialog's controls in cells, and the dialog's behaviour.
#include "platform/term/dialog_box.h"

#include <algorithm>

#include "platform/term/text.h"

namespace platform::term {

namespace {

// Places dialog controls in character cells and runs the dialog as keys and clicks arrive.
// Templates and messages become lists of items, from which the box makes fields that also hold
// cursor, selection and scroll position. A key is tried on the dialog as a whole (Escape, Tab),
// then on a text too tall for its label, then on the focused field; presses and selection changes
// go out to the handler. End only records a result and a flag, and later keys and clicks are
// ignored once the flag is set.
bool focusable(ControlKind kind) { return kind != ControlKind::label; }

// The ends are exclusive, so rectangles that only touch do not meet: rows 0-1 and rows 2-3 give 2
// < 2, which is false.
bool rows_meet(const CellRect& a, const CellRect& b) {
    return a.top < b.top + b.rows && b.top < a.top + a.rows;
}

bool columns_meet(const CellRect& a, const CellRect& b) {
    return a.left < b.left + b.columns && b.left < a.left + a.columns;
}

size_t longest_line(std::wstring_view text) {
    size_t longest = 0;
    // Running up to and including size() lets an empty last line be measured; the last line's end
    // is size(), so start becomes size() + 1 and the loop stops.
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find(L'\n', start), text.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

// Stops a label above a control that its rows would cover, then lets it run on to the right
// over free cells, keeping a blank before the border.
void fit_label(DialogItem& label, const std::vector<DialogItem>& items, CellSize interior) {
    // The rows are cut before the width is worked out, because the second loop asks which controls
    // share the rows that are left. Only a control starting below the label's top cuts it, so at
    // least one row remains.
    for (const DialogItem& other : items) {
        if (other.kind == ControlKind::label || !columns_meet(label.rect, other.rect)) continue;
        if (other.rect.top > label.rect.top && rows_meet(label.rect, other.rect))
            label.rect.rows = other.rect.top - label.rect.top;
    }
    // The right edge as placed: controls starting left of it do not limit the label, so one that
    // already overlaps cannot shrink it.
    int own_right = label.rect.left + label.rect.columns;
    int right = std::min(label.rect.left + int(longest_line(label.text)), interior.columns - 1);
    for (const DialogItem& other : items) {
        if (other.kind != ControlKind::label && rows_meet(label.rect, other.rect) && other.rect.left >= own_right)
            right = std::min(right, other.rect.left);
    }
    label.rect.columns = std::max(label.rect.columns, right - label.rect.left);
}

}  // namespace

CellRect place_control(const Control& control) {
    CellRect rect;
    // Rows are rounded to the nearest and columns down: y = 11 gives 15 / 8 = 1, y = 12 gives 2,
    // and x = 50 gives 100 / 7 = 14.
    rect.top = (control.y + 4) / 8;
    rect.left = control.x * 2 / 7;
    // The far edges are converted like the near ones and the size is their difference, so controls
    // that share an edge in dialog units still share it in cells. At least one cell is left of a
    // very small control.
    int bottom = std::max(rect.top + 1, (control.y + control.height + 4) / 8);
    int right = std::max(rect.left + 1, (control.x + control.width) * 2 / 7);
    bool one_row = control.kind == ControlKind::edit || control.kind == ControlKind::button;
    rect.rows = one_row ? 1 : bottom - rect.top;
    rect.columns = right - rect.left;
    return rect;
}

CellSize dialog_interior(const DialogTemplate& dialog) {
    CellSize size{(dialog.height + 4) / 8, dialog.width * 2 / 7};
    for (const Control& control : dialog.controls) {
        CellRect rect = place_control(control);
        size.rows = std::max(size.rows, rect.top + rect.rows);
        size.columns = std::max(size.columns, rect.left + rect.columns);
    }
    return size;
}

namespace {

// The origin on one axis of a box of size cells on a screen of screen cells, with the cells
// first to first + count of its inside shown (and one more, where there is room).
int axis_origin(int size, int screen, int first, int count) {
    // The result is negative when the box does not fit. With size 30, screen 24 and inside row 25
    // to be shown, the origin is 24 - 27 - 1 = -4: that row lands on screen row 22 with one more
    // below it. The lower limit, here -6, keeps the box's far border on the last cell of the
    // screen.
    if (size <= screen) return (screen - size) / 2;
    return std::max(screen - size, std::min(0, screen - (first + 1 + count) - 1));
}

}  // namespace

void box_origin(CellSize interior, int screen_rows, int screen_columns, int& top, int& left, const CellRect& shown) {
    // The border adds a cell on each side, hence the 2.
    top = axis_origin(interior.rows + 2, screen_rows, shown.top, shown.rows);
    left = axis_origin(interior.columns + 2, screen_columns, shown.left, shown.columns);
}

std::vector<DialogItem> template_items(const DialogTemplate& dialog) {
    CellSize interior = dialog_interior(dialog);
    std::vector<DialogItem> items;
    for (const Control& control : dialog.controls)
        items.push_back({control.kind, control.id, widen(control.text), place_control(control), control.is_default});
    // A second pass, because fitting a label needs the places of all the other controls, including
    // those after it.
    for (DialogItem& item : items)
        if (item.kind == ControlKind::label) fit_label(item, items, interior);
    return items;
}

std::vector<DialogItem> message_items(const std::string& text, const std::string& caption,
                                      int screen_rows, int screen_columns, CellSize& interior) {
    std::wstring wide = widen(text);
    int room = std::max(screen_columns - 6, 1);  // the border and a blank on each side
    // At least 12 columns, which leaves space for the button, but never more than the room, so
    // longer lines are wrapped.
    int width = std::min(std::max(int(std::max(longest_line(wide), widen(caption).size() + 2)), 12), room);
    std::vector<std::wstring> lines = wrap_text(wide, width);
    // Besides the text, the box needs a blank row, the button's row and two border rows: a screen
    // of 24 rows shows at most 20 lines.
    int shown = std::clamp(int(lines.size()), 1, std::max(screen_rows - 4, 1));
    std::wstring wrapped;
    // All the lines go into the label, not just those shown, so that the rest can be scrolled to.
    for (size_t i = 0; i < lines.size(); ++i) wrapped += (i ? L"\n" : L"") + lines[i];
    interior = {shown + 2, width + 2};
    const int button_width = 6;  // "[ OK ]"
    return {{ControlKind::label, 0, wrapped, {0, 1, shown, width}, false},
            {ControlKind::button, dialog_ok, L"OK", {shown + 1, (interior.columns - button_width) / 2, 1, button_width}, true}};
}

// The handler is kept by reference and must outlive the box. It is not called from here, as it may
// itself still be under construction.
DialogBox::DialogBox(std::string caption, CellSize interior, std::vector<DialogItem> items, DialogHandler& handler)
    : m_caption(widen(caption)), m_interior(interior), m_handler(handler) {
    for (DialogItem& item : items) {
        Field field;
        // The text is copied before the item is moved away on a later line; the order matters.
        field.text = item.text;
        field.cursor = field.text.size();
        field.item = std::move(item);
        m_fields.push_back(std::move(field));
    }
    for (size_t i = 0; i < m_fields.size(); ++i) {
        ScrollEdit(m_fields[i]);
        if (m_focus < 0 && focusable(m_fields[i].item.kind)) m_focus = int(i);
    }
}

void DialogBox::Start() { m_handler.OnInitDialog(*this); }

// The pointer stays good because fields are added in the constructor alone.
DialogBox::Field* DialogBox::Find(int control) {
    for (Field& field : m_fields)
        if (field.item.id == control) return &field;
    return nullptr;
}

// An unknown control or a label leaves the focus where it was.
void DialogBox::SetFocus(int control) {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].item.id == control && focusable(m_fields[i].item.kind)) m_focus = int(i);
}

void DialogBox::Relayout(CellSize interior, const std::vector<DialogItem>& items) {
    // Items are matched to fields by place, not by id, so a list of another length is ignored.
    if (items.size() != m_fields.size()) return;
    m_interior = interior;
    for (size_t i = 0; i < items.size(); ++i) {
        Field& field = m_fields[i];
        field.item.rect = items[i].rect;
        if (field.item.kind == ControlKind::label) {
            field.text = items[i].text;
            ScrollLabel(field, field.first);
        }
        ScrollEdit(field);
        ScrollList(field);
    }
}

CellRect DialogBox::FocusRect() const { return m_focus < 0 ? CellRect{} : m_fields[size_t(m_focus)].item.rect; }

// The focused control decides which part shows, so on a small screen the box can shift as the
// focus moves.
void DialogBox::Origin(int screen_rows, int screen_columns, int& top, int& left) const {
    box_origin(m_interior, screen_rows, screen_columns, top, left, FocusRect());
}

void DialogBox::MoveFocus(int step) {
    int count = int(m_fields.size());
    int at = m_focus;
    for (int tried = 0; tried < count; ++tried) {
        // The remainder of a negative number is negative in C++, so count is added and the
        // remainder taken again: with 5 fields, a step of -1 from 0 gives -1, then 4.
        at = ((at + step) % count + count) % count;
        if (focusable(m_fields[at].item.kind)) {
            m_focus = at;
            return;
        }
    }
}

void DialogBox::Press(int control) { m_handler.OnButton(*this, control); }

void DialogBox::PressDefault() {
    for (const Field& field : m_fields)
        if (field.item.kind == ControlKind::button && field.item.is_default) {
            Press(field.item.id);
            return;
        }
}

void DialogBox::HandleKey(const Key& key) {
    if (m_ended) return;
    switch (key.kind) {
    // Escape ends the dialog without asking the handler.
    case KeyKind::escape: End(dialog_cancel); return;
    case KeyKind::tab: MoveFocus(1); return;
    case KeyKind::back_tab: MoveFocus(-1); return;
    default: break;
    }
    bool in_list = m_focus >= 0 && m_fields[m_focus].item.kind == ControlKind::list;
    // A focused list keeps the arrow and page keys for itself. With any other focus, a text too
    // tall for its label gets them first, so Up and Down then scroll it and do not move between
    // buttons.
    if (!in_list && ScrollText(key)) return;
    // Without a field that can take the focus there is nothing to index below; Enter still reaches
    // the default button.
    if (m_focus < 0) {
        if (key.kind == KeyKind::enter) PressDefault();
        return;
    }
    Field& field = m_fields[m_focus];
    if (key.kind == KeyKind::enter) {
        // Enter on a button presses that button, even when another one is the default.
        if (field.item.kind == ControlKind::button) Press(field.item.id);
        else if (!(on_enter && on_enter(field.item.id))) PressDefault();
        return;
    }
    switch (field.item.kind) {
    case ControlKind::edit: EditKey(field, key); break;
    case ControlKind::list: ListKey(field, key); break;
    case ControlKind::button:
        if (key.kind == KeyKind::character && key.code == U' ') Press(field.item.id);
        if (key.kind == KeyKind::left || key.kind == KeyKind::up) MoveFocus(-1);
        if (key.kind == KeyKind::right || key.kind == KeyKind::down) MoveFocus(1);
        break;
    case ControlKind::label: break;
    }
}

// Up, Down, Page Up and Page Down scroll a label whose text is taller than its rows.
bool DialogBox::ScrollText(const Key& key) {
    for (Field& field : m_fields) {
        // The first label with more lines than rows takes the keys. They count as used even when
        // it is already at its end.
        if (field.item.kind != ControlKind::label || LabelLines(field) <= field.item.rect.rows) continue;
        // One line of the old page stays in view.
        int page = std::max(field.item.rect.rows - 1, 1);
        switch (key.kind) {
        case KeyKind::up: ScrollLabel(field, field.first - 1); return true;
        case KeyKind::down: ScrollLabel(field, field.first + 1); return true;
        case KeyKind::page_up: ScrollLabel(field, field.first - page); return true;
        case KeyKind::page_down: ScrollLabel(field, field.first + page); return true;
        default: return false;
        }
    }
    return false;
}

int DialogBox::LabelLines(const Field& label) { return int(wrap_text(label.text, label.item.rect.columns).size()); }

void DialogBox::ScrollLabel(Field& label, int first) {
    // The first line stops where the last page is full: 30 lines in 20 rows allow 0 to 10, and a
    // text that fits allows only 0.
    label.first = std::clamp(first, 0, std::max(LabelLines(label) - label.item.rect.rows, 0));
}

void DialogBox::EditKey(Field& edit, const Key& key) {
    std::wstring& text = edit.text;
    switch (key.kind) {
    // The old cursor is the place of insertion and the increment moves it past the new character.
    case KeyKind::character: text.insert(edit.cursor++, 1, wchar_t(key.code)); break;
    case KeyKind::backspace:
        if (edit.cursor > 0) text.erase(--edit.cursor, 1);
        break;
    case KeyKind::delete_key:
        if (edit.cursor < text.size()) text.erase(edit.cursor, 1);
        break;
    // The comparison counts as 0 or 1, so the unsigned cursor cannot go below zero.
    case KeyKind::left: edit.cursor -= edit.cursor > 0; break;
    case KeyKind::right: edit.cursor += edit.cursor < text.size(); break;
    case KeyKind::home: edit.cursor = 0; break;
    case KeyKind::end: edit.cursor = text.size(); break;
    default: break;
    }
    ScrollEdit(edit);
}

void DialogBox::ListKey(Field& list, const Key& key) {
    int last = int(list.list.size()) - 1;
    int page = std::max(list.item.rect.rows - 1, 1);
    // With no selection this is -1, from which both Up and Down reach the first item.
    int at = list.selection;
    switch (key.kind) {
    case KeyKind::up: Select(list, std::max(at - 1, 0)); break;
    case KeyKind::down: Select(list, at + 1); break;
    case KeyKind::page_up: Select(list, std::max(at - page, 0)); break;
    case KeyKind::page_down: Select(list, at + page); break;
    case KeyKind::home: Select(list, 0); break;
    case KeyKind::end: Select(list, last); break;
    default: break;
    }
}

// The way a user's choice is made: it tells the handler, which SetListSelection does not. An index
// past the end becomes the last item; an empty list gives -1 and changes nothing.
void DialogBox::Select(Field& list, int index) {
    index = std::min(index, int(list.list.size()) - 1);
    if (index < 0 || index == list.selection) return;
    list.selection = index;
    // The new selection is stored and in view before the handler hears of it, so the handler reads
    // the new state.
    ScrollList(list);
    m_handler.OnSelectionChange(*this, list.item.id);
}

void DialogBox::ScrollEdit(Field& edit) {
    size_t width = size_t(std::max(edit.item.rect.columns, 1));
    if (edit.cursor < edit.scroll) edit.scroll = edit.cursor;
    // The cursor needs a cell of its own, also after the last character: with 10 columns, cursor
    // 10 and scroll 0, scroll becomes 1 and the cursor stands in the last column.
    if (edit.cursor >= edit.scroll + width) edit.scroll = edit.cursor - width + 1;
}

void DialogBox::ScrollList(Field& list) {
    int rows = list.item.rect.rows;
    if (list.selection >= 0 && list.selection < list.first) list.first = list.selection;
    // With 5 rows and item 7 selected, the first shown becomes 3, so the selection is on the
    // bottom row.
    if (list.selection >= list.first + rows) list.first = list.selection - rows + 1;
    // Keeps a list that got shorter or a view that got taller from ending in blank rows while
    // items are hidden above.
    list.first = std::max(std::min(list.first, int(list.list.size()) - rows), 0);
}

void DialogBox::HandleClick(int row, int column) {
    if (m_ended) return;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        Field& field = m_fields[i];
        if (!focusable(field.item.kind) || !field.item.rect.Contains(row, column)) continue;
        // The focus moves before anything is pressed or chosen, and also for a click on a list's
        // blank rows.
        m_focus = int(i);
        if (field.item.kind == ControlKind::button) {
            Press(field.item.id);
        } else if (field.item.kind == ControlKind::edit) {
            // A click beyond the text puts the cursor at its end.
            field.cursor = std::min(field.scroll + size_t(column - field.item.rect.left), field.text.size());
            ScrollEdit(field);
        } else {
            int index = field.first + row - field.item.rect.top;
            if (index >= int(field.list.size())) return;
            // A click on the selected item acts as Enter does, so a second click on an item opens
            // it.
            if (index == field.selection && on_enter) on_enter(field.item.id);
            else Select(field, index);
        }
        return;
    }
}

bool DialogBox::EditCursor(int& row, int& column) const {
    // The row and column are left untouched when there is no cursor to show.
    if (m_focus < 0 || m_fields[m_focus].item.kind != ControlKind::edit) return false;
    const Field& edit = m_fields[m_focus];
    row = edit.item.rect.top;
    column = edit.item.rect.left + int(edit.cursor - edit.scroll);
    return true;
}

std::string DialogBox::GetText(int control) {
    Field* field = Find(control);
    if (!field) return "";
    // For a list the text is that of the selected item, or empty when none is selected.
    if (field->item.kind != ControlKind::list) return narrow(field->text);
    bool selected = field->selection >= 0 && field->selection < int(field->list.size());
    return selected ? narrow(field->list[size_t(field->selection)]) : "";
}

void DialogBox::SetText(int control, const std::string& text) {
    Field* field = Find(control);
    // A list has no text to set; its items come through SetListItems.
    if (!field || field->item.kind == ControlKind::list) return;
    field->text = widen(text);
    field->cursor = field->text.size();
    field->scroll = 0;
    ScrollEdit(*field);
}

void DialogBox::SetListItems(int control, const std::vector<std::string>& items) {
    Field* field = Find(control);
    if (!field || field->item.kind != ControlKind::list) return;
    field->list.clear();
    for (const std::string& item : items) field->list.push_back(widen(item));
    // The old index would mean another item now, so the caller has to select again.
    field->selection = -1;
    field->first = 0;
}

int DialogBox::GetListSelection(int control) {
    Field* field = Find(control);
    return field && field->item.kind == ControlKind::list ? field->selection : -1;
}

void DialogBox::SetListSelection(int control, int index) {
    Field* field = Find(control);
    if (!field || field->item.kind != ControlKind::list) return;
    // An index out of range clears the selection.
    field->selection = index >= 0 && index < int(field->list.size()) ? index : -1;
    ScrollList(*field);
}

void DialogBox::End(int result) {
    m_ended = true;
    m_result = result;
}

}  // namespace platform::term
