// menu_bar_test.cpp: the command bar's layout at every width, its popups' boxes, and the
// keyboard in the bar.
#include <gtest/gtest.h>

#include <map>

#include "platform/term/menu_bar.h"
#include "resources/resources.h"

using namespace platform::term;

namespace {

// The bar as it shows: the text of each slot at its column.
std::wstring shown(const std::vector<BarSlot>& slots, int width) {
    // Starts as blanks over the whole width, and the loop drops characters that would fall beyond
    // it. Blanks at the end are then removed, so expected strings need no padding.
    std::wstring row(size_t(width), L' ');
    for (const BarSlot& slot : slots)
        for (size_t i = 0; i < slot.text.size() && slot.column + int(i) < width; ++i) row[slot.column + i] = slot.text[i];
    while (!row.empty() && row.back() == L' ') row.pop_back();
    return row;
}

// The program's own menus serve as test data, so a changed label, item or button shifts the
// strings, columns and indices expected below.
const platform::CommandBar story_bar = resources::command_bar(resources::story_menu);
const platform::CommandBar idle_bar = resources::command_bar(resources::idle_menu);

}  // namespace

TEST(BarLayout, ShowsEverythingWhenThereIsRoom) {
    std::vector<BarSlot> slots = layout_command_bar(story_bar, L"Tellmoor", 80);
    EXPECT_EQ(shown(slots, 80),
              L" File  Macro  Options  [Look] [Take] [Drop] [Inventory] [Go To] [Open]  Tellmoor");
    EXPECT_EQ(slots.back().kind, BarSlot::title);
    // The title stands at the right edge. The popups and buttons take 70 columns, two stay blank,
    // and the 8 letters fill 72 to 79.
    EXPECT_EQ(slots.back().column + int(slots.back().text.size()), 80);
}

struct TitleCase {
    std::wstring title;
    int width;
    std::wstring shown;  // in the room after the story bar's buttons
};

// googletest finds this by the argument's type and names a failing case by its width, instead of
// dumping the struct's bytes.
void PrintTo(const TitleCase& c, std::ostream* out) { *out << "width " << c.width; }

class BarTitle : public ::testing::TestWithParam<TitleCase> {};

// A title that does not fit loses its subtitle, else it is cut after a word with an ellipsis.
TEST_P(BarTitle, IsShortenedByItsWordsWithAnEllipsis) {
    std::vector<BarSlot> slots = layout_command_bar(story_bar, GetParam().title, GetParam().width);
    std::wstring bar = shown(slots, GetParam().width);
    // The story bar's buttons end at column 70 and two blanks follow, so the title's room begins
    // at 72. Without a title the row is shorter than that, and substr would throw without the
    // limit.
    EXPECT_EQ(bar.substr(std::min<size_t>(bar.size(), 72)), GetParam().shown);
}

// The room is the width less 72. At 80 that is 8, which "Ballyhoo" just fills. The full Sherlock
// title has 37 letters: it fits the 38 at width 110 but not the 28 at width 100, where the 8
// letters left stand after 20 blanks. "Zork Zero" is 9 letters, one too many for 8, so it is cut
// after its first word. A room of 3 still shows two letters and the ellipsis, while a room of 2
// shows no title.
INSTANTIATE_TEST_SUITE_P(
    Titles, BarTitle,
    ::testing::Values(TitleCase{L"Ballyhoo", 80, L"Ballyhoo"},
                      TitleCase{L"Sherlock - Riddle of the Crown Jewels", 80, L"Sherlock"},
                      TitleCase{L"Sherlock - Riddle of the Crown Jewels", 110, L" Sherlock - Riddle of the Crown Jewels"},
                      TitleCase{L"Sherlock - Riddle of the Crown Jewels", 100, L"                    Sherlock"},
                      TitleCase{L"Zork Zero - Revenge of Megaboz", 80, L"   Zork\u2026"},
                      TitleCase{L"lantern.z5", 80, L"lantern\u2026"},
                      TitleCase{L"Ballyhoo", 75, L"Ba\u2026"},
                      TitleCase{L"Ballyhoo", 74, L""}));

struct ShorteningCase {
    int width;
    std::wstring bar;
};

// Separate from the one above because googletest looks for an overload for this very type.
void PrintTo(const ShorteningCase& c, std::ostream* out) { *out << "width " << c.width; }

class BarShortening : public ::testing::TestWithParam<ShorteningCase> {};

