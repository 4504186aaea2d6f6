// talven-screenshot OUT.png FOLDER: the designer at work, for the README. Under a display (a
// virtual one, see scripts/screenshot.sh) the whole program comes up as a user sees it; a data
// file of a wing-like arch is opened, a Bezier curve of six points fitted over it, and the
// potential flow under the curve drawn as a display evaluation draws it; then the frame is
// grabbed.
// Message boxes are answered by a script, so nothing waits for a hand. FOLDER takes the data
// file and the run's logs.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/gui.h"
#include "files/data_file.h"
#include "flow/objective.h"
#include "platform/headless/scripted_ui.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: talven-screenshot OUT.png FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    talven::app::prepareApplication(app);
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "talven-screenshot: cannot enter %s\n", argv[2]);
        return 2;
    }

    // 60 measured points of an arch with a little scatter.
    const std::string data = "arch.dat";
    {
        std::ofstream f(data);
        for (int i = 0; i < 60; ++i) {
            const double t = i / 59.0;
            const double x = -90 + 180 * t;
            const double y = 55 * std::sin(M_PI * t) * (1 - 0.35 * t) + 1.5 * std::sin(37.0 * i);
            f << i + 1 << " " << x << " " << y << "\n";
        }
    }

    talven::ScriptedUi ui;
    talven::app::Gui gui(&ui);
    gui.start();
    talven::Workbench& wb = gui.wb;
    if (!talven::readDataFile(wb.designer, data)) {
        std::fprintf(stderr, "talven-screenshot: the data file was not read\n");
        return 1;
    }
    wb.curveFit.show();
    wb.curveFit.Text1.setText("200");
    wb.curveFit.Text3.setText("6");
    wb.curveFit.Command1.click();
    wb.curveFit.hide();
    // The potential flow under the fitted curve, drawn as a display evaluation draws it.
    talven::Designer& d = wb.designer;
    const talven::CurveSet& doc = d.doc();
    std::vector<float> xs, ys;
    for (int i = 0; i <= doc.segments; ++i) {
        xs.push_back(doc.curveX[i][1]);
        ys.push_back(doc.curveY[i][1]);
    }
    talven::ObjectiveSetup setup;
    setup.problem = talven::ProblemKind::FiniteDifference;
    setup.printFlowTxt = false;
    float value = 0, rowSpacing = 0;
    talven::evalObjective(d, setup, xs.data(), ys.data(), doc.segments, 1, value, 40, 20, 1.0f, 0,
                          1.2f, rowSpacing);

    // Let the frame settle at its size and paint, then take it.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
    if (!gui.window.grab().save(out)) {
        std::fprintf(stderr, "talven-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", out.toLocal8Bit().constData());
    return 0;
}
