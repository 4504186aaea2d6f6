/*
 * Builds a started headless session, sets the curve boxes through their own handlers, and copies
 * one session's document into a fresh session.
 */
#include "designer/headless_session.h"

namespace talven {

HeadlessSession::HeadlessSession() {
    wb.start();
}

void HeadlessSession::apply(const CurveOptions& options) {
    if (options.hasOrder) designer.Text1.setText(options.order);
    if (options.hasTension) designer.Text2.setText(options.tension);
    if (options.kind >= 0) designer.Check1[options.kind].setChecked(true);
}

std::unique_ptr<HeadlessSession> copySession(HeadlessSession& source) {
    auto copy = std::make_unique<HeadlessSession>();
    Designer& from = source.designer;
    Designer& to = copy->designer;
    // The history is cleared last, after all the copying, so the copy starts with no undo steps.
    to.restoreState(from.captureState(), to.captureState());
    to.dataShape() = from.dataShape();
    to.doc() = from.doc();
    to.view() = from.view();
    to.history().clear();
    return copy;
}

}  // namespace talven