// The title goes first, then the longest labels become letters, then buttons go from the end.
TEST_P(BarShortening, ShortensTitleThenLabelsThenLeavesOutButtons) {
    std::vector<BarSlot> slots = layout_command_bar(story_bar, L"The Hitchhiker's Guide to the Galaxy", GetParam().width);
    EXPECT_EQ(shown(slots, GetParam().width), GetParam().bar);
}

// All full labels need 70 columns. "[I]" for "[Inventory]" saves 8, giving 62, and "[G]" saves 4
// more, giving 58. Of the labels with four letters the leftmost go first: three of them save 9,
// giving 49, so "[Open]" is still whole at 50. With letters alone the bar takes 46. Below that
// buttons leave from the end: at 37 four would need 38, so three stay. Last, the popups' names are
// cut to a common length: at 12, three letters each would take 14 columns, two take 11.
INSTANTIATE_TEST_SUITE_P(
    Widths, BarShortening,
    ::testing::Values(
        ShorteningCase{100, L" File  Macro  Options  [Look] [Take] [Drop] [Inventory] [Go To] [Open]    The Hitchhiker's Guide to\u2026"},
        ShorteningCase{90, L" File  Macro  Options  [Look] [Take] [Drop] [Inventory] [Go To] [Open]   The Hitchhiker's\u2026"},
        ShorteningCase{70, L" File  Macro  Options  [Look] [Take] [Drop] [Inventory] [Go To] [Open]"},
        ShorteningCase{64, L" File  Macro  Options  [Look] [Take] [Drop] [I] [Go To] [Open]"},
        ShorteningCase{60, L" File  Macro  Options  [Look] [Take] [Drop] [I] [G] [Open]"},
        ShorteningCase{50, L" File  Macro  Options  [L] [T] [D] [I] [G] [Open]"},
        ShorteningCase{46, L" File  Macro  Options  [L] [T] [D] [I] [G] [O]"},
        ShorteningCase{37, L" File  Macro  Options  [L] [T] [D]"},
        ShorteningCase{36, L" File  Macro  Options  [L] [T] [D]"},
        ShorteningCase{30, L" File  Macro  Options  [L] [T]"},
        ShorteningCase{20, L" File  Macro  Option"},
        ShorteningCase{12, L" Fi  Ma  Op"}));

TEST(BarLayout, NeverLeavesOutAPopup) {
    // Begins at 1, where the names cannot be shown: the slots must exist all the same.
    for (int width = 1; width <= 80; ++width) {
        std::vector<BarSlot> slots = layout_command_bar(idle_bar, L"Tellmoor", width);
        int popups = 0;
        // The comparison adds 1 for a popup and 0 for anything else.
        for (const BarSlot& slot : slots) popups += slot.kind == BarSlot::popup;
        EXPECT_EQ(popups, 3) << width;
    }
    EXPECT_EQ(shown(layout_command_bar(idle_bar, L"Tellmoor", 20), 20), L" File  Options  Help");
    // Four letters each would take 17 columns, so all three names are cut to three, which takes
    // 14.
    EXPECT_EQ(shown(layout_command_bar(idle_bar, L"Tellmoor", 16), 16), L" Fil  Opt  Hel");
}

TEST(BarLayout, SlotsDoNotOverlapAndFitTheWidth) {
    for (int width = 12; width <= 120; ++width) {
        std::vector<BarSlot> slots = layout_command_bar(story_bar, L"A title of some length", width);
        // One past the last column used so far. Starting at 0 also demands a blank before the
        // first slot.
        int end = 0;
        for (const BarSlot& slot : slots) {
            EXPECT_GT(slot.column, end) << width;  // at least a blank between
            end = slot.column + int(slot.text.size());
        }
        EXPECT_LE(end, width);
    }
}

