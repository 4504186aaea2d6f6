// Helpers for the offscreen Qt tests: one QApplication for the whole run, and synthetic mouse
// and key events sent through QApplication (so event filters and propagation happen as for
// real input).
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

namespace talven::qt::testing {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "test_qt";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Settings and application data of the tests go to Qt's test folders, never to the
        // user's own; and each test process has a home of its own, so tests running side by
        // side never see each other's settings or recovery file.
        static QTemporaryDir home;
        if (home.isValid()) {
            qputenv("HOME", home.path().toLocal8Bit());
            qunsetenv("XDG_CONFIG_HOME");
            qunsetenv("XDG_DATA_HOME");
        }
        QStandardPaths::setTestModeEnabled(true);
        auto* a = new QApplication(argc, argv);
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(11);
        QApplication::setFont(font);
        return a;
    }();
    return *instance;
}

// Base of fixtures whose members are widgets: the application exists before they do.
class QtTest : public ::testing::Test {
  protected:
    QtTest() { app(); }
};

inline void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                  Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The same at a position between pixels (a canvas point mapped through a display transform).
inline void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                  Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, mods);
    QApplication::sendEvent(w, &e);
}

inline void press(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, pos, b, b);
}
inline void release(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}
inline void click(QWidget* w, QPoint pos) {
    press(w, pos);
    release(w, pos);
}
inline void click(QWidget* w) {
    click(w, w->rect().center());
}
inline void hover(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
inline void press(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, pos, b, b);
}
inline void release(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}
inline void hover(QWidget* w, QPointF pos, Qt::MouseButtons held = Qt::NoButton) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
inline void doubleClick(QWidget* w) {
    QPoint pos = w->rect().center();
    press(w, pos);
    release(w, pos);
    mouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    release(w, pos);
}

// Types the characters one key at a time.
inline void type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        int key = ch.toUpper().unicode();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &up);
    }
}

}  // namespace talven::qt::testing
