// unicode_test.cpp: characters beyond ASCII at the terminal: which a cell shows in a UTF-8
// locale and in another, and typed characters beyond ASCII reaching the view.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/platform.h"
#include "platform/term/keys.h"
#include "platform/term/text.h"

using namespace platform::term;

namespace {

// Sets LC_CTYPE for one test and puts the one before back.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = std::setlocale(LC_CTYPE, nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    bool Use(const char* locale) { return std::setlocale(LC_CTYPE, locale) != nullptr; }

private:
    std::string m_previous;
};

}  // namespace

TEST_F(LocaleTest, AUtf8LocaleShowsCharactersOfOneCell) {
    if (!Use("C.UTF-8") && !Use("C.utf8")) GTEST_SKIP() << "no UTF-8 locale here";
    EXPECT_TRUE(shows_in_one_cell(U'a'));
    EXPECT_TRUE(shows_in_one_cell(U'ä'));
    EXPECT_TRUE(shows_in_one_cell(U'Ж'));
    EXPECT_TRUE(shows_in_one_cell(U'─'));
    EXPECT_FALSE(shows_in_one_cell(U'中'));      // two cells wide
    EXPECT_FALSE(shows_in_one_cell(U'\u0301'));  // combining: no cell of its own
    EXPECT_FALSE(shows_in_one_cell(U'\x9B'));    // a control
    EXPECT_FALSE(shows_in_one_cell(U'\x07'));
}

TEST_F(LocaleTest, AnotherLocaleShowsAsciiOnly) {
    ASSERT_TRUE(Use("C"));
    EXPECT_TRUE(shows_in_one_cell(U'~'));
    EXPECT_FALSE(shows_in_one_cell(U'ä'));
    EXPECT_FALSE(shows_in_one_cell(U'─'));
    EXPECT_FALSE(shows_in_one_cell(U'\x7F'));
}

TEST(TypedCharacters, BeyondAsciiReachTheViewAsCharacters) {
    EXPECT_EQ(view_key({KeyKind::character, U'é'}), (ViewKey{platform::WM_CHAR, 0xE9}));
    EXPECT_EQ(view_key({KeyKind::character, U'€'}), (ViewKey{platform::WM_CHAR, 0x20AC}));
    EXPECT_EQ(view_key({KeyKind::character, 0x7F}), std::nullopt);
}
