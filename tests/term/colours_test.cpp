// colours_test.cpp: the view's colours on terminals of every depth.
#include <gtest/gtest.h>

#include "platform/term/colours.h"

using platform::Colour;
using platform::Rgb;
using namespace platform::term;

namespace {

// The view's palette: black, dark grey, light grey, white.
const Colour palette[4] = {Rgb(0, 0, 0), Rgb(127, 127, 127), Rgb(175, 175, 175), Rgb(255, 255, 255)};

}  // namespace

// A count is rounded down to the deepest depth it fully reaches: 88 is short of 256 and so stays
// basic, and one less than 1 << 24 still counts as palette256. A false first argument gives
// monochrome whatever the count, even 256.
TEST(ColourDepth, FollowsTheNumberOfColours) {
    EXPECT_EQ(colour_depth(false, 256), ColourDepth::monochrome);
    EXPECT_EQ(colour_depth(true, 2), ColourDepth::monochrome);
    EXPECT_EQ(colour_depth(true, 8), ColourDepth::basic);
    EXPECT_EQ(colour_depth(true, 16), ColourDepth::basic);
    EXPECT_EQ(colour_depth(true, 88), ColourDepth::basic);
    EXPECT_EQ(colour_depth(true, 256), ColourDepth::palette256);
    EXPECT_EQ(colour_depth(true, (1 << 24) - 1), ColourDepth::palette256);
    EXPECT_EQ(colour_depth(true, 1 << 24), ColourDepth::direct);
}

// One colour with both of its expected numbers. In the table, palette256 runs from 16 upwards and
// basic from 0 to 7.
struct NearestCase {
    Colour colour;
    int palette256;
    int basic;
};

class NearestColour : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestColour, InThePaletteAndAmongTheBasicColours) {
    EXPECT_EQ(nearest_palette256(GetParam().colour), GetParam().palette256);
    EXPECT_EQ(nearest_basic(GetParam().colour), GetParam().basic);
}

// In the 256-colour palette the cube uses the levels 0, 95, 135, 175, 215 and 255 and is numbered
// 16 + 36r + 6g + b, so (95, 135, 175) is 16 + 36 + 12 + 3 = 67. The grey ramp is 232 + i for 8 +
// 10i: 238 is its end, 255, while 250 lies nearer to the cube's white, 231. The basic numbers add
// 1 for red, 2 for green and 4 for blue, and 127 against 128 pins where a channel starts to count.
INSTANTIATE_TEST_SUITE_P(Table, NearestColour,
                         ::testing::Values(NearestCase{Rgb(0, 0, 0), 16, 0},
                                           NearestCase{Rgb(127, 127, 127), 244, 0},  // the ramp's 128
                                           NearestCase{Rgb(175, 175, 175), 145, 7},  // exact in the cube
                                           NearestCase{Rgb(255, 255, 255), 231, 7},
                                           NearestCase{Rgb(255, 0, 0), 196, 1},
                                           NearestCase{Rgb(0, 0, 255), 21, 4},
                                           NearestCase{Rgb(0, 255, 255), 51, 6},
                                           NearestCase{Rgb(95, 135, 175), 67, 6},
                                           NearestCase{Rgb(128, 128, 128), 244, 7},
                                           NearestCase{Rgb(8, 8, 8), 232, 0},
                                           NearestCase{Rgb(238, 238, 238), 255, 7},
                                           NearestCase{Rgb(250, 250, 250), 231, 7}));

// The channels are packed as red, green, blue from the high byte down. Results from 0 to 7 would
// be read as basic colour numbers, so black and (0, 0, 7) both move up to 8, the closest value
// outside that range.
TEST(DirectColour, IsTheColourItselfButNeverABasicColourNumber) {
    EXPECT_EQ(direct_colour(Rgb(0x12, 0x34, 0x56)), 0x123456);
    EXPECT_EQ(direct_colour(Rgb(255, 255, 255)), 0xFFFFFF);
    EXPECT_EQ(direct_colour(Rgb(0, 0, 0)), 8);
    EXPECT_EQ(direct_colour(Rgb(0, 0, 7)), 8);
}

// Monochrome is left out because it answers -1 for both colours. At basic depth the nearest
// numbers alone would not do: black and 127 are both 0, and 175 and 255 are both 7, yet such pairs
// must come out different. A colour on itself is exempt from that, but must still not ask for
// reverse.
TEST(TerminalColours, EveryPairOfThePaletteStaysReadableAtEveryDepth) {
    for (ColourDepth depth : {ColourDepth::basic, ColourDepth::palette256, ColourDepth::direct}) {
        for (Colour text : palette) {
            for (Colour back : palette) {
                TerminalColours colours = terminal_colours(text, back, depth);
                EXPECT_FALSE(colours.reverse);
                if (text == back) continue;
                EXPECT_NE(colours.foreground, colours.background) << "depth " << int(depth) << ", " << text << " on " << back;
            }
        }
    }
}

