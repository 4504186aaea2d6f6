#include "app/gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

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
    event->accept();
    QCoreApplication::exit(0);
}

Gui::Gui(Ui* externalUi)
    : ui(externalUi ? *externalUi : qtUi),
      scroll(new QScrollArea),
      canvas(new qt::QtCanvas),
      wb(*canvas, ui) {
    Designer& d = wb.designer;
    const QSize designSize(qt::toPixels(d.geometry.width), qt::toPixels(d.geometry.height));

    // The designer window fills the frame; it scrolls when the frame is smaller than its layout.
    canvas->setGround(d.backColor >= 0 ? d.backColor : 15);
    canvas->setMinimumSize(designSize);
    canvas->reserve(designSize);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(canvas);
    scroll->setObjectName(QString::fromStdString(d.name));
    window.setCentralWidget(scroll);
    window.setObjectName(QString::fromStdString(wb.frame.name));
    window.resize(designSize + QSize(0, window.menuBar()->sizeHint().height()));

    binder.setDialogOwner(&window);
    binder.bindMenuBar(window.menuBar(), wb.frame.menuBar);
    binder.bindControls(d, canvas);
    binder.bindWindow(wb.frame, &window, /*maximised=*/true);
    binder.bindWindow(d, scroll);
    // The tool dialogs, separate windows over the frame: one line each.
    binder.bindDialog(wb.naca);
    binder.bindDialog(wb.gridDialog);
    binder.bindDialog(wb.optimization);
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

    canvas->onMouseDown = [&d](int button, float x, float y) { d.mouseDown(button, x, y); };
    canvas->onMouseMove = [&d](int button, float x, float y) { d.mouseMove(button, x, y); };
    canvas->onMouseUp = [&d](int button, float x, float y) { d.mouseUp(button, x, y); };
    // Every key typed in the designer window reaches the designer first; "q" ends the program
    // and is not passed on.
    keys_ = std::make_unique<qt::KeyPreview>(scroll, [&d](char c) {
        d.keyPress(c);
        return c == 'q';
    });

    qtUi.setOwner(&window);
    qtUi.setPointerWidget(canvas);
    qtUi.setStopWidget(binder.widgetFor(d.cmd_stop));
}

Gui::~Gui() = default;

void Gui::start() {
    wb.start();
    canvas->setFocus();
}

}  // namespace talven::app
