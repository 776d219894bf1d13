// template_dialog.cpp: the controls of a template dialog and the handler's calls.
#include "platform/window/template_dialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/window/pictures.h"
#include "platform/window/qt_text.h"

namespace platform::window {

namespace {

// The About box shows the program's icon at (7, 28).
constexpr int about_dialog_id = 100;
// The position is in dialog units and scales with the font; the size is in pixels and is used as
// it stands.
constexpr int icon_x = 7, icon_y = 28, icon_size = 32;

// The dialogs' font: an 8-point system font at 96 dots to the inch.
constexpr int dialog_font_pixels = 11;

}  // namespace

QRect dialog_units_to_pixels(int x, int y, int width, int height, int base_width, int base_height) {
    // Multiplying before dividing keeps the fraction until the end: 7 units at a base width of 6
    // give 42 / 4 = 10 pixels, where 7 / 4 * 6 would give 6.
    auto across = [&](int units) { return units * base_width / 4; };
    auto down = [&](int units) { return units * base_height / 8; };
    // Position and size are rounded down separately, so a right edge can fall short of its own
    // conversion: x 1 and width 1 at a base width of 6 end at 1 + 1 = 2, though 2 units make 3
    // pixels.
    return QRect(across(x), down(y), across(width), down(height));
}

TemplateDialog::TemplateDialog(const DialogTemplate& dialog, DialogHandler& handler, QWidget* parent)
    : QDialog(parent), m_handler(handler) {
    setWindowTitle(qt_text(dialog.caption));
    setObjectName(QStringLiteral("dialog%1").arg(dialog.id));
    QFont dialog_font = font();
    dialog_font.setPixelSize(dialog_font_pixels);
    // Set before the controls are made, so that they inherit the font that the metrics below are
    // taken from; with another font the texts would not fit their scaled rectangles.
    setFont(dialog_font);
    QFontMetrics metrics(dialog_font);
    int base_width = metrics.averageCharWidth(), base_height = metrics.height();
    QRect size = dialog_units_to_pixels(0, 0, dialog.width, dialog.height, base_width, base_height);
    setFixedSize(size.size());
    for (const Control& control : dialog.controls) AddControl(control, base_width, base_height);
    if (dialog.id == about_dialog_id) AddIcon(base_width, base_height);
}

void TemplateDialog::AddControl(const Control& control, int base_width, int base_height) {
    QRect place = dialog_units_to_pixels(control.x, control.y, control.width, control.height, base_width, base_height);
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::label: {
        auto* label = new QLabel(qt_text(control.text), this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label with id 0 is placed like the others but not recorded, so GetText and SetText
        // cannot reach it.
        if (control.id) m_labels[control.id] = label;
        widget = label;
        break;
    }
    case ControlKind::edit: {
        auto* edit = new QLineEdit(qt_text(control.text), this);
        m_edits[control.id] = edit;
        widget = edit;
        break;
    }
    case ControlKind::list: {
        auto* list = new QListWidget(this);
        // A selection that the user makes; the row that takes the focus is none.
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, id = control.id] { m_handler.OnSelectionChange(*this, id); });
        m_lists[control.id] = list;
        widget = list;
        break;
    }
    case ControlKind::button: {
        auto* button = new QPushButton(qt_text(control.text), this);
        // In a QDialog a push button is auto-default unless told otherwise, and would take over
        // Enter whenever it has the focus. With this off, only the template's default button
        // answers Enter from elsewhere in the dialog.
        button->setAutoDefault(false);
        button->setDefault(control.is_default);
        // The id is captured by value because control is a reference into the template, while the
        // connection lasts as long as the button.
        connect(button, &QPushButton::clicked, this, [this, id = control.id] { m_handler.OnButton(*this, id); });
        m_buttons[control.id] = button;
        widget = button;
        break;
    }
    }
    // Every case above must set widget, since it is used here without a test; a new control kind
    // needs a case of its own.
    widget->setObjectName(QStringLiteral("control%1").arg(control.id));
    widget->setGeometry(place);
}

void TemplateDialog::AddIcon(int base_width, int base_height) {
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(program_icon(icon_size, devicePixelRatioF()));
    // Only the corner is taken from this rectangle, hence the zero width and height.
    QRect place = dialog_units_to_pixels(icon_x, icon_y, 0, 0, base_width, base_height);
    icon->setGeometry(place.x(), place.y(), icon_size, icon_size);
}

int TemplateDialog::Run() {
    // The handler fills the controls before the dialog is visible, and may already call End here.
    m_handler.OnInitDialog(*this);
    // done() stores its result even for a dialog not yet shown, and the result starts at 0, so
    // another value means that End was called. exec() would reset it and show the dialog all the
    // same.
    if (result() != 0) return result();  // ended by its initialisation
    return exec();
}

std::string TemplateDialog::GetText(int control) {
    // The maps are asked in turn and the first that knows the id answers. A list, an unrecorded
    // label or an unknown id gives an empty string.
    if (auto edit = m_edits.find(control); edit != m_edits.end()) return edit->second->text().toStdString();
    if (auto label = m_labels.find(control); label != m_labels.end()) return label->second->text().toStdString();
    if (auto button = m_buttons.find(control); button != m_buttons.end()) return button->second->text().toStdString();
    return "";
}

void TemplateDialog::SetText(int control, const std::string& text) {
    if (auto edit = m_edits.find(control); edit != m_edits.end()) edit->second->setText(qt_text(text));
    if (auto label = m_labels.find(control); label != m_labels.end()) label->second->setText(qt_text(text));
    if (auto button = m_buttons.find(control); button != m_buttons.end()) button->second->setText(qt_text(text));
}

// Changes made by the handler tell it nothing, as on the handheld.
void TemplateDialog::SetListItems(int control, const std::vector<std::string>& items) {
    auto list = m_lists.find(control);
    if (list == m_lists.end()) return;
    // The block holds until the function returns, so it covers the clearing, the filling and the
    // row change. The list's model is a separate object and still signals, so the display follows.
    QSignalBlocker quiet(list->second);
    list->second->clear();
    for (const std::string& item : items) list->second->addItem(qt_text(item));
    list->second->setCurrentRow(-1);
}

int TemplateDialog::GetListSelection(int control) {
    auto list = m_lists.find(control);
    if (list == m_lists.end()) return -1;
    // The selection is asked for, not the current row, because a row can become current by taking
    // the focus without being selected.
    QList<QListWidgetItem*> selected = list->second->selectedItems();
    return selected.isEmpty() ? -1 : list->second->row(selected.front());
}

void TemplateDialog::SetListSelection(int control, int index) {
    auto list = m_lists.find(control);
    if (list == m_lists.end()) return;
    QSignalBlocker quiet(list->second);
    // Clearing first means that an index out of range, such as -1, leaves no row selected.
    list->second->clearSelection();
    if (index >= 0 && index < list->second->count()) list->second->setCurrentRow(index);
}

// done() hides the dialog and makes exec() return the result. It does not pass through reject(),
// so a handler may call End while answering the Cancel button.
void TemplateDialog::End(int result) { done(result); }

// The base class is not called, so the dialog stays open until the handler calls End.
void TemplateDialog::reject() { m_handler.OnButton(*this, dialog_cancel); }

}  // namespace platform::window
