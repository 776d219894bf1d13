// MacroDialog.h: the Macros dialog (dialog 140). It edits a copy of the macros: the list
// shows their names sorted, a selected entry shows its name and action in the fields, Add
// stores the fields as a macro, Delete removes the selected one; the caller keeps the copy
// when the dialog ends with OK.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/profile_store.h"

class CMacroDialog final : public platform::DialogHandler {
public:
    CMacroDialog();

    void OnInitDialog(platform::Dialog& dialog) override;
    void OnButton(platform::Dialog& dialog, int control) override;
    void OnSelectionChange(platform::Dialog& dialog, int list) override;

    // The edited macros become the program's, and their keys are written to the store at once
    // (when there is one, and its file is not damaged: that waits for the program's exit).
    void Keep(platform::ProfileStore* store) const;

private:
    struct Macro {
        std::string name;
        std::string action;
    };
    void FillList(platform::Dialog& dialog, int selected_macro);
    int SelectedMacro(platform::Dialog& dialog) const;
    void OnAdd(platform::Dialog& dialog);
    void OnDelete(platform::Dialog& dialog);

    std::vector<Macro> m_macros;  // in the Macro popup's order
    std::vector<int> m_rows;      // the macro shown in each row of the sorted list
};