TEST(BarLayout, AClickFindsThePopupWithItsBlanksAndTheButtonWithItsBrackets) {
    std::vector<BarSlot> slots = layout_command_bar(story_bar, L"Tellmoor", 80);
    // Column to slot. "File" is written in columns 1 to 4 but answers from 0 to 5, and "Macro"
    // follows directly from 6 to 12. "[Look]" answers from 23 to 28, its brackets included.
    std::map<int, std::pair<BarSlot::Kind, int>> expected = {
        {0, {BarSlot::popup, 0}}, {5, {BarSlot::popup, 0}}, {6, {BarSlot::popup, 1}}, {12, {BarSlot::popup, 1}},
        {13, {BarSlot::popup, 2}}, {21, {BarSlot::popup, 2}},
        {23, {BarSlot::button, 0}}, {28, {BarSlot::button, 0}}, {30, {BarSlot::button, 1}}};
    for (auto [column, slot] : expected) {
        const BarSlot* found = slot_at(slots, column);
        // Must stop the test on a null result, as the next lines read through the pointer.
        ASSERT_NE(found, nullptr) << column;
        EXPECT_EQ(found->kind, slot.first) << column;
        EXPECT_EQ(found->index, slot.second) << column;
    }
    // Gaps that belong to nothing: before the first button, between two buttons, and between the
    // last button and the title.
    for (int column : {22, 29, 70}) EXPECT_EQ(slot_at(slots, column), nullptr) << column;
}

TEST(PopupBox, StandsOnTheBarAndScrollsToTheSelectedItem) {
    const platform::Popup& file = story_bar.popups[0];  // 13 items, "Quit Story File" the longest
    // The arguments are the popup, its column in the bar, the selected item, and the screen's
    // columns and rows.
    PopupBox box = popup_box(file, 1, 0, 80, 25);
    EXPECT_EQ(box.left, 0);
    // The 15 letters of the longest item and 4 columns more. The borders are not counted in this.
    EXPECT_EQ(box.columns, 19);
    EXPECT_EQ(box.shown, 13);
    EXPECT_EQ(box.top + box.rows + 1, 23);  // the bottom border right above the bar
    EXPECT_EQ(box.first, 0);

    PopupBox small = popup_box(file, 1, 12, 80, 8);
    // Of 8 rows the bar takes one and the borders two, which leaves 5 items. With item 12
    // selected, 8 to 12 show, so first is 8.
    EXPECT_EQ(small.shown, 5);
    EXPECT_EQ(small.top, 0);
    EXPECT_EQ(small.first, 8);
    // Item 3 is among the first five already, so nothing is scrolled.
    EXPECT_EQ(popup_box(file, 1, 3, 80, 8).first, 0);

    PopupBox right = popup_box(file, 78, 0, 80, 25);  // kept inside the screen
    // The 2 are the left and right borders. The box ends at the screen's edge, moved left from the
    // column it was asked for.
    EXPECT_EQ(right.left + right.columns + 2, 80);
}

TEST(PopupBox, FindsTheItemUnderACell) {
    PopupBox box = popup_box(story_bar.popups[0], 1, 11, 80, 8);  // items 7 to 11 show
    EXPECT_EQ(popup_item_at(box, box.top + 1, 5), 7);
    EXPECT_EQ(popup_item_at(box, box.top + 5, 5), 11);
    // -1 is a cell on the border: inside the box but on no item.
    EXPECT_EQ(popup_item_at(box, box.top, 5), -1);
    EXPECT_EQ(popup_item_at(box, box.top + 1, box.left), -1);
    // -2 is a cell outside the box, here the first column past the right border, and in the next
    // line the first row below the bottom one.
    EXPECT_EQ(popup_item_at(box, box.top + 1, box.left + box.columns + 2), -2);
    EXPECT_EQ(popup_item_at(box, box.top + box.rows + 2, 5), -2);
}

class MenuKeys : public ::testing::Test {
protected:
    void SetUp() override { menu.Set(story_bar); }
    // The layout is made anew for each key and handed over, since the bar's keys move along its
    // slots. The result is a command, or 0 when the key chose none.
    int Press(KeyKind kind) { return menu.HandleKey({kind}, layout_command_bar(story_bar, L"", 80), checks); }

    MenuBar menu;
    // The commands whose check mark was asked for, in order, so that tests can count the
    // questions.
    std::vector<int> asked;
    // Ticks a single command, so a test can tell that the marks land on the right items.
    MenuBar::CheckQuery checks = [this](int command) {
        asked.push_back(command);
        return command == resources::command_show_compass;
    };
};

