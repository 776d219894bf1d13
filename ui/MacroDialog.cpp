// MacroDialog.cpp: the Macros dialog. Add with the name of a macro that exists gives it the
// new action (so a macro is edited by selecting it, changing its action and pressing Add);
// a new name is refused when ten macros exist, and an empty name always.
#include "ui/MacroDialog.h"

#include <algorithm>
#include <cctype>

#include "host/user_options.h"
#include "resources/resources.h"
#include "ui/Settings.h"

using platform::backend;
using namespace resources;

namespace {

// The list box sorts as its platform does: letters without regard to case.
bool sorts_before(const std::string& a, const std::string& b) {
    auto letter_before = [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), letter_before);
}

}  // namespace

CMacroDialog::CMacroDialog() {
    for (int i = 0; i < std::clamp(user_options.macro_count, 0, max_macros); ++i)
        m_macros.push_back({user_options.macro_names[i], user_options.macro_actions[i]});
}

void CMacroDialog::OnInitDialog(platform::Dialog& dialog) { FillList(dialog, -1); }

void CMacroDialog::FillList(platform::Dialog& dialog, int selected_macro) {
    m_rows.resize(m_macros.size());
    for (size_t i = 0; i < m_rows.size(); ++i) m_rows[i] = int(i);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
        return sorts_before(m_macros[a].name, m_macros[b].name);
    });
    std::vector<std::string> names;
    for (int macro : m_rows) names.push_back(m_macros[macro].name);
    dialog.SetListItems(macro_list, names);
    auto row = std::find(m_rows.begin(), m_rows.end(), selected_macro);
    dialog.SetListSelection(macro_list, row == m_rows.end() ? -1 : int(row - m_rows.begin()));
}

int CMacroDialog::SelectedMacro(platform::Dialog& dialog) const {
    int row = dialog.GetListSelection(macro_list);
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[row] : -1;
}

void CMacroDialog::OnSelectionChange(platform::Dialog& dialog, int list) {
    int macro = list == macro_list ? SelectedMacro(dialog) : -1;
    if (macro < 0) return;
    dialog.SetText(macro_name, m_macros[macro].name);
    dialog.SetText(macro_action, m_macros[macro].action);
}

void CMacroDialog::OnButton(platform::Dialog& dialog, int control) {
    if (control == macro_add) OnAdd(dialog);
    else if (control == macro_delete) OnDelete(dialog);
    else DialogHandler::OnButton(dialog, control);
}

// Names and actions are kept as the settings file keeps them: one line, no blanks around.
void CMacroDialog::OnAdd(platform::Dialog& dialog) {
    std::string name = platform::ProfileStore::KeptValue(dialog.GetText(macro_name));
    std::string action = platform::ProfileStore::KeptValue(dialog.GetText(macro_action));
    if (name.empty()) {
        backend().MessageBox("A macro needs a name", "Macros");
        return;
    }
    auto same = std::find_if(m_macros.begin(), m_macros.end(),
                             [&](const Macro& macro) { return macro.name == name; });
    if (same != m_macros.end()) {
        same->action = action;
    } else if (m_macros.size() >= size_t(max_macros)) {
        backend().MessageBox("There can be no more than ten macros", "Macros");
        return;
    } else {
        same = m_macros.insert(m_macros.end(), {name, action});
    }
    FillList(dialog, int(same - m_macros.begin()));
}

void CMacroDialog::OnDelete(platform::Dialog& dialog) {
    int macro = SelectedMacro(dialog);
    if (macro < 0) return;
    m_macros.erase(m_macros.begin() + macro);
    FillList(dialog, -1);
    dialog.SetText(macro_name, "");
    dialog.SetText(macro_action, "");
}

void CMacroDialog::Keep(platform::ProfileStore* store) const {
    UserOptions& options = user_options;
    options.macro_count = int(m_macros.size());
    for (int i = 0; i < max_macros; ++i) {
        bool used = size_t(i) < m_macros.size();
        options.macro_names[i] = used ? m_macros[i].name : "";
        options.macro_actions[i] = used ? m_macros[i].action : "";
    }
    if (!store) return;
    save_macro_settings(*store);
    if (!store->Damaged() && !store->Save())
        backend().MessageBox("The macros could not be saved in " + store->Path(), "Tellmoor");
}
