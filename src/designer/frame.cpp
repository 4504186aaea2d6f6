#include "designer/frame.h"

namespace talven {

MainFrame::MainFrame() : WindowModel("MDIForm1", "  TALVEN") {
    backColor = 8;  // the application workspace grey

    mnu_file.items = {&mnu_open,   &mnu_opshape, &sp1,        &mnu_save, &mnu_savbez,
                      &mnu_savdxf, &sp2,         &cmd_cshape, &mnu_exit};
    mnu_ed.items = {&mnu_edbez, &mnu_edt};
    mnu_view.items = {&mnu_vbez, &mnu_vcl,  &mnu_vcp, &mnu_vshape,
                      &sp3,      &mnu_axis, &mnu_xy,  &mnu_col};
    mnu_tool.items = {&mnu_eps, &mnu_cal, &mnu_fit};
    mnu_app.items = {&mnu_naca, &mnu_sp2, &mnu_dem1, &mnu_dem2};
    mnu_hlp.items = {&t0, &t1, &t2};
    menuBar = {&mnu_file, &mnu_ed, &mnu_view, &mnu_op, &mnu_tool, &mnu_app, &mnu_hlp};

    // States at start: what needs a file, a drawing or a loaded data file starts disabled.
    mnu_save.setEnabled(false);
    mnu_savbez.setEnabled(false);
    mnu_edbez.setEnabled(false);
    mnu_edt.setEnabled(false);
    mnu_fit.setEnabled(false);
    for (MenuItem* m : {&mnu_vbez, &mnu_vcl, &mnu_vcp, &mnu_vshape, &mnu_axis, &mnu_xy})
        m->setChecked(true);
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
