#include "platform/qt/key_preview.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace talven::qt {

KeyPreview::KeyPreview(QWidget* root, std::function<bool(char)> onKey, QObject* parent)
    : QObject(parent), root_(root), onKey_(std::move(onKey)) {
    QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !root_ || !onKey_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys typed into the window or anything in it; also keys that reach the top-level window
    // holding it directly, which happens while no widget has the focus.
    if (!widget || (widget != root_ && !root_->isAncestorOf(widget) &&
                    !(widget == root_->window() && !widget->focusWidget())))
        return false;
    // A key that the focus widget ignores travels up to its parents as the same event, one
    // parent at a time; it was previewed once already. (A new key may reuse the address of the
    // last one, so the address alone does not tell.)
    const bool passedUp =
        event == lastEvent_ && lastReceiver_ && widget == lastReceiver_->parentWidget();
    lastEvent_ = event;
    lastReceiver_ = widget;
    if (passedUp) return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.size() != 1 || text[0].unicode() > 0xff) return false;
    return onKey_(static_cast<char>(text[0].unicode()));
}

}  // namespace talven::qt