// Here the nearest basic numbers already differ, 0 for black and 127 and 7 for 175 and 255, so the
// pair keeps its order of dark and light. The last case shows the same black on white as palette
// numbers.
TEST(TerminalColours, GreysThatABasicTerminalShowsAlikeBecomeBlackAndWhite) {
    EXPECT_EQ(terminal_colours(palette[1], palette[3], ColourDepth::basic), (TerminalColours{0, 7, false}));
    EXPECT_EQ(terminal_colours(palette[2], palette[1], ColourDepth::basic), (TerminalColours{7, 0, false}));
    EXPECT_EQ(terminal_colours(palette[0], palette[3], ColourDepth::basic), (TerminalColours{0, 7, false}));
    EXPECT_EQ(terminal_colours(palette[0], palette[3], ColourDepth::palette256), (TerminalColours{16, 231, false}));
}

// With no colours to choose, both numbers stay -1 and reverse carries the whole difference. It is
// set when the text is strictly lighter than its background: 175 on 127 is reversed, 127 on 175 is
// not, and neither is white on white.
TEST(TerminalColours, MonochromeShowsLighterTextInReverse) {
    EXPECT_EQ(terminal_colours(palette[0], palette[3], ColourDepth::monochrome), (TerminalColours{-1, -1, false}));
    EXPECT_EQ(terminal_colours(palette[3], palette[0], ColourDepth::monochrome), (TerminalColours{-1, -1, true}));
    EXPECT_FALSE(terminal_colours(palette[1], palette[2], ColourDepth::monochrome).reverse);
    EXPECT_TRUE(terminal_colours(palette[2], palette[1], ColourDepth::monochrome).reverse);
    EXPECT_FALSE(terminal_colours(palette[3], palette[3], ColourDepth::monochrome).reverse);
}

struct DisplayColourCase {
    Colour text, back;
    TerminalColours colours;  // on a 256-colour terminal
};

class DisplayColours : public ::testing::TestWithParam<DisplayColourCase> {};

// The terminal's own colours are -1 in their own place; in each other's, reverse video.
TEST_P(DisplayColours, AreTheTerminalsOwn) {
    // The whole struct is compared, so the fourth member, which most rows leave at its default, is
    // checked as well.
    EXPECT_EQ(terminal_colours(GetParam().text, GetParam().back, ColourDepth::palette256), GetParam().colours);
}

// These stand for whatever the terminal itself uses, not for fixed RGB values, so no palette
// number can be expected for them.
constexpr Colour own_text = platform::colour_default_foreground, own_back = platform::colour_default_background;

// With reverse set, the two numbers trade places on the screen. Text in the terminal's background
// colour on red is therefore {196, -1, true}: red goes in the foreground and is shown behind the
// text. Where both colours are the same terminal colour, swapping cannot help, and the fourth
// member is set instead of reverse.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayColours,
    ::testing::Values(DisplayColourCase{own_text, own_back, {-1, -1, false}},
                      DisplayColourCase{own_back, own_text, {-1, -1, true}},
                      DisplayColourCase{Rgb(255, 0, 0), own_back, {196, -1, false}},
                      DisplayColourCase{own_text, Rgb(0, 0, 255), {-1, 21, false}},
                      DisplayColourCase{own_back, Rgb(255, 0, 0), {196, -1, true}},
                      DisplayColourCase{Rgb(0, 0, 255), own_text, {-1, 21, true}},
                      DisplayColourCase{own_text, own_text, {-1, -1, false, true}},
                      DisplayColourCase{own_back, own_back, {-1, -1, false, true}}));

// The table above covers palette256; this takes the other three depths, where the terminal's own
// colours must not turn into numbers either.
TEST(DisplayColours, AreTheTerminalsOwnAtEveryDepth) {
    for (ColourDepth depth : {ColourDepth::monochrome, ColourDepth::basic, ColourDepth::direct}) {
        EXPECT_EQ(terminal_colours(own_text, own_back, depth), (TerminalColours{-1, -1, false}));
        EXPECT_EQ(terminal_colours(own_back, own_text, depth), (TerminalColours{-1, -1, true}));
    }
    // In a mixed pair only the real colour follows the depth: red is 1 or 0xFF0000, while the
    // background remains -1.
    EXPECT_EQ(terminal_colours(Rgb(255, 0, 0), own_back, ColourDepth::basic), (TerminalColours{1, -1, false}));
    EXPECT_EQ(terminal_colours(Rgb(255, 0, 0), own_back, ColourDepth::direct), (TerminalColours{0xFF0000, -1, false}));
}
