// dialog_box_test.cpp: dialogs in cells: controls placed from dialog units, labels fitted,
// message boxes, and the focus, typing, lists and buttons of a dialog while it is shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/term/dialog_box.h"
#include "resources/resources.h"

using namespace platform::term;
using platform::ControlKind;
using platform::dialog_cancel;
using platform::dialog_ok;

namespace {

// Finds the first label with exactly this text. The result refers into items, so the vector must
// outlive it, and it must not be empty, because a failed search falls back to the first item.
const DialogItem& label_of(const std::vector<DialogItem>& items, const std::wstring& text) {
    auto found = std::find_if(items.begin(), items.end(), [&](const DialogItem& item) {
        return item.kind == ControlKind::label && item.text == text;
    });
    // An ASSERT macro returns without a value and cannot be used in a function that returns one,
    // so the failure is recorded here and the test goes on.
    EXPECT_NE(found, items.end());
    return found == items.end() ? items.front() : *found;
}

// A handler that remembers what the dialog told it.
struct Recorder : platform::DialogHandler {
    // Calls in the order they came, so that a test can compare the whole history or just its last
    // entry.
    std::vector<std::string> events;
    // Gives the list three rows for the tests to move through. Filling it reports no selection
    // change: after the start the log holds "init" alone.
    void OnInitDialog(platform::Dialog& dialog) override {
        events.push_back("init");
        dialog.SetListItems(resources::macro_list, {"one", "two", "three"});
    }
    // Logs first, then passes the press on to the base class, so that the dialog keeps its
    // ordinary response to a button.
    void OnButton(platform::Dialog& dialog, int control) override {
        events.push_back("button " + std::to_string(control));
        DialogHandler::OnButton(dialog, control);
    }
    // Reads the selection back from the dialog, so the dialog must have stored the new one before
    // it calls this.
    void OnSelectionChange(platform::Dialog& dialog, int list) override {
        events.push_back("selection " + std::to_string(list) + " " + std::to_string(dialog.GetListSelection(list)));
    }
};

}  // namespace

struct PlacementCase {
    int control;  // index in the Macros dialog
    // Top row, left column, rows and columns, counted from 0 inside the border.
    CellRect cells;
};

class MacroDialogPlacement : public ::testing::TestWithParam<PlacementCase> {};

