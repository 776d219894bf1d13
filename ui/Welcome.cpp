// Welcome.cpp: what the view shows while no story runs: how to open one.
#include <string>

#include "resources/resources.h"
#include "ui/VorlixCEView.h"

// A line of text per cell row, one cell in from the top and the left, in the default colours.
void CVorlixCEView::PaintWelcome(platform::DeviceContext& dc) {
    platform::Size cell = dc.TextExtent(u"W", 1);
    ApplyColour(dc, default_colour);
    for (int i = 0; i < resources::welcome_line_count; ++i) {
        std::string line = resources::welcome_lines[i];
        std::u16string text(line.begin(), line.end());
        dc.TextOut(cell.width, cell.height * (i + 1), text.data(), int(text.size()));
    }
}
