/*
 * Builds the controls of the grid dialog and handles its buttons. startFromToolbox copies the
 * active curve's control points into a private source. "OK" reads the two grid sizes, redraws the
 * canvas and runs makeGrid on that copy, keeping the outcome in last_. "Export..." writes
 * last_.grid in a format picked in a save dialog. The source is a copy, so changes to the curve
 * made after the dialog opens reach the grid only when setGridSource is called again. Export is
 * enabled only while the last outcome succeeded, and Command2_Click checks that again.
 */
#include "grid/grid_dialog.h"

namespace talven {

GridDialog::GridDialog(DesignerHost& host) : WindowModel("Form4", "Grid generation"), host_(host) {
    // The window measures 2568 x 3516 twips with its border and title bar; the controls keep
    // within the client area that leaves.
    geometry = {0, 0, 2568, 3516};

    Frame1.geometry = {120, 120, 2295, 2385};
    add(Frame1);
    // The shared group is filled during the loop and handed out only afterwards, so that every
    // button receives all four pointers.
    std::vector<OptionButton*> group;
    for (int k = 0; k < 4; ++k) {
        OptionButton& o = Option1[k];
        o.parent = &Frame1;
        o.geometry = {180, 300 + 315 * k, 2010, 255};
        o.setEnabled(k == 1);
        group.push_back(&o);
        add(o);
    }
    for (auto& o : Option1) o.group = group;
    Option1[1].setForeColor(1);  // blue caption: the one method that runs

    Check1.parent = &Frame1;
    Check1.geometry = {180, 1560, 2010, 255};
    add(Check1);
    Text1.parent = &Frame1;
    Text1.geometry = {180, 1920, 735, 330};
    add(Text1);
    Label1.parent = &Frame1;
    Label1.geometry = {1035, 1965, 225, 255};
    add(Label1);
    Text2.parent = &Frame1;
    Text2.geometry = {1380, 1920, 735, 330};
    add(Text2);

    Command1[0].geometry = {120, 2595, 1095, 375};
    Command1[1].geometry = {1320, 2595, 1095, 375};
    for (int k = 0; k < 2; ++k) {
        // k is captured by value, so each button passes its own index: 0 for OK, 1 for Cancel.
        Command1[k].onClick = [this, k] { Command1_Click(k); };
        add(Command1[k]);
    }
    Command2.geometry = {120, 3060, 2295, 375};
    Command2.setEnabled(false);
    Command2.onClick = [this] { Command2_Click(); };
    add(Command2);
}

void GridDialog::setGridSource(const float* X, const float* Y, int16_t n) {
    sourceX_.assign(X, X + n + 1);
    sourceY_.assign(Y, Y + n + 1);
    sourceN_ = n;
}

void GridDialog::startFromToolbox() {
    CurveSet& doc = host_.doc();
    const int c = doc.activeCurve;
    // ctrlCount holds the number of points, so n is the highest index; a curve with fewer than
    // three points gives n < 2, and the dialog does not open.
    const int16_t n = static_cast<int16_t>(doc.ctrlCount[c] - 1);
    if (n < 2) return;
    // The document stores points as ctrlX[i][c], which means one curve's points are not
    // contiguous; they are gathered here into flat arrays first.
    float xs[kMaxPoints], ys[kMaxPoints];
    for (int i = 0; i <= n; ++i) {
        xs[i] = doc.ctrlX[i][c];
        ys[i] = doc.ctrlY[i][c];
    }
    setGridSource(xs, ys, n);
    show();
}

void GridDialog::Command1_Click(int index) {
    if (index == 1) {
        hide();
        return;
    }
    // Any other index does nothing, and so does OK before a source of at least three points has
    // been set.
    if (index != 0 || sourceN_ < 2) return;

    int16_t nx = 0, ny = 0;
    std::string message;
    // Sizes that are out of range only show the message, and last_ and the Export button keep
    // their state.
    if (!readGridSize(Text1.text(), Text2.text(), nx, ny, &message)) {
        host_.ui().messageBox(message, "Grid generation", msg::kExclamation);
        return;
    }
    GridSettings settings;
    settings.nx = nx;
    settings.ny = ny;
    settings.mesh = Check1.checked();
    settings.dir = outputDir;

    // The canvas is redrawn before the method check, so earlier drawings are cleared even when
    // nothing is built; only option 1 builds a grid.
    host_.redrawCanvas();
    if (!Option1[1].selected()) return;
    // originY serves as the canvas y of the zero axis; writeFiles and writeGin keep their
    // defaults, so the files go into outputDir.
    last_ = makeGrid(sourceX_.data(), sourceY_.data(), sourceN_, settings, host_.view().originY,
                     host_.bezierChecked(), host_.canvas(), host_.view());
    // last_ has just been replaced, so a failed OK disables Export even if an earlier grid had
    // succeeded.
    Command2.setEnabled(last_.ok);
    if (last_.ok) return;
    if (last_.fileError)
        host_.ui().messageBox(last_.error, "File error", msg::kExclamation);
    else
        host_.ui().messageBox("Error in sub : makeGrid", "Error", msg::kExclamation);
}

void GridDialog::Command2_Click() {
    if (!last_.ok) return;
    FileDialogRequest request;
    request.save = true;
    request.title = "Export grid";
    request.filter = "OpenFOAM case (folder)|*|Gmsh mesh (*.msh)|*.msh|SU2 mesh (*.su2)|*.su2";
    // Filter indices 1, 2 and 3 match the OpenFOAM, Gmsh and SU2 pairs of the filter string.
    request.filterIndex = exportType_;
    request.initialDir = outputDir;
    const FileDialogResult answer = host_.ui().fileDialog(request);
    if (!answer.accepted || answer.fileName.empty()) return;

    std::string path = answer.fileName;
    auto endsWith = [&](const char* ext) {
        const std::string e(ext);
        return path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    // The type chosen in the dialog; without one, the name's extension tells.
    int type = answer.filterIndex;
    // For example, index 0 with "wing.su2" gives 3, and with "case" gives 1; a name that is only
    // ".msh" does not count, because endsWith needs a longer path.
    if (type < 1 || type > 3) type = endsWith(".msh") ? 2 : endsWith(".su2") ? 3 : 1;
    exportType_ = type;
    // Only the two file formats get an extension added; the OpenFOAM path is used as the case
    // folder as it stands.
    if (type == 2 && !endsWith(".msh")) path += ".msh";
    if (type == 3 && !endsWith(".su2")) path += ".su2";
    const GridExportFormat format = type == 2   ? GridExportFormat::Gmsh
                                    : type == 3 ? GridExportFormat::Su2
                                                : GridExportFormat::Foam;
    std::string error;
    // error also carries the refusal messages of prepareGridExport, such as folded cells.
    if (!exportGrid(last_.grid, host_.view(), format, path, foamThickness, &error))
        host_.ui().messageBox(error, "Export grid", msg::kExclamation);
}

}  // namespace talven
