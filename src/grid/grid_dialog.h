// The grid dialog "Grid generation" (Form4): the size of the grid, the method (only
// "Ortho.  Bezier patch" can be chosen), "View control mesh", and the copy of the curve it
// builds the grid on. It stays open after "OK", so several grids can be made in turn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "grid/grid_export.h"
#include "host/designer_host.h"
#include "platform/controls.h"

namespace talven {

class GridDialog : public WindowModel {
  public:
    explicit GridDialog(DesignerHost& host);

    talven::Frame Frame1{"Frame1", "Grid properties"};
    std::array<OptionButton, 4> Option1{{OptionButton("Option1(0)", "Bezier patch"),
                                         OptionButton("Option1(1)", "Ortho.  Bezier patch", true),
                                         OptionButton("Option1(2)", "Bilinear interpolation"),
                                         OptionButton("Option1(3)", "Ortho-interpolation")}};
    CheckBox Check1{"Check1", "View control mesh"};
    TextBox Text1{"Text1", "20"};
    Label Label1{"Label1", "x"};
    TextBox Text2{"Text2", "10"};
    std::array<Button, 2> Command1{{Button("Command1(0)", "OK"), Button("Command1(1)", "Cancel")}};
    // "Export...": the last grid "OK" built, for a CFD solver; enabled while there is one.
    Button Command2{"Command2", "Export..."};

    // Replaces the grid source by a copy of X(0..n), Y(0..n) (canvas twips).
    void setGridSource(const float* X, const float* Y, int16_t n);
    // The toolbox button "Test : Grid generation": with three or more points on the active
    // curve, takes a copy of them as the grid source and shows the dialog; otherwise nothing.
    void startFromToolbox();
    // "OK" (0) generates the grid; "Cancel" (1) hides the dialog.
    void Command1_Click(int index);

    // "Export...": a save dialog with the three types - an OpenFOAM case (a folder, new, empty
    // or an earlier case), a Gmsh mesh (.msh), an SU2 mesh (.su2) - then the export of the last
    // grid in world units at the current view. A grid with folded or zero-area cells, or a
    // write that fails, gives a message and leaves no file.
    void Command2_Click();
    // Extrusion depth of the OpenFOAM case, world units.
    double foamThickness = kDefaultFoamThickness;

    const std::vector<float>& sourceX() const { return sourceX_; }
    const std::vector<float>& sourceY() const { return sourceY_; }
    int16_t sourceN() const { return sourceN_; }

    // Folder the grid files go to; "" is the current folder.
    std::string outputDir;
    // What the last "OK" built (net and grid), for the caller that wants to look at it.
    const GridOutcome& lastOutcome() const { return last_; }

  private:
    DesignerHost& host_;
    std::vector<float> sourceX_, sourceY_;
    int16_t sourceN_ = 0;
    GridOutcome last_;
    int exportType_ = 1;  // the type the save dialog offers first: the one chosen last
};

}  // namespace talven
