// dialog_box.h: a modal dialog on the terminal: controls placed in character cells inside a
// bordered box, the focus, typing into edit fields, choosing in lists and pressing buttons.
// The box knows nothing of curses: the backend draws it and feeds it keys and clicks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/term/keys.h"

namespace platform::term {

struct CellRect {
    int top = 0, left = 0, rows = 1, columns = 1;
    bool Contains(int row, int column) const {
        return row >= top && row < top + rows && column >= left && column < left + columns;
    }
    bool operator==(const CellRect&) const = default;
};

struct CellSize {
    int rows = 0, columns = 0;
    bool operator==(const CellSize&) const = default;
};

// A control's cells inside the box, from its dialog units: a column is 3.5 units, a row 8.
CellRect place_control(const Control& control);
// The box's inside: the template's size in cells, grown to hold every control.
CellSize dialog_interior(const DialogTemplate& dialog);
// The box's top-left corner (its border) on a screen: centred; a box larger than the screen is
// moved off its top or left edge only as far as the cells to be shown (of the inside) need.
void box_origin(CellSize interior, int screen_rows, int screen_columns, int& top, int& left,
                const CellRect& shown = {});

struct DialogItem {
    ControlKind kind = ControlKind::label;
    int id = 0;
    std::wstring text;
    CellRect rect;
    bool is_default = false;
};

// A template's controls in cells. A label runs on to the right as far as its text needs and
// nothing stands there, and stops above a control that its rows would cover.
std::vector<DialogItem> template_items(const DialogTemplate& dialog);

// The items of a message box: the text, as wide as fits the screen and as tall as fits above
// an OK button (taller text scrolls), and the button.
std::vector<DialogItem> message_items(const std::string& text, const std::string& caption,
                                      int screen_rows, int screen_columns, CellSize& interior);

class DialogBox final : public Dialog {
public:
    struct Field {
        DialogItem item;
        std::wstring text;  // of a label, button or edit field
        size_t cursor = 0;  // in an edit field
        size_t scroll = 0;  // the first character of an edit field that shows
        std::vector<std::wstring> list;
        int selection = -1;
        int first = 0;  // the first item of a list, or line of a label, that shows
    };

    DialogBox(std::string caption, CellSize interior, std::vector<DialogItem> items, DialogHandler& handler);

    // Enter in an edit field or a list, or a click on a list's selected item: true when the
    // owner took it; otherwise Enter presses the default button.
    std::function<bool(int control)> on_enter;
    // The screen has a new size: the owner may lay the box out again (Relayout).
    std::function<void(int screen_rows, int screen_columns)> on_resize;

    void Start();  // the handler's OnInitDialog
    void HandleKey(const Key& key);
    // A click inside the border, in cells from the inside's top-left corner.
    void HandleClick(int row, int column);
    void SetFocus(int control);
    // A new size and new places for the items, which are those of the box in the same order:
    // labels take the new items' texts, edit fields and lists keep what they hold.
    void Relayout(CellSize interior, const std::vector<DialogItem>& items);

    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }

    const std::wstring& Caption() const { return m_caption; }
    CellSize Interior() const { return m_interior; }
    const std::vector<Field>& Fields() const { return m_fields; }
    int Focus() const { return m_focus; }  // index into Fields(), -1 for none
    // The cells of the control with the focus, or the inside's first cell.
    CellRect FocusRect() const;
    // Where the box stands on a screen of that size, with the focused control shown.
    void Origin(int screen_rows, int screen_columns, int& top, int& left) const;
    // Where the cursor of the edit field with the focus is, inside the box.
    bool EditCursor(int& row, int& column) const;

    std::string GetText(int control) override;
    void SetText(int control, const std::string& text) override;
    void SetListItems(int control, const std::vector<std::string>& items) override;
    int GetListSelection(int control) override;
    void SetListSelection(int control, int index) override;
    void End(int result) override;

private:
    Field* Find(int control);
    void MoveFocus(int step);
    void Press(int control);
    void PressDefault();
    void Select(Field& list, int index);
    void EditKey(Field& edit, const Key& key);
    void ListKey(Field& list, const Key& key);
    static void ScrollEdit(Field& edit);
    static void ScrollList(Field& list);
    bool ScrollText(const Key& key);
    static int LabelLines(const Field& label);  // at its width
    static void ScrollLabel(Field& label, int first);

    std::wstring m_caption;
    CellSize m_interior;
    std::vector<Field> m_fields;
    DialogHandler& m_handler;
    int m_focus = -1;
    bool m_ended = false;
    int m_result = dialog_cancel;
};

}  // namespace platform::term
