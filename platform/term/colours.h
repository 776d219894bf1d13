// colours.h: the view's 24-bit colours as colour numbers of the terminal: direct colour, the
// xterm 256-colour palette, the 8 basic colours or none at all.
#pragma once

#include "platform/platform.h"

namespace platform::term {

enum class ColourDepth { monochrome, basic, palette256, direct };

// What a terminal of so many colours (curses' COLORS) can show.
ColourDepth colour_depth(bool has_colours, int colours);

// The nearest entry of the xterm palette's colour cube (16-231) and grey ramp (232-255).
int nearest_palette256(Colour colour);
// The nearest of black, red, green, yellow, blue, magenta, cyan and white (0-7); a grey is
// black up to the middle and white from there.
int nearest_basic(Colour colour);
// The colour number of a direct-colour terminal, which takes 0-7 as the basic colours.
int direct_colour(Colour colour);

// A text's colours on the terminal. Numbers are -1 for the terminal's own colours, and on a
// monochrome terminal, which shows text lighter than its background in reverse video.
struct TerminalColours {
    int foreground = -1;
    int background = -1;
    bool reverse = false;
    bool hidden = false;  // the text in the colour of its background, both the terminal's own
    bool operator==(const TerminalColours&) const = default;
};

// Two different colours that the terminal would show alike are told apart: the lighter one
// becomes white and the darker one black. The display's own colours (colour_default_...) are
// the terminal's default colours; one in the other's place (its background as the text's
// colour) is shown in reverse video.
TerminalColours terminal_colours(Colour text, Colour back, ColourDepth depth);

}  // namespace platform::term
