// Undo and redo: every change of the document is recorded as a pair of snapshots (the document
// is a few kilobytes), the frame's Edit menu offers the steps by name, and the frame's caption
// shows the control point file and a "*" while the document differs from it.
#include <cstring>
#include <utility>

#include "designer/designer.h"
#include "platform/number_text.h"

namespace talven {

namespace {

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One step: the document before and after it.
class SnapshotCommand : public UndoCommand {
  public:
    SnapshotCommand(Designer& d, std::string name, std::string mergeKey,
                    Designer::DocumentState before, Designer::DocumentState after)
        : UndoCommand(std::move(name)),
          d_(d),
          mergeKey_(std::move(mergeKey)),
          before_(std::move(before)),
          after_(std::move(after)) {}
    void undo() override { d_.restoreState(before_, after_); }
    void redo() override { d_.restoreState(after_, before_); }
    bool mergeWith(const UndoCommand& next) override {
        auto* n = dynamic_cast<const SnapshotCommand*>(&next);
        if (!n || mergeKey_.empty() || n->mergeKey_ != mergeKey_ || n->text() != text())
            return false;
        after_ = n->after_;
        return true;
    }

  private:
    Designer& d_;
    std::string mergeKey_;
    Designer::DocumentState before_, after_;
};

}  // namespace

bool Designer::DocumentState::sameDocument(const DocumentState& o) const {
    return sameBits(ctrlX, o.ctrlX) && sameBits(ctrlY, o.ctrlY) && sameBits(curveX, o.curveX) &&
           sameBits(curveY, o.curveY) && sameBits(ctrlCount, o.ctrlCount) &&
           curvesDrawn == o.curvesDrawn && sameView(o) && kinds == o.kinds &&
           orderText == o.orderText && tensionText == o.tensionText && xText == o.xText &&
           yText == o.yText && rowShown == o.rowShown && countText == o.countText &&
           saveEnabled == o.saveEnabled && saveCurvesEnabled == o.saveCurvesEnabled;
}

bool Designer::DocumentState::sameView(const DocumentState& o) const {
    return sameBits(zoom, o.zoom) && sameBits(originX, o.originX) && sameBits(originY, o.originY) &&
           sameBits(mappingZoom, o.mappingZoom);
}

Designer::DocumentState Designer::captureState(bool typedBefore) const {
    DocumentState s;
    std::memcpy(s.ctrlX, doc_.ctrlX, sizeof s.ctrlX);
    std::memcpy(s.ctrlY, doc_.ctrlY, sizeof s.ctrlY);
    std::memcpy(s.curveX, doc_.curveX, sizeof s.curveX);
    std::memcpy(s.curveY, doc_.curveY, sizeof s.curveY);
    std::memcpy(s.binomialTable, doc_.binomialTable, sizeof s.binomialTable);
    std::memcpy(s.ctrlCount, doc_.ctrlCount, sizeof s.ctrlCount);
    s.curvesDrawn = doc_.curvesDrawn;
    s.activeCurve = doc_.activeCurve;
    s.zoom = doc_.zoom;
    s.originX = view_.originX;
    s.originY = view_.originY;
    s.mappingZoom = view_.mappingZoom;
    for (int k = 0; k < 5; ++k) s.kinds[k] = Check1[k].checked();
    s.orderText = Text1.text();
    s.tensionText = Text2.text();
    for (int r = 0; r < 26; ++r) {
        s.xText[r] = xct[r].text();
        s.yText[r] = yct[r].text();
        s.rowShown[r] = xct[r].visible();
    }
    for (int p = 0; p < 2; ++p) s.countText[p] = Label7[p].caption();
    s.saveEnabled = frame_->mnu_save.enabled();
    s.saveCurvesEnabled = frame_->mnu_savbez.enabled();
    if (typedBefore) {
        s.kinds = typedKinds_;
        s.orderText = typedOrder_;
        s.tensionText = typedTension_;
        s.xText = typedX_;
        s.yText = typedY_;
    }
    return s;
}

void Designer::syncTyped() {
    for (int k = 0; k < 5; ++k) typedKinds_[k] = Check1[k].checked();
    typedOrder_ = Text1.text();
    typedTension_ = Text2.text();
    for (int r = 0; r < 26; ++r) {
        typedX_[r] = xct[r].text();
        typedY_[r] = yct[r].text();
    }
}

// Puts the document back to `s`. `other` is the state on the other side of the step: the view
// (zoom and axes) is put back only when the step itself changed it, since opening or closing a
// data file moves the view without being a step.
void Designer::restoreState(const DocumentState& s, const DocumentState& other) {
    ++restoring_;
    const int16_t guard = doc_.tableUpdating;
    doc_.tableUpdating = 1;
    std::memcpy(doc_.ctrlX, s.ctrlX, sizeof s.ctrlX);
    std::memcpy(doc_.ctrlY, s.ctrlY, sizeof s.ctrlY);
    std::memcpy(doc_.curveX, s.curveX, sizeof s.curveX);
    std::memcpy(doc_.curveY, s.curveY, sizeof s.curveY);
    std::memcpy(doc_.binomialTable, s.binomialTable, sizeof s.binomialTable);
    std::memcpy(doc_.ctrlCount, s.ctrlCount, sizeof s.ctrlCount);
    doc_.curvesDrawn = s.curvesDrawn;
    if (!s.sameView(other)) {
        setZoom(s.zoom);
        setAxes(s.originX, s.originY);
        view_.mappingZoom = s.mappingZoom;
    }
    // The boxes are set quietly: their handlers would evaluate and redraw on their own.
    for (int k = 0; k < 5; ++k) {
        auto handler = std::exchange(Check1[k].onClick, nullptr);
        Check1[k].setChecked(s.kinds[k]);
        Check1[k].onClick = std::move(handler);
    }
    Text1.setText(s.orderText);
    Text2.setText(s.tensionText);
    // Cells keep the text they had (a typed "12.50" stays as typed), unless the view has moved
    // since: then they show the points as the view maps them now.
    const bool viewMoved = !s.sameView(captureViewOnly());
    for (int r = 0; r < 26; ++r) {
        if (viewMoved && s.rowShown[r]) {
            const int c = r <= 12 ? 1 : 2;
            const int i = r - 13 * (c - 1);
            try {
                writeRow(r, doc_.ctrlX[i][c], doc_.ctrlY[i][c]);
            } catch (const std::exception&) {
                xct[r].setText(s.xText[r]);
                yct[r].setText(s.yText[r]);
            }
        } else {
            xct[r].setText(s.xText[r]);
            yct[r].setText(s.yText[r]);
        }
        showRow(r, s.rowShown[r]);
    }
    doc_.tableUpdating = guard;
    for (int p = 0; p < 2; ++p) Label7[p].setCaption(s.countText[p]);
    frame_->mnu_save.setEnabled(s.saveEnabled);
    frame_->mnu_savbez.setEnabled(s.saveCurvesEnabled);
    doc_.dragArmed = doc_.removeArmed = doc_.insertArmed = -1;
    // The curve the step worked on becomes active again, with its page of the table.
    const int a = s.activeCurve == 2 ? 2 : 1;
    doc_.activeCurve = static_cast<int16_t>(a);
    {
        auto handler = std::exchange(Option1[a - 1].onClick, nullptr);
        Option1[a - 1].setSelected(true);
        Option1[a - 1].onClick = std::move(handler);
    }
    if (frame_->mnu_col.checked()) colourCurveButtons(a - 1);
    SSTab1.setCurrent(a - 1);
    redrawCanvas();
    syncTyped();
    --restoring_;
}

Designer::DocumentState Designer::captureViewOnly() const {
    DocumentState s;
    s.zoom = doc_.zoom;
    s.originX = view_.originX;
    s.originY = view_.originY;
    s.mappingZoom = view_.mappingZoom;
    return s;
}

void Designer::beginStep(const std::string& name) {
    beginStep(name, std::string());
}

void Designer::beginStep(const std::string& name, const std::string& mergeKey) {
    if (stepDepth_++ > 0 || restoring_) return;
    stepName_ = name;
    stepMergeKey_ = mergeKey;
    stepBefore_ = captureState(true);
}

void Designer::endStep() {
    if (stepDepth_ <= 0) return;
    if (--stepDepth_ > 0 || restoring_) return;
    DocumentState after = captureState();
    if (after.sameDocument(stepBefore_)) {
        updateCaption();  // the file name may have changed (a failed open)
        return;
    }
    history_.push(std::make_unique<SnapshotCommand>(*this, stepName_, stepMergeKey_,
                                                    std::move(stepBefore_), std::move(after)));
}

void Designer::undo() {
    if (stepDepth_ > 0) return;
    history_.undo();
}

void Designer::redo() {
    if (stepDepth_ > 0) return;
    history_.redo();
}

void Designer::documentSaved(const std::string& fileName) {
    documentFile_ = fileName;
    history_.setClean();
    if (onFileKept) onFileKept(fileName);
}

void Designer::refreshPointTable() {
    const int16_t guard = doc_.tableUpdating;
    doc_.tableUpdating = 1;
    try {
        for (int c = 1; c <= kCurveCount; ++c) {
            for (int i = 0; i < kMaxPoints; ++i) {
                const int r = rowOf(c, i);
                const bool exists = i < doc_.ctrlCount[c];
                if (exists) writeRow(r, doc_.ctrlX[i][c], doc_.ctrlY[i][c]);
                showRow(r, exists);
            }
        }
    } catch (const std::exception&) {
        // A point the view cannot express keeps its former text.
    }
    doc_.tableUpdating = guard;
    for (int c = 1; c <= kCurveCount; ++c)
        Label7[c - 1].setCaption(plainText(static_cast<float>(doc_.ctrlCount[c])));
}

bool Designer::documentModified() const {
    return !history_.isClean();
}

// The Edit menu's "Undo"/"Redo" items and the frame's caption follow the history.
void Designer::historyChanged() {
    MenuItem& u = frame_->mnu_undo;
    MenuItem& r = frame_->mnu_redo;
    u.setCaption(history_.canUndo() ? "&Undo " + history_.undoText() : "&Undo");
    r.setCaption(history_.canRedo() ? "&Redo " + history_.redoText() : "&Redo");
    u.setEnabled(history_.canUndo());
    r.setEnabled(history_.canRedo());
    updateCaption();
}

void Designer::updateCaption() {
    // The file the document came from or went to: a file that failed to open is not named.
    const std::string& name = documentFile_;
    std::string title = name;
    const size_t slash = title.find_last_of("/\\");
    if (slash != std::string::npos) title = title.substr(slash + 1);
    std::string caption = frame_->baseCaption;
    if (!title.empty()) caption += " - " + title;
    if (documentModified()) caption += " *";
    frame_->setCaption(caption);
}

}  // namespace talven
