// The TALVEN program: the window models of the workbench with their Qt views.
#include <QApplication>

#include "app/gui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    talven::app::prepareApplication(app);
    talven::app::Gui gui;
    gui.start();
    if (gui.qtUi.quitRequested()) {  // "q" or Exit before the event loop ran
        gui.saveSettings();
        return 0;
    }
    const int status = app.exec();
    gui.saveSettings();
    return status;
}
