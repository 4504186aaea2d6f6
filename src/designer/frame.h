// The main frame window "  TALVEN" (MDIForm1): the menu bar that holds the designer, the two
// remembered file names of its "Edit" commands and the starting folder of its one file dialog.
//
// The class is called MainFrame because talven::Frame is already the frame control model of
// platform/controls.h ("Draw mode", "Toolbox").
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace talven {

class MainFrame : public WindowModel {
  public:
    MainFrame();

    // " &File       "
    MenuItem mnu_file{"mnu_file", " &File       "};
    MenuItem mnu_open{"mnu_open", "&Open control points"};
    MenuItem mnu_opshape{"mnu_opshape", "Open data file"};
    MenuItem mnu_opfoil{"mnu_opfoil", "Open airfoil coordinates..."};
    MenuItem sp1{"sp1", "-"};
    MenuItem mnu_save{"mnu_save", "&Save control points"};
    MenuItem mnu_savbez{"mnu_savbez", "Save Bezier curves as data file"};
    MenuItem mnu_savdxf{"mnu_savdxf", "Save curves as DXF..."};
    MenuItem sp2{"sp2", "-"};
    MenuItem cmd_cshape{"cmd_cshape", "Close data file"};
    // The control point files last opened or saved, most recent first (kRecentFiles places).
    MenuItem mnu_recent{"mnu_recent", "Recent files"};
    std::array<MenuItem, 8> mnu_recentFile{
        {MenuItem("mnu_recentFile(0)", ""), MenuItem("mnu_recentFile(1)", ""),
         MenuItem("mnu_recentFile(2)", ""), MenuItem("mnu_recentFile(3)", ""),
         MenuItem("mnu_recentFile(4)", ""), MenuItem("mnu_recentFile(5)", ""),
         MenuItem("mnu_recentFile(6)", ""), MenuItem("mnu_recentFile(7)", "")}};
    MenuItem mnu_exit{"mnu_exit", "E&xit"};
    // "&Edit      "
    MenuItem mnu_ed{"mnu_ed", "&Edit      "};
    MenuItem mnu_undo{"mnu_undo", "&Undo"};  // "&Undo " + the step's name while there is one
    MenuItem mnu_redo{"mnu_redo", "&Redo"};
    MenuItem sp_undo{"sp_undo", "-"};
    MenuItem mnu_edbez{"mnu_edbez", "Edit Bezier control points"};
    MenuItem mnu_edt{"mnu_edt", "Edit data file"};
    // "  &View       "
    MenuItem mnu_view{"mnu_view", "  &View       "};
    MenuItem mnu_vbez{"mnu_vbez", "Bezier curves"};
    MenuItem mnu_vcl{"mnu_vcl", "Control lines"};
    MenuItem mnu_vcp{"mnu_vcp", "Control points"};
    MenuItem mnu_vshape{"mnu_vshape", "Data file plot"};
    MenuItem sp3{"sp3", "-"};
    MenuItem mnu_axis{"mnu_axis", "Zero axes"};
    MenuItem mnu_xy{"mnu_xy", "X - Y coordinate"};
    MenuItem mnu_col{"mnu_col", "Colored check"};
    // "&Option       " (no items)
    MenuItem mnu_op{"mnu_op", "&Option       "};
    // "&Tool          "
    MenuItem mnu_tool{"mnu_tool", "&Tool          "};
    MenuItem mnu_eps{"mnu_eps", "Find machine EPS"};
    MenuItem mnu_cal{"mnu_cal", "Calculation"};
    MenuItem mnu_fit{"mnu_fit", "Fit bezier curve to data file"};
    MenuItem mnu_fitfoil{"mnu_fitfoil", "Fit airfoil..."};  // enabled while an airfoil is loaded
    // "&Application           "
    MenuItem mnu_app{"mnu_app", "&Application           "};
    MenuItem mnu_naca{"mnu_naca", "Draw  NACA airfoil section"};
    MenuItem mnu_sp2{"mnu_sp2", "-"};
    MenuItem mnu_dem1{"mnu_dem1", "Potential flow "};
    MenuItem mnu_dem2{"mnu_dem2", "Stress Analysis"};
    // "&Help"
    MenuItem mnu_hlp{"mnu_hlp", "&Help"};
    MenuItem t0{"t0", "Please help yourself..."};
    MenuItem t1{"t1", "N-Spline=Natural Spline"};
    MenuItem t2{"t2", "T-Spline=Tension Spline"};

    // The top-level menus in their order on the bar; each holds its items in MenuItem::items.
    std::vector<MenuItem*> menuBar;

    // The control point file last opened or saved, and the data file last opened or written:
    // the targets of "Edit Bezier control points" and "Edit data file".
    std::string bezFileName;
    std::string dataFileName;
    // Where the shared open/save dialog starts; remembered between uses.
    std::string fileDialogFolder;

    // The caption without the file name and the "*" of unsaved changes.
    std::string baseCaption = "  TALVEN";

    // "Recent files": the list and its menu places. Adding puts a name first (once); the list
    // keeps kRecentFiles names. onRecentFilesChanged tells whoever keeps the list between runs.
    static constexpr int kRecentFiles = 8;
    const std::vector<std::string>& recentFiles() const { return recentFiles_; }
    void setRecentFiles(const std::vector<std::string>& names);
    void addRecentFile(const std::string& name);
    void removeRecentFile(const std::string& name);
    std::function<void()> onRecentFilesChanged;
    // Run with the file's name when one of the places is chosen.
    std::function<void(const std::string&)> onOpenRecent;

    // Every menu item of the tree, menus and separators included, in menu order.
    std::vector<MenuItem*> allItems() const;

  private:
    void showRecentFiles();
    std::vector<std::string> recentFiles_;
};

}  // namespace talven
