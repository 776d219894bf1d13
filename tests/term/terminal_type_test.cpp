// terminal_type_test.cpp: which terminals show the full screen, and why not the others.
#include <gtest/gtest.h>

#include "platform/term/terminal_type.h"

using platform::term::shows_full_screen;

// The calls share one reason string, and the text it holds after a refusal must match exactly, so
// each refusal has to replace what the one before left there.
TEST(TerminalType, AFullScreenNeedsAKnownTerminalThatMovesItsCursor) {
    std::string reason;
    EXPECT_TRUE(shows_full_screen("xterm-256color", reason));
    EXPECT_TRUE(shows_full_screen("vt100", reason));
    EXPECT_FALSE(shows_full_screen("dumb", reason));
    EXPECT_EQ(reason, "TERM=dumb cannot move the cursor");
    EXPECT_FALSE(shows_full_screen("no-such-terminal", reason));
    EXPECT_EQ(reason, "TERM=no-such-terminal is not known");
    EXPECT_FALSE(shows_full_screen("", reason));
    EXPECT_EQ(reason, "TERM is not set");
    // std::getenv returns null for an unset variable, so null must be refused too.
    EXPECT_FALSE(shows_full_screen(nullptr, reason));
}