TEST_F(MenuKeys, F10ThenEnterOpensFileAndUpGoesRoundToItsLastItem) {
    menu.EnterBar();
    EXPECT_EQ(menu.CurrentMode(), MenuBar::Mode::bar);
    // Opening a popup is no command, hence 0.
    EXPECT_EQ(Press(KeyKind::enter), 0);
    ASSERT_EQ(menu.CurrentMode(), MenuBar::Mode::popup);
    EXPECT_EQ(menu.SelectedItem(), 0);
    Press(KeyKind::up);
    // The popup has 13 items, so going up from the first leads round to 12.
    EXPECT_EQ(menu.SelectedItem(), 12);
    EXPECT_TRUE(menu.Checks()[12]);
    EXPECT_FALSE(menu.Checks()[0]);
    // Choosing an item returns its command and closes the menu in the same step.
    EXPECT_EQ(Press(KeyKind::enter), resources::command_show_compass);
    EXPECT_FALSE(menu.Active());
}

TEST_F(MenuKeys, UpAndDownPassOverSeparators) {
    menu.Open(0, checks);
    Press(KeyKind::down);
    EXPECT_EQ(menu.SelectedItem(), 2);  // item 1 is a separator
    Press(KeyKind::down);
    EXPECT_EQ(menu.SelectedItem(), 4);
    // Three steps up from item 4: to 2 and 0, passing over the separators at 3 and 1, then round
    // to 12.
    Press(KeyKind::up);
    Press(KeyKind::up);
    Press(KeyKind::up);
    EXPECT_EQ(menu.SelectedItem(), 12);
    Press(KeyKind::down);
    EXPECT_EQ(menu.SelectedItem(), 0);
}

TEST_F(MenuKeys, TheCheckMarksAreAskedEachTimeAPopupOpens) {
    menu.Open(0, checks);
    size_t first = asked.size();
    // 8 of the 13 items; a separator has no command to ask about.
    EXPECT_EQ(first, 8u);  // the items that are not separators
    menu.Close();
    menu.Open(0, checks);
    // The second opening asks all of them again, so marks kept from the first would fail here.
    EXPECT_EQ(asked.size(), 2 * first);
}

TEST_F(MenuKeys, LeftAndRightGoFromPopupToPopupAndOnToTheButtons) {
    menu.Open(0, checks);
    Press(KeyKind::right);
    EXPECT_EQ(menu.CurrentMode(), MenuBar::Mode::popup);
    EXPECT_EQ(menu.SelectedIndex(), 1);
    Press(KeyKind::right);
    EXPECT_EQ(menu.SelectedIndex(), 2);
    Press(KeyKind::right);
    // The first button comes after the last popup. A button has nothing to open, so the menu falls
    // back to the bar.
    EXPECT_EQ(menu.CurrentMode(), MenuBar::Mode::bar);
    EXPECT_EQ(menu.SelectedKind(), BarSlot::button);
    EXPECT_EQ(menu.SelectedIndex(), 0);
    // From button 0 the four steps lead to popups 2, 1 and 0, then round to button 5.
    Press(KeyKind::left);
    Press(KeyKind::left);
    Press(KeyKind::left);
    Press(KeyKind::left);  // round to the last button
    EXPECT_EQ(menu.SelectedKind(), BarSlot::button);
    EXPECT_EQ(menu.SelectedIndex(), 5);
    // On a button, down presses it and returns its command, as there is no popup to open.
    EXPECT_EQ(Press(KeyKind::down), resources::command_open_object);
    EXPECT_FALSE(menu.Active());
}

TEST_F(MenuKeys, EscapeClosesAndOtherKeysAreTaken) {
    menu.Open(1, checks);
    // A key the menu has no use for returns 0 and leaves it open.
    EXPECT_EQ(menu.HandleKey({KeyKind::character, 'x'}, layout_command_bar(story_bar, L"", 80), checks), 0);
    EXPECT_TRUE(menu.Active());
    Press(KeyKind::escape);
    EXPECT_FALSE(menu.Active());
}

TEST_F(MenuKeys, ALetterOpensThePopupThatBeginsWithIt) {
    EXPECT_TRUE(menu.OpenByLetter('m', checks));
    EXPECT_EQ(menu.SelectedIndex(), 1);
    // Works while another popup is open, and a capital letter finds the same popup as a small one.
    EXPECT_TRUE(menu.OpenByLetter('F', checks));
    EXPECT_EQ(menu.SelectedIndex(), 0);
    EXPECT_TRUE(menu.OpenByLetter('o', checks));
    EXPECT_EQ(menu.SelectedIndex(), 2);
    menu.Set(idle_bar);
    EXPECT_TRUE(menu.OpenByLetter('o', checks));
    // Set replaced the bar, so the letter is looked up in the new one: Options stands second
    // there, not third.
    EXPECT_EQ(menu.SelectedIndex(), 1);
}
