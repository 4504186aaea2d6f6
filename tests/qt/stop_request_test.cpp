// A run polls QtUi::stopRequested between evaluations: the Esc key waiting then asks it to
// stop, other keys waiting then are dropped (no handler runs inside the run), and outside a run
// nothing is taken.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/qt/qt_ui.h"
#include "qt/qt_test_support.h"

namespace talven::qt {
namespace {

using StopRequest = testing::QtTest;

void postKey(QWidget* w, int key, const QString& text) {
    QApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

TEST_F(StopRequest, EscWaitingDuringARunStopsItOtherKeysAreDropped) {
    QtUi ui;
    QLineEdit edit;
    edit.show();
    edit.setFocus();

    ui.setStoppable(true);
    postKey(&edit, Qt::Key_A, QStringLiteral("a"));
    EXPECT_FALSE(ui.stopRequested());
    EXPECT_TRUE(edit.text().isEmpty());  // the key did not reach the box
    postKey(&edit, Qt::Key_Escape, QString(QChar(27)));
    EXPECT_TRUE(ui.stopRequested());
    ui.setStoppable(false);
    EXPECT_FALSE(ui.stopRequested());

    // No run: nothing is polled or dropped.
    postKey(&edit, Qt::Key_B, QStringLiteral("b"));
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
}

}  // namespace
}  // namespace talven::qt
