// template_dialog.h: a dialog made from a template: its controls placed by dialog units as
// the handheld places them (a horizontal unit a quarter of the font's average character
// width, a vertical one an eighth of its height), shown modally on the user-interface thread
// while the handler answers its buttons and its list.
#pragma once

#include <QDialog>
#include <QRect>
#include <map>

#include "platform/platform.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform::window {

// A rectangle of dialog units in pixels, for a font's average character width and height.
QRect dialog_units_to_pixels(int x, int y, int width, int height, int base_width, int base_height);

class TemplateDialog final : public QDialog, public Dialog {
public:
    TemplateDialog(const DialogTemplate& dialog, DialogHandler& handler, QWidget* parent);

    // Shows the dialog modally; the result that the handler ended it with.
    int Run();

    std::string GetText(int control) override;
    void SetText(int control, const std::string& text) override;
    void SetListItems(int control, const std::vector<std::string>& items) override;
    int GetListSelection(int control) override;
    void SetListSelection(int control, int index) override;
    void End(int result) override;

protected:
    // Escape and the window's close button are the Cancel button, for the handler to answer.
    void reject() override;

private:
    void AddControl(const Control& control, int base_width, int base_height);
    void AddIcon(int base_width, int base_height);

    DialogHandler& m_handler;
    std::map<int, QLabel*> m_labels;
    std::map<int, QLineEdit*> m_edits;
    std::map<int, QListWidget*> m_lists;
    std::map<int, QPushButton*> m_buttons;
};

}  // namespace platform::window
