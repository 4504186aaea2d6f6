/*
 * Builds and drives the airfoil dialog. The constructor lays out and wires the controls, and
 * Preview and Draw share runPreview. Draw stores a section in canvas twips, which the designer
 * repaints through the registered painter while Tag reads 1. Status-line notices go through
 * setNotice, which records whether one is showing so that reportCode can take it back. Save turns
 * the stored section into world-unit file text through the host's current view.
 */
#include "naca/naca_dialog.h"

#include <cmath>

#include "platform/number_text.h"
#include "platform/text_file.h"

namespace talven {

namespace {

constexpr int kUpperColor = 1;        // surfaces, preview and canvas
constexpr int kPreviewMeanColor = 2;  // mean line on the dialog
constexpr int kCanvasMeanColor = 3;   // mean line on the designer canvas
constexpr int kResultColor = 9;       // blue result labels
const char* const kTitle = "NACA airfoil section";

void place(Control& c, Control* parent, int left, int top, int width, int height) {
    c.parent = parent;
    c.geometry = {left, top, width, height};
}

// Upper surface, mean line, lower surface, point by point, as the program always paints them.
// The leading-number value of a text as a single; false when it lies beyond single range.
bool readSingle(const std::string& text, float& value) {
    // This fails both when leadingNumber reports an overflow and when the double only overflows
    // once rounded to single; value is written either way.
    bool overflow = false;
    value = static_cast<float>(leadingNumber(text, &overflow));
    return !overflow && std::isfinite(value);
}

void paintSection(Canvas& canvas, const NacaSection& s, int meanColor) {
    // A section of any other length, such as the empty one before the first Draw, is not painted.
    if (s.xu.size() != kNacaPoints) return;
    for (int i = 1; i < kNacaPoints; ++i) {
        canvas.line(s.xu[i - 1], s.yu[i - 1], s.xu[i], s.yu[i], kUpperColor);
        canvas.line(s.xc[i - 1], s.yc[i - 1], s.xc[i], s.yc[i], meanColor);
        canvas.line(s.xl[i - 1], s.yl[i - 1], s.xl[i], s.yl[i], kUpperColor);
    }
}

}  // namespace

NacaDialog::NacaDialog(DesignerHost& host) : WindowModel("Form6", kTitle), host_(host) {
    geometry = {0, 0, 3720, 6432};
    backColor = 15;
    setTag("0");

    place(Picture, nullptr, 0, 0, 3720, 2760);
    place(Frame1, nullptr, 120, 2760, 3480, 3540);
    place(Label1, &Frame1, 120, 300, 2040, 285);
    place(Text1, &Frame1, 2220, 240, 1140, 315);
    place(Label2, &Frame1, 120, 700, 2040, 285);
    place(Text2, &Frame1, 2220, 640, 1140, 315);
    // The leading-edge caption takes its own row; its two boxes sit under it.
    place(Label3, &Frame1, 120, 1000, 3240, 240);
    place(Text3[0], &Frame1, 1620, 1240, 840, 300);
    place(Text3[1], &Frame1, 2520, 1240, 840, 300);
    place(Label4[0], &Frame1, 120, 1560, 2040, 285);
    place(Label6, &Frame1, 2220, 1560, 1140, 285);
    place(Label5, &Frame1, 120, 1900, 2040, 285);
    place(Label7, &Frame1, 2220, 1900, 1140, 285);
    place(Label4[1], &Frame1, 120, 2240, 2040, 285);
    place(Label8, &Frame1, 2220, 2240, 1140, 285);
    place(Command1, &Frame1, 120, 2700, 1020, 375);
    place(Command2, &Frame1, 1230, 2700, 1020, 375);
    place(Command5, &Frame1, 2340, 2700, 1020, 375);
    place(Command3, &Frame1, 120, 3090, 1020, 375);
    place(Command4, &Frame1, 2340, 3090, 1020, 375);
    for (Label* l : {&Label6, &Label7, &Label8}) l->setForeColor(kResultColor);
    // Save stays disabled until a Draw has stored a section.
    Command3.setEnabled(false);

    for (Control* c : std::initializer_list<Control*>{
             &Picture,  &Frame1,   &Label1,    &Text1,    &Label2,   &Text2,   &Label3,
             &Text3[0], &Text3[1], &Label4[0], &Label6,   &Label5,   &Label7,  &Label4[1],
             &Label8,   &Command1, &Command2,  &Command5, &Command3, &Command4})
        add(*c);

    Command1.onClick = [this] { preview(); };
    Command2.onClick = [this] { draw(); };
    Command5.onClick = [this] { clearSection(); };
    Command3.onClick = [this] { save(); };
    Command4.onClick = [this] { close(); };
    // From here on every designer redraw ends with paintIfDrawn, which is how a drawn section
    // survives redraws.
    host_.setAirfoilPainter([this] { paintIfDrawn(); });
}

void NacaDialog::setNotice(const std::string& text) {
    host_.setStatus(text);
    // A single space counts as no notice: reportCode writes it to clear the status line, and after
    // that it stops clearing.
    noticeShown_ = !text.empty() && text != " ";
}

void NacaDialog::reportCode(std::string_view code) {
    if (!isNacaCode(code)) {
        setNotice("\"" + std::string(code) + "\" is not a NACA 4- or 5-digit code");
    } else if (noticeShown_) {
        setNotice(" ");
    }
}

bool NacaDialog::runPreview() {
    const std::string_view code = trimBlanks(Text1.text());
    reportCode(code);
    NacaSection preview;
    float t = 0, p = 0;
    // For a code nacaParams does not know, t and p stay 0, so thickness and highest point come out
    // as 0.
    makeNaca(code, kPreviewScale, kPreviewX0, kPreviewY0, preview, t, p);
    Picture.clear();
    paintSection(Picture, preview, kPreviewMeanColor);

    float chord = 0;
    const bool chordOk = readSingle(Text2.text(), chord);
    const NacaMeasures r = nacaMeasures(preview, t, p, chord);
    // The picture and status are already updated here; on failure only the three result labels
    // keep their previous values.
    if (!chordOk || !r.finite()) {
        // A chord beyond single range would leave infinities in the results.
        setNotice("Cord length out of range");
        return false;
    }
    Label6.setCaption(measureText(r.thickness));
    Label7.setCaption(measureText(r.highest));
    Label8.setCaption(measureText(r.area));
    return true;
}

void NacaDialog::preview() {
    runPreview();
}

void NacaDialog::draw() {
    if (!runPreview()) return;
    const std::string_view code = trimBlanks(Text1.text());
    float chord = 0, leX = 0, leY = 0;
    readSingle(Text2.text(), chord);  // checked by the preview
    const bool leOk = readSingle(Text3[0].text(), leX) && readSingle(Text3[1].text(), leY);
    const ViewMapping& view = host_.view();
    // The chord in world units becomes canvas twips at the host's current zoom: a chord of 100 at
    // zoom 2 gives 6000.
    const float scale = static_cast<float>(static_cast<double>(chord) * 30 * view.mappingZoom);

    NacaSection section;
    bool inRange = leOk && std::isfinite(scale);
    if (inRange) {
        try {
            float t = 0, p = 0;
            // toCanvasX and toCanvasY raise EvaluationError when the leading edge maps beyond
            // single range; a finite edge with a huge scale is caught by sectionFinite instead.
            makeNaca(code, scale, view.toCanvasX(leX), view.toCanvasY(leY), section, t, p);
            inRange = sectionFinite(section);
        } catch (const EvaluationError&) {  // the leading edge beyond canvas numbers
            inRange = false;
        }
    }
    if (!inRange) {
        // Keep the section drawn before: nothing beyond the range of canvas numbers is stored.
        setNotice("Coordinate of leading edge or cord length out of range");
        return;
    }
    // The section is replaced only after every check has passed, so Save and repaints never see a
    // partly built one.
    canvasSection_ = std::move(section);
    drawNaca();
    Command3.setEnabled(true);
    // Tag "1" is what paintIfDrawn tests, so the section is repainted on every later redraw.
    setTag("1");
}

void NacaDialog::clearSection() {
    // The stored section is kept and Save stays enabled; only the repainting stops, so the redraw
    // leaves the section off the canvas.
    setTag("0");
    host_.redrawCanvas();
}

void NacaDialog::drawNaca() {
    paintSection(host_.canvas(), canvasSection_, kCanvasMeanColor);
}

void NacaDialog::paintIfDrawn() {
    if (leadingNumber(tag()) == 1) drawNaca();
}

void NacaDialog::save() {
    if (canvasSection_.empty()) return;
    // The name comes from Text1 as it reads now, blanks included, not from the code that was
    // drawn.
    const std::string& code = Text1.text();
    const std::string fileName = code + ".dat";
    if (!safeSectionFileName(code)) {
        host_.ui().messageBox("Cannot save the section as \"" + fileName +
                                  "\": the code must not contain a folder separator (/ or \\) "
                                  "or a control character.",
                              kTitle, msg::kExclamation);
        return;
    }
    std::string contents, error;
    // The file holds world units through the host's current view, which may differ from the view
    // at the time of Draw.
    if (!sectionFileText(canvasSection_, host_.view(), contents, &error)) {
        host_.ui().messageBox("Cannot save the section as \"" + fileName + "\": " + error, kTitle,
                              msg::kExclamation);
        return;
    }
    if (!saveFile(fileName, contents, &error)) {  // the error names the file
        host_.ui().messageBox(error, kTitle, msg::kExclamation);
        return;
    }
    // This is reached only after the file was written, so a failed save leaves the data file name
    // unchanged.
    host_.dataFileName() = fileName;
}

}  // namespace talven
