// The "Fit airfoil" dialog: fits curve 1 to the upper surface and curve 2 to the lower surface
// of the airfoil last opened with "Open airfoil coordinates...", each a Bezier curve of the
// chosen number of control points from the leading edge to its trailing-edge point (see
// analysis/airfoil_fit.h for the constraints). It shows, per surface, the RMS and the largest
// distance of the points to the curve as fractions of the chord, and plots the signed distance
// of every point against x / c for both surfaces. A fit is one undo step.
#pragma once

#include <string>
#include <vector>

#include "analysis/airfoil_fit.h"
#include "files/airfoil_file.h"
#include "host/designer_host.h"
#include "platform/controls.h"

namespace talven {

// What the last "Fit" did, for the caller that wants to know (the batch tool, tests).
struct AirfoilFitReport {
    bool ok = false;
    std::string message;  // the refusal or failure shown, when not ok
    double chord = 0;     // world units, as the fit measured it
    // Distances of the surfaces' points (world units) to the curves as the document holds them.
    AirfoilSurfaceFit upper, lower;
};

class AirfoilFitDialog : public WindowModel {
  public:
    explicit AirfoilFitDialog(DesignerHost& host);

    Label lbl_points{"lbl_points", "Control points per curve (4 to 13) :"};
    TextBox txt_points{"txt_points", "8"};
    Button cmd_fit{"cmd_fit", "Fit"};
    Button cmd_close{"cmd_close", "Close"};
    talven::Frame fra_upper{"fra_upper", "Upper surface (curve 1)"};
    Label lbl_upperRmsCaption{"lbl_upperRmsCaption", "RMS / chord :"};
    Label lbl_upperRms{"lbl_upperRms", ""};
    Label lbl_upperMaxCaption{"lbl_upperMaxCaption", "Largest / chord :"};
    Label lbl_upperMax{"lbl_upperMax", ""};
    talven::Frame fra_lower{"fra_lower", "Lower surface (curve 2)"};
    Label lbl_lowerRmsCaption{"lbl_lowerRmsCaption", "RMS / chord :"};
    Label lbl_lowerRms{"lbl_lowerRms", ""};
    Label lbl_lowerMaxCaption{"lbl_lowerMaxCaption", "Largest / chord :"};
    Label lbl_lowerMax{"lbl_lowerMax", ""};
    Label lbl_plot{"lbl_plot", "Signed distance / chord against x / c (upper blue, lower red)"};
    Surface pic_distance{"pic_distance"};
    Label lbl_scale{"lbl_scale", ""};

    // The airfoil that loadAirfoilFile just loaded as the data file; its surfaces are taken
    // from the data plot as it stands now (canvas twips), so later view changes carry over.
    void setAirfoil(const AirfoilCoordinates& placed);
    // True while the data plot still holds that airfoil's outline (no other data file opened,
    // not closed).
    bool airfoilLoaded() const;
    const std::string& airfoilName() const { return name_; }

    // "Fit": checks the count, fits both surfaces, writes both curves, shows the results.
    void fit();

    const AirfoilFitReport& lastReport() const { return report_; }

    // The surfaces in world units as the view maps the data plot now; false when none is loaded
    // or a point is beyond what the view can express.
    bool surfaces(std::vector<AirfoilPoint>& upper, std::vector<AirfoilPoint>& lower) const;

  private:
    bool refuse(const std::string& text);
    void showResults();
    void plot();

    DesignerHost& host_;
    AirfoilFitReport report_;
    // The outline as the data plot holds it (canvas twips) and its leading-edge index.
    std::vector<float> outlineX_, outlineY_;
    size_t leadingEdge_ = 0;
    std::string name_;
};

}  // namespace talven
