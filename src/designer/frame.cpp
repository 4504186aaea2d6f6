#include "designer/frame.h"

namespace talven {

MainFrame::MainFrame() : WindowModel("MDIForm1", "  TALVEN") {
    backColor = 8;  // the application workspace grey

    mnu_file.items = {&mnu_open,   &mnu_opshape, &mnu_opfoil, &sp1,        &mnu_save, &mnu_savbez,
                      &mnu_savdxf, &sp2,         &cmd_cshape, &mnu_recent, &mnu_exit};
    mnu_ed.items = {&mnu_undo, &mnu_redo, &sp_undo, &mnu_edbez, &mnu_edt};
    for (MenuItem& m : mnu_recentFile) {
        mnu_recent.items.push_back(&m);
        m.onClick = [this, &m] {
            const int i = static_cast<int>(&m - mnu_recentFile.data());
            if (i < static_cast<int>(recentFiles_.size()) && onOpenRecent) {
                const std::string name = recentFiles_[i];  // the handler may change the list
                onOpenRecent(name);
            }
        };
    }
    showRecentFiles();
    // The usual keys of desktop programs; "q" in the designer still ends the program at once.
    mnu_open.shortcuts = {"Ctrl+O"};
    mnu_save.shortcuts = {"Ctrl+S"};
    mnu_exit.shortcuts = {"Ctrl+Q"};
    mnu_undo.shortcuts = {"Ctrl+Z"};
    mnu_redo.shortcuts = {"Ctrl+Shift+Z", "Ctrl+Y"};
    mnu_view.items = {&mnu_vbez, &mnu_vcl,  &mnu_vcp, &mnu_vshape,
                      &sp3,      &mnu_axis, &mnu_xy,  &mnu_col};
    mnu_tool.items = {&mnu_eps, &mnu_cal, &mnu_fit, &mnu_fitfoil};
    mnu_app.items = {&mnu_naca, &mnu_sp2, &mnu_dem1, &mnu_dem2};
    mnu_hlp.items = {&t0, &t1, &t2};
    menuBar = {&mnu_file, &mnu_ed, &mnu_view, &mnu_op, &mnu_tool, &mnu_app, &mnu_hlp};

    // States at start: what needs a file, a drawing or a loaded data file starts disabled.
    mnu_save.setEnabled(false);
    mnu_savbez.setEnabled(false);
    mnu_edbez.setEnabled(false);
    mnu_edt.setEnabled(false);
    mnu_fit.setEnabled(false);
    mnu_fitfoil.setEnabled(false);
    mnu_undo.setEnabled(false);
    mnu_redo.setEnabled(false);
    for (MenuItem* m : {&mnu_vbez, &mnu_vcl, &mnu_vcp, &mnu_vshape, &mnu_axis, &mnu_xy})
        m->setChecked(true);
}

void MainFrame::setRecentFiles(const std::vector<std::string>& names) {
    recentFiles_.clear();
    for (const std::string& n : names) {
        if (n.empty() || static_cast<int>(recentFiles_.size()) == kRecentFiles) continue;
        bool seen = false;
        for (const std::string& r : recentFiles_) seen = seen || r == n;
        if (!seen) recentFiles_.push_back(n);
    }
    showRecentFiles();
}

void MainFrame::addRecentFile(const std::string& name) {
    if (name.empty()) return;
    std::vector<std::string> names{name};
    for (const std::string& r : recentFiles_)
        if (r != name) names.push_back(r);
    setRecentFiles(names);
    if (onRecentFilesChanged) onRecentFilesChanged();
}

void MainFrame::removeRecentFile(const std::string& name) {
    std::vector<std::string> names;
    for (const std::string& r : recentFiles_)
        if (r != name) names.push_back(r);
    setRecentFiles(names);
    if (onRecentFilesChanged) onRecentFilesChanged();
}

// Each place shows "&n " and the file's name; unused places are hidden, and the menu is disabled
// while the list is empty.
void MainFrame::showRecentFiles() {
    for (int i = 0; i < kRecentFiles; ++i) {
        MenuItem& m = mnu_recentFile[i];
        const bool used = i < static_cast<int>(recentFiles_.size());
        std::string shown;  // an "&" of the name is shown as itself, not as an accelerator
        if (used)
            for (char ch : recentFiles_[i])
                shown += ch == '&' ? std::string("&&") : std::string(1, ch);
        m.setCaption(used ? "&" + std::to_string(i + 1) + " " + shown : "");
        m.setVisible(used);
    }
    mnu_recent.setEnabled(!recentFiles_.empty());
}

std::vector<MenuItem*> MainFrame::allItems() const {
    std::vector<MenuItem*> all;
    for (MenuItem* menu : menuBar) {
        all.push_back(menu);
        for (MenuItem* item : menu->items) all.push_back(item);
    }
    return all;
}

}  // namespace talven