// Checks the placement of one control by itself, before template_items fits labels to their
// neighbours. That is why "Action:" has 6 columns here, although its text needs 7.
TEST_P(MacroDialogPlacement, PutsEachControlInItsCells) {
    EXPECT_EQ(place_control(resources::macro_dialog.controls[size_t(GetParam().control)]), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Table, MacroDialogPlacement,
                         ::testing::Values(PlacementCase{0, {1, 2, 5, 13}},    // the list
                                           PlacementCase{1, {1, 16, 1, 12}},   // Add
                                           PlacementCase{2, {2, 16, 1, 12}},   // Delete
                                           PlacementCase{3, {6, 2, 1, 6}},     // "Name:"
                                           PlacementCase{4, {6, 10, 1, 15}},   // the name field, one row
                                           PlacementCase{5, {8, 2, 1, 6}},     // "Action:"
                                           PlacementCase{6, {8, 9, 1, 19}},    // the action field
                                           PlacementCase{7, {9, 2, 1, 11}},    // OK
                                           PlacementCase{8, {9, 17, 1, 11}})); // Cancel

TEST(DialogInterior, IsTheTemplatesSizeInCells) {
    EXPECT_EQ(dialog_interior(resources::macro_dialog), (CellSize{11, 30}));
    EXPECT_EQ(dialog_interior(resources::about_dialog), (CellSize{12, 38}));
    // The button ends 50 units across and 40 down, far outside the template's 20 by 10. At the
    // usual 4 by 8 units to a cell it needs about 13 columns and 5 rows, where the template alone
    // gives about 5 and 1.
    platform::DialogTemplate small{1, "Small", 20, 10, {{ControlKind::button, 1, "OK", 10, 30, 40, 10}}};
    EXPECT_EQ(dialog_interior(small), (CellSize{5, 14}));  // grown to hold its button
}

// "Action:" gains one column, since its field starts at column 9 and column 8 is free. "Name:"
// already fits in its 6 and is left as placed.
TEST(TemplateItems, LabelsRunOnOverFreeCellsAndStopAboveTheControlsBelow) {
    std::vector<DialogItem> macro = template_items(resources::macro_dialog);
    EXPECT_EQ(label_of(macro, L"Action:").rect, (CellRect{8, 2, 1, 7}));  // up to its field
    EXPECT_EQ(label_of(macro, L"Name:").rect, (CellRect{6, 2, 1, 6}));

    std::vector<DialogItem> about = template_items(resources::about_dialog);
    auto credits = std::find_if(about.begin(), about.end(),
                                [](const DialogItem& item) { return item.text.find(L"A player") == 0; });
    // The iterator is dereferenced below, so the test has to stop here if nothing was found.
    ASSERT_NE(credits, about.end());
    EXPECT_EQ(credits->rect.top, 8);
    EXPECT_EQ(credits->rect.rows, 2);  // the OK button is on the third
    EXPECT_EQ(credits->rect.left + credits->rect.columns, 37);  // a blank before the border
}

// The screen is 25 by 30, and the border takes 2 of the columns, leaving at most 28. "Setting this
// option may" is 23 characters and " result" would make it 30, so the line breaks there. Three
// lines and one spare row put the button on row 4, the last of 5.
TEST(MessageItems, WrapTheTextToTheScreenWithAnOkButtonUnderIt) {
    CellSize inside;
    std::vector<DialogItem> items =
        message_items("Setting this option may result in irregular spacing", "Tellmoor", 25, 30, inside);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_LE(inside.columns + 2, 30);
    EXPECT_EQ(items[0].text, L"Setting this option may\nresult in irregular\nspacing");
    EXPECT_EQ(items[1].kind, ControlKind::button);
    EXPECT_TRUE(items[1].is_default);
    EXPECT_EQ(items[1].rect.top, 4);
    EXPECT_EQ(inside.rows, 5);

    // One word of 2000 characters has no blank to break at and would fill far more than 10 rows at
    // 80 columns; the box must still fit the screen with its border.
    std::string tall(2000, 'x');
    message_items(tall, "", 10, 80, inside);
    EXPECT_LE(inside.rows + 2, 10);
}

class MacroBox : public ::testing::Test {
protected:
    // Start calls OnInitDialog, so each test begins with the list filled and "init" in the log.
    void SetUp() override { box.Start(); }
    // Sends one key for each byte, which is right for ASCII alone; other characters must be sent
    // as a single code point.
    void Type(const std::string& text) {
        for (char c : text) box.HandleKey({KeyKind::character, char32_t(c)});
    }
    void Press(KeyKind kind) { box.HandleKey({kind}); }
    // Focus() is an index into Fields(), negative when nothing has the focus. It is turned into a
    // control id, which the tests can compare with the resource names.
    int FocusId() const { return box.Focus() < 0 ? -1 : box.Fields()[size_t(box.Focus())].item.id; }

    // Declared before box, which is constructed with it and reports to it, so it is built first
    // and destroyed last.
    Recorder handler;
    DialogBox box{"Macros", dialog_interior(resources::macro_dialog), template_items(resources::macro_dialog), handler};
};

TEST_F(MacroBox, TabAndShiftTabGoRoundTheControlsThatTakeTheFocus) {
    EXPECT_EQ(handler.events, std::vector<std::string>{"init"});
    std::vector<int> order;
    // Seven controls take the focus, so the eighth entry shows the step from Cancel back round to
    // the list. The labels are passed over.
    for (int i = 0; i < 8; ++i) {
        order.push_back(FocusId());
        Press(KeyKind::tab);
    }
    EXPECT_EQ(order, (std::vector<int>{resources::macro_list, resources::macro_add, resources::macro_delete,
                                       resources::macro_name, resources::macro_action, dialog_ok, dialog_cancel,
                                       resources::macro_list}));
    // Eight tabs have left the focus on Add. One step back reaches the list, and the second goes
    // round to the last control.
    Press(KeyKind::back_tab);
    Press(KeyKind::back_tab);
    EXPECT_EQ(FocusId(), dialog_cancel);
}

// Two steps left put the cursor before "ry", and the "o" makes "inventory". The final "y" is
// removed and typed again at the end, then Home and Delete drop the "i". The cursor is still at
// the start, so the accented letter goes in front, and GetText returns it as two bytes of UTF-8.
TEST_F(MacroBox, AnEditFieldTakesTypingAndEditingKeys) {
    box.SetFocus(resources::macro_name);
    Type("inventry");
    Press(KeyKind::left);
    Press(KeyKind::left);
    Type("o");
    Press(KeyKind::end);
    Press(KeyKind::backspace);
    Type("y");
    Press(KeyKind::home);
    Press(KeyKind::delete_key);
    EXPECT_EQ(box.GetText(resources::macro_name), "nventory");
    box.HandleKey({KeyKind::character, U'\u00E9'});
    EXPECT_EQ(box.GetText(resources::macro_name), "\xC3\xA9nventory");
}

// The text has 41 characters and the field 15 cells. The cursor stands after the last character
// and needs a cell of its own, so 14 characters stay in view and the first 27 are scrolled off.
TEST_F(MacroBox, ALongTextScrollsSoThatTheCursorStaysInTheField) {
    box.SetFocus(resources::macro_name);
    Type("a long name for a macro that does not fit");
    int row, column;
    ASSERT_TRUE(box.EditCursor(row, column));
    EXPECT_EQ(row, 6);
    EXPECT_EQ(column, 10 + 15 - 1);  // the field's last cell
    Press(KeyKind::home);
    ASSERT_TRUE(box.EditCursor(row, column));
    EXPECT_EQ(column, 10);
}

// Enter goes through OnButton as a press of OK would, while Escape ends the dialog without calling
// it. A handler that must act on every way out cannot rely on OnButton alone.
TEST_F(MacroBox, EnterInAFieldPressesTheDefaultButtonAndEscapeCancels) {
    box.SetFocus(resources::macro_name);
    Press(KeyKind::enter);
    EXPECT_TRUE(box.Ended());
    EXPECT_EQ(box.Result(), dialog_ok);
    EXPECT_EQ(handler.events.back(), "button 1");

    // The fixture's box has ended by now, so Escape is tried on a fresh one with its own log.
    Recorder other;
    DialogBox cancelled{"Macros", dialog_interior(resources::macro_dialog), template_items(resources::macro_dialog), other};
    cancelled.Start();
    cancelled.HandleKey({KeyKind::escape});
    EXPECT_TRUE(cancelled.Ended());
    EXPECT_EQ(cancelled.Result(), dialog_cancel);
    EXPECT_EQ(other.events, std::vector<std::string>{"init"});  // no button was pressed
}

// Nothing is selected at first, so the first Down goes to item 0 rather than 1. Keys that leave
// the selection where it was add no event: six presses give four.
TEST_F(MacroBox, TheListMovesItsSelectionAndTellsOfEachChange) {
    Press(KeyKind::down);
    Press(KeyKind::down);
    Press(KeyKind::end);
    Press(KeyKind::down);  // at the end already: no change
    Press(KeyKind::home);
    Press(KeyKind::up);    // at the top already
    EXPECT_EQ(handler.events, (std::vector<std::string>{"init", "selection 1003 0", "selection 1003 1",
                                                         "selection 1003 2", "selection 1003 0"}));
    EXPECT_EQ(box.GetText(resources::macro_list), "one");
    // New items clear the selection, since an old index could point past the end. An index out of
    // range, such as 5 in a list of one, selects nothing.
    box.SetListItems(resources::macro_list, {"x"});
    EXPECT_EQ(box.GetListSelection(resources::macro_list), -1);
    box.SetListSelection(resources::macro_list, 5);
    EXPECT_EQ(box.GetListSelection(resources::macro_list), -1);
}

// Clicks use the same cells as the placement table. The list covers rows 1 to 5 but has three
// items, so row 4 is inside it with nothing to select, and the selection must survive the click.
TEST_F(MacroBox, ClicksFocusSelectAndPress) {
    box.HandleClick(2, 5);  // the list's second row
    EXPECT_EQ(box.GetListSelection(resources::macro_list), 1);
    box.HandleClick(4, 5);  // below the last item
    EXPECT_EQ(box.GetListSelection(resources::macro_list), 1);
    box.HandleClick(6, 12);
    EXPECT_EQ(FocusId(), resources::macro_name);
    box.HandleClick(1, 20);  // Add
    EXPECT_EQ(handler.events.back(), "button 1013");
    EXPECT_FALSE(box.Ended());
    box.HandleClick(3, 20);  // nothing there
    EXPECT_EQ(handler.events.back(), "button 1013");
    box.HandleClick(9, 20);  // Cancel
    EXPECT_TRUE(box.Ended());
    EXPECT_EQ(box.Result(), dialog_cancel);
}

// The size given is the interior; the border adds 2 each way. 13 by 32 on 25 by 80 leaves (25 -
// 13) / 2 = 6 and (80 - 32) / 2 = 24. A box larger than the screen starts at 0, not at a negative
// place.
TEST(BoxOrigin, CentresTheBoxOrPutsItAtTheEdge) {
    int top, left;
    box_origin({11, 30}, 25, 80, top, left);
    EXPECT_EQ(top, 6);
    EXPECT_EQ(left, 24);
    box_origin({30, 100}, 25, 80, top, left);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
}

TEST(BoxOrigin, MovesABoxLargerThanTheScreenOnlyAsFarAsItsFocusNeeds) {
    int top, left;
    // With its border the box has 14 rows for a screen of 12. The button is on row 11 of the box,
    // and the row below it, 12, is to be seen too, so the box moves up by one.
    box_origin({12, 38}, 12, 40, top, left, {10, 16, 1, 6});  // the About box's OK button at 40 x 12
    EXPECT_EQ(top, -1);
    EXPECT_EQ(left, 0);
    box_origin({12, 38}, 12, 40, top, left, {1, 2, 1, 6});
    EXPECT_EQ(top, 0);
    // Here the row and column after the focus are the border itself, so the box of 32 by 102 ends
    // exactly at the screen's edge.
    box_origin({30, 100}, 10, 40, top, left, {29, 94, 1, 6});  // never past the far border
    EXPECT_EQ(top, 10 - 32);
    EXPECT_EQ(left, 40 - 102);
}

TEST(MessageBoxes, TextTallerThanTheScreenScrollsAboveTheOkButton) {
    std::string text;
    for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\n";
    // Drops the last newline, which would otherwise add an empty line to the 20.
    text.pop_back();
    CellSize inside;
    std::vector<DialogItem> items = message_items(text, "Help", 12, 40, inside);
    ASSERT_EQ(items[0].rect.rows, 8);
    EXPECT_EQ(items[1].rect.top, 9);
    platform::DialogHandler handler;
    DialogBox box("Help", inside, items, handler);
    // This reference is read again after Relayout, so the box has to update its fields in place
    // and not replace them.
    const DialogBox::Field& label = box.Fields()[0];
    std::vector<int> firsts;
    // A page is 7 lines, one less than the 8 shown, so that one line stays in view: 1 goes to 8.
    // The next page would be 15 but stops at 20 - 8 = 12, and going up, 4 less 7 stops at 0.
    for (KeyKind key : {KeyKind::down, KeyKind::page_down, KeyKind::page_down, KeyKind::down, KeyKind::up,
                        KeyKind::page_up, KeyKind::page_up}) {
        box.HandleKey({key});
        firsts.push_back(label.first);
    }
    EXPECT_EQ(firsts, (std::vector<int>{1, 8, 12, 12, 11, 4, 0}));

    // Scrolls down first, so that the 0 below can only come from the new layout, in which there is
    // nothing left to scroll.
    box.HandleKey({KeyKind::page_down});
    items = message_items(text, "Help", 30, 40, inside);  // all of it fits now
    box.Relayout(inside, items);
    EXPECT_EQ(label.first, 0);
    box.HandleKey({KeyKind::enter});
    EXPECT_TRUE(box.Ended());
    EXPECT_EQ(box.Result(), dialog_ok);
}

// The box keeps its identity while its size, wrapped text and rectangles are taken from the new
// items. These must match its fields, so an empty list is ignored as a whole, the interior size
// included.
TEST(MessageBoxes, AreLaidOutAgainWithTheirText) {
    CellSize inside;
    std::string text = "Setting this option may result in irregular spacing";
    platform::DialogHandler handler;
    std::vector<DialogItem> wide = message_items(text, "Tellmoor", 25, 80, inside);
    DialogBox box("Tellmoor", inside, wide, handler);
    CellSize narrow;
    std::vector<DialogItem> items = message_items(text, "Tellmoor", 12, 24, narrow);
    box.Relayout(narrow, items);
    EXPECT_EQ(box.Interior(), narrow);
    EXPECT_EQ(box.Fields()[0].text, items[0].text);
    EXPECT_EQ(box.Fields()[1].item.rect, items[1].rect);
    box.Relayout(inside, {});  // not the box's items: nothing changes
    EXPECT_EQ(box.Interior(), narrow);
}
