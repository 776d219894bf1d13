// colours.cpp: nearest colours by squared distance in RGB.
#include "platform/term/colours.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace platform::term {

namespace {

// Turns a pair of 24-bit colours into the numbers a terminal takes, at the depth worked out from
// its colour count. Pairs with one of the display's own colours are handled first, then monochrome
// by brightness; otherwise each colour is mapped alone, and two that come out equal are pulled
// apart. Nearness is the plain sum of squared channel differences.
struct Rgb3 {
    int r, g, b;
};

Rgb3 split(Colour colour) { return {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)}; }

int distance(Rgb3 a, Rgb3 b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// Brightness as the eye weighs the channels, in thousandths.
int luma(Colour colour) {
    Rgb3 c = split(colour);
    return 299 * c.r + 587 * c.g + 114 * c.b;
}

constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};

int nearest_cube_level(int value) {
    int best = 0;
    // The strict comparison leaves a tie at the lower level: 115 is 20 away from both 95 and 135
    // and stays at 95.
    for (int i = 1; i < 6; ++i)
        if (std::abs(cube_levels[i] - value) < std::abs(cube_levels[best] - value)) best = i;
    return best;
}

// xterm's own values of the eight basic colours.
constexpr Rgb3 basic_colours[8] = {{0, 0, 0},     {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                   {0, 0, 238},   {205, 0, 205}, {0, 205, 205}, {229, 229, 229}};
constexpr int basic_black = 0, basic_white = 7;

int terminal_colour(Colour colour, ColourDepth depth) {
    switch (depth) {
    case ColourDepth::direct: return direct_colour(colour);
    case ColourDepth::palette256: return nearest_palette256(colour);
    case ColourDepth::basic: return nearest_basic(colour);
    case ColourDepth::monochrome: break;
    }
    return -1;
}

int black(ColourDepth depth) {
    return depth == ColourDepth::basic ? basic_black : terminal_colour(Rgb(0, 0, 0), depth);
}

int white(ColourDepth depth) {
    return depth == ColourDepth::basic ? basic_white : terminal_colour(Rgb(255, 255, 255), depth);
}

bool is_display_colour(Colour colour) {
    return colour == colour_default_foreground || colour == colour_default_background;
}

// -1 for the display's own colour.
int display_or_terminal_colour(Colour colour, ColourDepth depth) {
    return is_display_colour(colour) ? -1 : terminal_colour(colour, depth);
}

TerminalColours with_display_colours(Colour text, Colour back, ColourDepth depth) {
    // At least one of the two is a display colour here, so equal ones are both the terminal's own
    // and have no numbers to tell them apart.
    if (text == back) return {-1, -1, false, true};
    // The two numbers are swapped because reverse video swaps them back: text in the default
    // background colour on red is sent as red on -1, reversed, and shows as a red ground.
    if (text == colour_default_background || back == colour_default_foreground)
        return {display_or_terminal_colour(back, depth), display_or_terminal_colour(text, depth), true};
    return {display_or_terminal_colour(text, depth), display_or_terminal_colour(back, depth), false};
}

}  // namespace

ColourDepth colour_depth(bool has_colours, int colours) {
    if (!has_colours || colours < 8) return ColourDepth::monochrome;
    if (colours >= 1 << 24) return ColourDepth::direct;
    if (colours >= 256) return ColourDepth::palette256;
    return ColourDepth::basic;
}

int nearest_palette256(Colour colour) {
    Rgb3 c = split(colour);
    int r = nearest_cube_level(c.r), g = nearest_cube_level(c.g), b = nearest_cube_level(c.b);
    // The three levels are digits in base 6: (255, 135, 0) has levels 5, 2 and 0, which gives 16 +
    // 180 + 12 + 0 = 208.
    int cube = 16 + 36 * r + 6 * g + b;
    int cube_distance = distance(c, {cube_levels[r], cube_levels[g], cube_levels[b]});
    // The ramp's greys are 8, 18, ... 238; the one nearest the mean of the channels is nearest.
    int grey = std::clamp((c.r + c.g + c.b - 9) / 30, 0, 23);
    // Taking 9 off the sum puts the change of grey halfway between two of them: a mean of 12 gives
    // 27 / 30 = 0 and the level 8, a mean of 13 gives 30 / 30 = 1 and 18.
    int level = 8 + 10 * grey;
    int grey_distance = distance(c, {level, level, level});
    return grey_distance < cube_distance ? 232 + grey : cube;
}

int nearest_basic(Colour colour) {
    Rgb3 c = split(colour);
    // A grey is black or white: by distance it would be yellow, cyan or magenta.
    if (c.r == c.g && c.g == c.b) return c.r < 128 ? basic_black : basic_white;
    int best = 0, best_distance = INT_MAX;
    for (int i = 0; i < 8; ++i) {
        int d = distance(c, basic_colours[i]);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

int direct_colour(Colour colour) {
    int value = int(colour & 0xFFFFFF);
    return value < 8 ? 8 : value;  // (0, 0, 8) stands in for the few blues that mean 0-7
}

TerminalColours terminal_colours(Colour text, Colour back, ColourDepth depth) {
    if (is_display_colour(text) || is_display_colour(back)) return with_display_colours(text, back, depth);
    if (depth == ColourDepth::monochrome) return {-1, -1, luma(text) > luma(back)};
    TerminalColours colours{terminal_colour(text, depth), terminal_colour(back, depth), false};
    // The text gives way first, and the background only when it already has the text's new colour.
    // In basic depth, (10, 10, 10) on black is 0 on 0 and becomes 7 on 0; black on (10, 10, 10)
    // leaves the text at 0, so the background becomes 7.
    if (colours.foreground == colours.background && text != back) {
        bool lighter = luma(text) > luma(back);
        colours.foreground = lighter ? white(depth) : black(depth);
        if (colours.foreground == colours.background) colours.background = lighter ? black(depth) : white(depth);
    }
    return colours;
}

}  // namespace platform::term
