// The "Calculation" dialog (Form2): the properties of the evaluated curves on the tab "Bezier
// curve" and of the data file on the tab "Data file", "Calculate" to compute them again, "Close"
// to hide the dialog. It keeps its values and its tab while hidden.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/curve_properties.h"
#include "host/designer_host.h"
#include "platform/controls.h"

namespace talven {

namespace detail {
template <class C, std::size_t... I>
std::array<C, sizeof...(I)> namedControls(const std::string& base, std::index_sequence<I...>) {
    return {{C(base + "(" + std::to_string(I) + ")")...}};
}
}  // namespace detail

// N controls named base(0) .. base(N-1).
template <class C, std::size_t N>
std::array<C, N> namedControls(const std::string& base) {
    return detail::namedControls<C>(base, std::make_index_sequence<N>{});
}

class CalculationDialog : public WindowModel {
  public:
    explicit CalculationDialog(DesignerHost& host);

    Tabs SSTab1{"SSTab1", {"Bezier curve", "Data file"}};
    std::array<talven::Frame, 2> Frame7{
        {talven::Frame("Frame7(0)", ""), talven::Frame("Frame7(1)", "")}};
    std::array<TextBox, 12> Text1 = namedControls<TextBox, 12>("Text1");
    std::array<TextBox, 12> Text2 = namedControls<TextBox, 12>("Text2");
    Button cmd_cal{"cmd_cal", "Calculate"};
    Button Command1{"Command1", "Close"};

    // "Calculation" (mnu_cal, toolbox SSCommand1(3)): computes, then shows the dialog.
    void open();
    // Computes the properties into the boxes and shows or hides the two frames; returns what was
    // computed.
    PropertyTexts curveProperties();
    // "Close": hides the dialog and redraws the canvas.
    void close();

  private:
    void buildTab(int page);
    talven::Frame& group(talven::Frame& parent, const std::string& caption, Geometry g);
    void label(talven::Frame& parent, const std::string& caption, Geometry g);
    void box(TextBox& box, talven::Frame& parent, Geometry g);

    DesignerHost& host_;
    // The group frames and the labels of both tabs, named by their captions only.
    std::vector<std::unique_ptr<talven::Frame>> groups_;
    std::vector<std::unique_ptr<Label>> labels_;
};

}  // namespace talven
