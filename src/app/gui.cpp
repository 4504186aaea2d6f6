#include "app/gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

#include "platform/qt/icons.h"
#include "platform/qt/twips.h"

namespace talven::app {

void prepareApplication(QApplication& app) {
    app.setStyle(QStringLiteral("Fusion"));
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    // A narrow face where there is one: the captions were laid out for a narrow system font.
    font.setStretch(QFont::SemiCondensed);
    app.setFont(font);
    app.setApplicationName(QStringLiteral("TALVEN"));
    // The program icon: a control polygon with its points.
    QIcon icon;
    for (int side : {16, 32, 48}) icon.addPixmap(qt::toolPixmap("showpoints", side));
    app.setWindowIcon(icon);
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    if (onClose) onClose();
    event->accept();
    QCoreApplication::exit(0);
}

Gui::Gui(Ui* externalUi)
    : ui(externalUi ? *externalUi : qtUi),
      designerView(new QWidget),
      canvas(new qt::QtCanvas),
      scroll(new QScrollArea),
      panel(new QWidget),
      wb(*canvas, ui),
      settings_(std::make_unique<QSettings>(QStringLiteral("TALVEN"), QStringLiteral("TALVEN"))) {
    Designer& d = wb.designer;
    const QSize designSize(qt::toPixels(d.geometry.width), qt::toPixels(d.geometry.height));
    buildDesignerView();
    window.setCentralWidget(designerView);
    window.setObjectName(QString::fromStdString(wb.frame.name));
    window.resize(designSize + QSize(0, window.menuBar()->sizeHint().height()));

    binder.setDialogOwner(&window);
    binder.bindMenuBar(window.menuBar(), wb.frame.menuBar);
    binder.bindControls(d, panel->findChild<QWidget*>(QStringLiteral("designerControls")));
    restoreSettings();
    binder.bindWindow(d, designerView);
    // The tool dialogs, separate windows over the frame: one line each.
    binder.bindDialog(wb.naca);
    binder.bindDialog(wb.gridDialog);
    binder.bindDialog(wb.calculation);
    binder.bindDialog(wb.curveFit);
    binder.bindDialog(wb.optimization);
    binder.bindDialog(wb.airfoilFit);
    historyWindow = std::make_unique<HistoryWindow>(wb.history, &window);
    wb.history.onShow = [this, placed = false]() mutable {
        if (!placed) {  // first shown at the frame's top right, over the point table's side
            placed = true;
            const QRect frame = window.geometry();
            historyWindow->move(frame.right() - historyWindow->width() - 24, frame.top() + 60);
        }
        historyWindow->show();
        historyWindow->raise();
    };
    wallPressureWindow = std::make_unique<WallPressureWindow>(wb.wallPressure, &window);
    wb.wallPressure.onShow = [this, placed = false]() mutable {
        if (!placed) {  // first shown below the history window
            placed = true;
            const QRect frame = window.geometry();
            int top = frame.top() + 60 + historyWindow->frameGeometry().height() + 8;
            // and below the run's progress line and Stop button, where the screen has room.
            if (const QWidget* stop = binder.widgetFor(wb.designer.cmd_stop)) {
                const int below = stop->mapToGlobal(QPoint(0, stop->height())).y() + 8;
                const QScreen* screen = window.screen();
                const int room = screen ? screen->availableGeometry().bottom() : frame.bottom();
                if (below > top && below + wallPressureWindow->frameGeometry().height() <= room)
                    top = below;
            }
            wallPressureWindow->move(frame.right() - wallPressureWindow->width() - 24, top);
        }
        wallPressureWindow->show();
        wallPressureWindow->raise();
    };

    canvas->onMouseDown = [&d](int button, float x, float y) { d.mouseDown(button, x, y); };
    canvas->onMouseMove = [&d](int button, float x, float y) { d.mouseMove(button, x, y); };
    canvas->onMouseUp = [&d](int button, float x, float y) { d.mouseUp(button, x, y); };
    // Every key typed in the designer window reaches the designer first; "q" ends the program
    // and is not passed on.
    keys_ = std::make_unique<qt::KeyPreview>(designerView, [&d](char c) {
        d.keyPress(c);
        return c == 'q';
    });

    qtUi.setOwner(&window);
    qtUi.setPointerWidget(canvas);
    qtUi.setStopWidget(binder.widgetFor(d.cmd_stop));

    // Unsaved curves go to the recovery file as the program ends, by any of its three ways.
    wb.recoveryFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    window.onClose = [this] {
        wb.writeRecovery();
        saveSettings();
    };
    wireCanvasCommands();
}

QRect fitInside(const QRect& window, const QRect& screen) {
    if (screen.isEmpty()) return window;
    const int w = std::min(window.width(), screen.width());
    const int h = std::min(window.height(), screen.height());
    const int x = std::clamp(window.x(), screen.left(), screen.right() - w + 1);
    const int y = std::clamp(window.y(), screen.top(), screen.bottom() - h + 1);
    return QRect(x, y, w, h);
}

// The frame starts maximised, unless an earlier run ended with it at a place of its own.
void Gui::restoreSettings() {
    std::vector<std::string> recent;
    for (const QString& name : settings_->value(QStringLiteral("recentFiles")).toStringList())
        recent.push_back(name.toStdString());
    wb.frame.setRecentFiles(recent);
    wb.frame.onRecentFilesChanged = [this] {
        QStringList names;
        for (const std::string& n : wb.frame.recentFiles()) names << QString::fromStdString(n);
        settings_->setValue(QStringLiteral("recentFiles"), names);
        settings_->sync();
    };

    const QRect placed = settings_->value(QStringLiteral("frame/geometry")).toRect();
    const bool maximised = settings_->value(QStringLiteral("frame/maximised"), true).toBool();
    if (!maximised && placed.isValid()) {
        QScreen* screen = window.screen();
        window.setGeometry(fitInside(placed, screen ? screen->availableGeometry() : QRect()));
        binder.bindWindow(wb.frame, &window, /*maximised=*/false);
    } else {
        binder.bindWindow(wb.frame, &window, /*maximised=*/true);
    }
}

void Gui::saveSettings() {
    settings_->setValue(QStringLiteral("frame/maximised"), window.isMaximized());
    settings_->setValue(QStringLiteral("frame/geometry"), window.normalGeometry());
    settings_->sync();
}

Gui::~Gui() = default;

void Gui::start() {
    wb.start();
    canvas->setFocus();
}

}  // namespace talven::app
