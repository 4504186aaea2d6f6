// The TALVEN program: the window models of the workbench with their Qt views.
#include <QApplication>

#include "app/gui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    talven::app::prepareApplication(app);
    talven::app::Gui gui;
    gui.start();
    if (gui.qtUi.quitRequested()) return 0;  // "q" or Exit before the event loop ran
    return app.exec();
}
