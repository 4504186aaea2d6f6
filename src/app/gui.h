// The program's windows: the main frame with its bound menu bar, the designer window (the Qt
// canvas with the designer's controls on it) as the frame's central widget, the tool dialogs as
// separate windows, and the workbench models behind them all.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QScrollArea>
#include <QSettings>
#include <functional>
#include <memory>

#include "app/history_window.h"
#include "app/wall_pressure_window.h"
#include "designer/workbench.h"
#include "platform/qt/binder.h"
#include "platform/qt/key_preview.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_ui.h"

class QApplication;

namespace talven::app {

// Style and font the twips layout was made for (a narrow sans serif of 10 pixels).
void prepareApplication(QApplication& app);

// The main frame: closing it by its close box ends the program without asking (onClose runs
// first).
class FrameWindow : public QMainWindow {
  public:
    using QMainWindow::QMainWindow;
    std::function<void()> onClose;

  protected:
    void closeEvent(QCloseEvent* event) override;
};

// A window rectangle moved (and, if need be, shrunk) so that it lies inside the screen area.
QRect fitInside(const QRect& window, const QRect& screen);

class Gui {
  public:
    // With ui null the program's own QtUi answers; tests pass a ScriptedUi.
    explicit Gui(Ui* ui = nullptr);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Shows the frame and the designer and loads the designer (the about message), then offers
    // to restore curves a quit left in the recovery file.
    void start();

    // Settings kept between runs, in the user's QSettings of the program: "Recent files" (saved
    // whenever the list changes) and the frame's place and size (saved here, as the program
    // ends).
    void saveSettings();
    QSettings& settings() { return *settings_; }

    qt::QtUi qtUi;
    Ui& ui;
    FrameWindow window;
    QScrollArea* scroll;   // the designer window, the frame's central widget
    qt::QtCanvas* canvas;  // its client area
    Workbench wb;
    qt::Binder binder;
    // "Optimisation history", opened by a run through wb.history.show().
    std::unique_ptr<HistoryWindow> historyWindow;
    // "Wall pressure", opened when a run's first display evaluation of a flow fills it.
    std::unique_ptr<WallPressureWindow> wallPressureWindow;

  private:
    void restoreSettings();

    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<qt::KeyPreview> keys_;
};

}  // namespace talven::app
