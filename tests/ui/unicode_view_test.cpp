// unicode_view_test.cpp: characters beyond ASCII on the view: what the cells show for the
// story's codes, for characters without a code and in font 3, on a display that shows them
// and on one of ASCII only; typed characters reach the story as its codes.
#include <string>

#include "core/text.h"
#include "host/host.h"
#include "host/host_common.h"
#include "tests/ui/view_fixture.h"

namespace {

bool shows_everything(char32_t) { return true; }

std::string escape_of(char16_t c) {
    char text[unicode_escape_length + 1] = {};
    put_unicode_escape(text, c);
    return text;
}

}  // namespace

class UnicodeViewTest : public ViewTest {
protected:
    std::u16string Cells(int row) {
        std::u16string cells(view().RowCells(row), size_t(view().GetColumns()));
        return cells.substr(0, cells.find_last_not_of(u' ') + 1);
    }
    // The text through the string path on the first row and character by character on the
    // second; both must show the same cells.
    void ShowBothWays(const std::string& text) {
        host_display_string(text.c_str());
        host_set_cursor(2, 1);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == unicode_code) {
                char16_t c;
                ASSERT_TRUE(read_unicode_escape(reinterpret_cast<const unsigned char*>(text.c_str()) + i, c));
                host_display_char(unicode_char_base + c);
                i += unicode_escape_length - 1;
            } else {
                host_display_char(zbyte(text[i]));
            }
        }
        host_flush_display();
        EXPECT_EQ(Cells(0), Cells(1));
    }
};

TEST_F(UnicodeViewTest, AFullDisplayShowsTheStorysCharacters) {
    build_display_map(shows_everything);
    ShowBothWays("\x9b\xdb" + escape_of(u'Ж') + "\xe0" + escape_of(u'\x07'));
    EXPECT_EQ(Cells(0), u"ä£Ж??");  // 224 stands for no character; a control is not shown
    EXPECT_EQ(host_string_width("\x9b\xdb"), 2);
}

TEST_F(UnicodeViewTest, AnAsciiDisplayShowsSubstitutesOrQuestionMarks) {
    ShowBothWays("\x9b\xdb" + escape_of(u'Ж') + "\xe0");
    EXPECT_EQ(Cells(0), u"aeL??");
    EXPECT_EQ(host_string_width("\x9b\xdb"), 3);
}

TEST_F(UnicodeViewTest, FontThreeShowsItsPicturesUntilTheFontChanges) {
    build_display_map(shows_everything);
    int height = 0, width = 0;
    EXPECT_TRUE(host_query_font(3, &height, &width));
    host_display_string("a\x02\x03/&0\x02\x01" "a");
    host_display_string("\x02\x03");
    host_display_string("!\"");  // the font lasts from one string to the next
    host_set_font(1);
    host_display_string("!");
    host_flush_display();
    EXPECT_EQ(Cells(0), u"a┌─┐a←→!");
}

TEST_F(UnicodeViewTest, FontThreeIsNotThereOnAnAsciiDisplay) {
    int height = 0, width = 0;
    EXPECT_FALSE(host_query_font(3, &height, &width));
    EXPECT_FALSE(host_query_font(2, &height, &width));
    EXPECT_TRUE(host_query_font(4, &height, &width));
}

TEST_F(UnicodeViewTest, TypedCharactersReachTheStoryAsItsCodes) {
    StartLine(10);
    int beeps = backend.beeps;
    for (int c : {0xE4, 0x20AC, int('b'), 13}) view().OnMessage(platform::WM_CHAR, c, 0);
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_EQ(std::string(line), "\x9b" "b");  // € has no code: refused with a beep
    EXPECT_EQ(backend.beeps, beeps + 1);
}
