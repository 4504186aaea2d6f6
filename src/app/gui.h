// The program's windows: the main frame with its bound menu bar, the designer window (the Qt
// canvas with the designer's controls on it) as the frame's central widget, the tool dialogs as
// separate windows, and the workbench models behind them all.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QRect>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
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
    // The designer window, the frame's central widget: the canvas takes all the room beside
    // the panel of the point table, the curve options and the toolbox, which keeps its layout
    // and scrolls within itself where its rows do not fit.
    QWidget* designerView;
    qt::QtCanvas* canvas;  // the canvas frame's picture, fitted to its room
    QScrollArea* scroll;   // the panel
    QWidget* panel;        // holds the designer's controls right of the canvas frame
    Workbench wb;
    qt::Binder binder;
    // "Optimisation history", opened by a run through wb.history.show().
    std::unique_ptr<HistoryWindow> historyWindow;
    // "Wall pressure", opened when a run's first display evaluation of a flow fills it.
    std::unique_ptr<WallPressureWindow> wallPressureWindow;

    // ---- Canvas commands of the Qt program ----
    // Views of the canvas, no part of the document (so no items of the frame's menu model):
    // "Save picture..." (File), "Copy picture" (Edit, Ctrl+Shift+C), "Fit canvas" (View, Home).
    QAction* savePictureAction = nullptr;
    QAction* copyPictureAction = nullptr;
    QAction* fitCanvasAction = nullptr;
    // "Save picture...": SVG (the picture talven-cli render makes) or PNG at the screen's
    // resolution or a width typed in. False when cancelled or refused.
    bool savePicture();
    // Ctrl+Shift+C: the canvas picture, as the screen shows it whole, to the clipboard.
    void copyPicture();
    // The width in device pixels the whole canvas has on the screen now.
    int screenPictureWidth() const;
    // The interval of the recovery file's timer (60 s; TALVEN_AUTOSAVE_MS overrides it).
    QTimer* autosaveTimer = nullptr;

  private:
    void restoreSettings();
    void buildDesignerView();
    void wireCanvasCommands();

    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<qt::KeyPreview> keys_;
    std::unique_ptr<QObject> nudgeKeys_;
};

}  // namespace talven::app
