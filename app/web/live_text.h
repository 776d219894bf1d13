// live_text.h: the text of each turn, for the page's live region: what the story showed in the
// lower window since the player's last input, up to the next wait for input, as plain lines.
// Rows that scroll off or are erased before then are kept as they leave.
#pragma once

#include <string>

#include "ui/VorlixCEView.h"

class LiveText final : public GridListener {
public:
    explicit LiveText(CVorlixCEView& view) : m_view(view) {}

    // At a wait for input: the text since the last one, which is then taken; empty when the
    // story showed nothing new.
    std::string TakeTurn();

    void BeforeScroll(int top, int left, int bottom, int right, int count) override;
    void BeforeErase(int top, int left, int bottom, int right) override;
    void BeforeWrite() override {}
    void AfterWrite() override {}
    void InputEnded() override;

private:
    int LowerTop() const;
    void Keep(int row, int from_column, int to_column);

    CVorlixCEView& m_view;
    // Text before (m_row, m_column) is told; m_row may lie below the grid.
    int m_row = 0, m_column = 0;
    std::string m_kept;
};
