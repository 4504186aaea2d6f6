// The airfoil dialog Form6 "NACA airfoil section": previews a NACA 4- or 5-digit section on its
// own surface with thickness, highest point and area, draws it on the designer canvas at a chord
// length and leading edge in world units, keeps it there through every redraw while Tag reads 1,
// and saves it as "<code>.dat".
#pragma once

#include <string>

#include "host/designer_host.h"
#include "naca/naca_section.h"
#include "platform/controls.h"

namespace talven {

class NacaDialog : public WindowModel {
  public:
    // Registers drawNaca as the designer's airfoil painter; host must outlive the dialog.
    explicit NacaDialog(DesignerHost& host);
    NacaDialog(const NacaDialog&) = delete;
    NacaDialog& operator=(const NacaDialog&) = delete;

    // The preview area above Frame1.
    Surface Picture{"Picture"};
    Frame Frame1{"Frame1", ""};
    Label Label1{"Label1", "NACA 4 or 5 digit code"};
    TextBox Text1{"Text1", "0015"};
    Label Label2{"Label2", "Cord length"};
    TextBox Text2{"Text2", "100"};
    Label Label3{"Label3", "Coordinate of leading edge "};
    TextBox Text3[2]{TextBox{"Text3(0)", "0.00"}, TextBox{"Text3(1)", "0.00"}};
    Label Label4[2]{Label{"Label4(0)", "Thickness"}, Label{"Label4(1)", "Sectional area"}};
    Label Label5{"Label5", "Highest point"};
    Label Label6{"Label6", "15.0"};
    Label Label7{"Label7", "0.0"};
    Label Label8{"Label8", "1016.887"};
    Button Command1{"Command1", "Preview"};
    Button Command2{"Command2", "Draw"};
    Button Command5{"Command5", "Clear "};
    Button Command3{"Command3", "Save"};
    Button Command4{"Command4", "Close"};

    // Command1: the section of Text1 on the dialog's surface and the three results.
    void preview();
    // Command2: preview, then the section on the designer canvas; Tag "1", "Save" enabled.
    void draw();
    // Command5: Tag "0" and a redraw of the designer canvas without the section.
    void clearSection();
    // Command3: the canvas section of the last "Draw" to Text1 + ".dat" in the current folder.
    void save();
    // Command4: hides the dialog; the canvas section and Tag stay.
    void close() { hide(); }

    // Draws the canvas section on the designer canvas (on top of what is there).
    void drawNaca();
    // The designer's redraw calls this last: drawNaca while Tag reads 1.
    void paintIfDrawn();

    // The section on the designer canvas, in canvas twips, as the last "Draw" left it.
    const NacaSection& canvasSection() const { return canvasSection_; }

  private:
    // Runs the preview; false when the results could not be shown (chord out of range).
    bool runPreview();
    // Tells the user in the status line that the code is not a NACA code, or takes that
    // notice back once the code is sound.
    void reportCode(std::string_view code);
    void setNotice(const std::string& text);

    DesignerHost& host_;
    NacaSection canvasSection_;
    bool noticeShown_ = false;
};

}  // namespace talven
