// The designer window's layout in the Qt program and the commands of its canvas: the canvas
// fitted to the room beside the panel, the controls of the panel at their twips places, the
// arrow keys, pictures of the canvas and the recovery file's timer.
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/gui.h"
#include "platform/headless/recording_canvas.h"
#include "platform/qt/twips.h"
#include "platform/text_file.h"

namespace talven::app {

namespace {

// The panel begins a little left of its leftmost control (the "Draw mode" frame at 8619 twips).
constexpr int kPanelLeftTwips = 8520;

// The arrow keys move the picked control point while no text cell has the focus (Shift: 1
// world unit, Ctrl: 0.01, otherwise 0.1); a cell taking the focus picks its row's point.
class NudgeKeys : public QObject {
  public:
    NudgeKeys(Gui& gui) : QObject(nullptr), gui_(gui) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~NudgeKeys() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !gui_.designerView) return false;
        if (event->type() == QEvent::FocusIn) {
            Designer& d = gui_.wb.designer;
            for (int r = 0; r < 26; ++r)
                if (widget == gui_.binder.widgetFor(d.xct[r]) ||
                    widget == gui_.binder.widgetFor(d.yct[r]))
                    d.pickRow(r);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        if (widget != gui_.designerView && !gui_.designerView->isAncestorOf(widget) &&
            widget != &gui_.window)
            return false;
        if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        double dx = 0, dy = 0;
        switch (key->key()) {
            case Qt::Key_Left:
                dx = -1;
                break;
            case Qt::Key_Right:
                dx = 1;
                break;
            case Qt::Key_Up:
                dy = 1;
                break;  // world y grows upwards
            case Qt::Key_Down:
                dy = -1;
                break;
            default:
                return false;
        }
        const double step = key->modifiers() & Qt::ShiftModifier     ? 1.0
                            : key->modifiers() & Qt::ControlModifier ? 0.01
                                                                     : 0.1;
        if (!gui_.wb.designer.nudgePoint(dx * step, dy * step)) return false;
        gui_.canvas->setFocus();
        return true;
    }

  private:
    Gui& gui_;
};

}  // namespace

void Gui::buildDesignerView() {
    Designer& d = wb.designer;
    const QSize designSize(qt::toPixels(d.geometry.width), qt::toPixels(d.geometry.height));
    const int panelLeft = qt::toPixels(kPanelLeftTwips);
    QPalette ground;
    ground.setColor(QPalette::Window, qt::qColor(d.backColor >= 0 ? d.backColor : 15));

    // The panel: the controls keep their places; only the part right of panelLeft is shown.
    panel->setFixedSize(designSize.width() - panelLeft, designSize.height());
    panel->setPalette(ground);
    panel->setAutoFillBackground(true);
    auto* controls = new QWidget(panel);
    controls->setObjectName(QStringLiteral("designerControls"));
    controls->setGeometry(-panelLeft, 0, designSize.width(), designSize.height());
    scroll->setWidget(panel);
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setPalette(ground);
    scroll->setBackgroundRole(QPalette::Window);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setFixedWidth(panel->width() +
                          scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    scroll->setMinimumHeight(60);

    // The canvas: the canvas frame of the document, fitted; drawing stays inside it.
    const CurveSet& doc = d.doc();
    canvas->setGround(d.backColor >= 0 ? d.backColor : 15);
    canvas->reserve(designSize);
    const Geometry& area = d.Shape1.geometry;
    canvas->setDrawingArea(static_cast<float>(area.left), static_cast<float>(area.top),
                           static_cast<float>(area.left + area.width),
                           static_cast<float>(area.top + area.height));
    canvas->setCanvasRect(
        QRectF(QPointF(doc.viewLeft, doc.viewTop), QPointF(doc.viewRight, doc.viewBottom)));
    canvas->setMinimumSize(160, 120);
    canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The canvas frame, the zero axes and the pointer markers are drawn over the canvas through
    // its display transform.
    auto map = [c = canvas](double x, double y) { return c->toWidget(x, y); };
    for (const Control* c :
         {static_cast<const Control*>(&d.Shape1), static_cast<const Control*>(&d.line_x0),
          static_cast<const Control*>(&d.line_y0), static_cast<const Control*>(&d.Line2),
          static_cast<const Control*>(&d.Line3)})
        binder.placeOn(*c, canvas, map);
    canvas->onViewChanged = [this] {
        binder.replaceMapped();
        wb.designer.setHitScale(static_cast<float>(canvas->transform().magnification()));
    };

    // The point table's cells are wider than their twips places, the row numbers narrower, so
    // that a cell shows numbers such as "-137.8667" whole in the panel's face.
    auto columns = [](double from0, double from1, double to0, double to1) {
        const double a = (to1 - to0) / (from1 - from0);
        return [a, b = to0 - a * from0](double x, double y) {
            return QPointF((a * x + b) / qt::kTwipsPerPixel, y / qt::kTwipsPerPixel);
        };
    };
    for (int r = 0; r < 26; ++r) {
        binder.placeOn(d.pts[r], nullptr, columns(75, 450, 0, 270));
        binder.placeOn(d.xct[r], nullptr, columns(585, 1200, 285, 1155));
        binder.placeOn(d.yct[r], nullptr, columns(1305, 1920, 1185, 2055));
    }
    for (const Label& header : d.Label15)
        binder.placeOn(header, nullptr, columns(840, 1980, 690, 1830));

    auto* layout = new QHBoxLayout(designerView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas, 1);
    layout->addWidget(scroll, 0);
    designerView->setObjectName(QString::fromStdString(d.name));
    designerView->setPalette(ground);
    designerView->setAutoFillBackground(true);
}

void Gui::wireCanvasCommands() {
    // The picture and view commands join the bound menus: "Save picture..." after the DXF
    // item, "Copy picture" at the end of Edit, "Fit canvas" under a line at the end of View.
    auto menuOf = [this](const MenuItem& item) {
        QAction* a = binder.actionFor(item);
        return a ? a->menu() : nullptr;
    };
    if (QMenu* file = menuOf(wb.frame.mnu_file)) {
        savePictureAction = new QAction(QStringLiteral("Save picture..."), file);
        const QList<QAction*> items = file->actions();
        const qsizetype dxf = items.indexOf(binder.actionFor(wb.frame.mnu_savdxf));
        file->insertAction(dxf >= 0 && dxf + 1 < items.size() ? items[dxf + 1] : nullptr,
                           savePictureAction);
        QObject::connect(savePictureAction, &QAction::triggered, file, [this] { savePicture(); });
    }
    if (QMenu* edit = menuOf(wb.frame.mnu_ed)) {
        copyPictureAction = edit->addAction(QStringLiteral("Copy picture"));
        copyPictureAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
        QObject::connect(copyPictureAction, &QAction::triggered, edit, [this] { copyPicture(); });
    }
    if (QMenu* view = menuOf(wb.frame.mnu_view)) {
        view->addSeparator();
        fitCanvasAction = view->addAction(QStringLiteral("Fit canvas"));
        fitCanvasAction->setShortcut(QKeySequence(Qt::Key_Home));
        QObject::connect(fitCanvasAction, &QAction::triggered, view,
                         [this] { canvas->fitCanvas(); });
    }
    nudgeKeys_ = std::make_unique<NudgeKeys>(*this);

    // Unsaved changes go to the recovery file every minute, when there are new ones.
    autosaveTimer = new QTimer(&window);
    int interval = 60000;
    if (const char* ms = std::getenv("TALVEN_AUTOSAVE_MS")) {
        const int asked = std::atoi(ms);
        if (asked >= 100) interval = asked;
    }
    autosaveTimer->setInterval(interval);
    QObject::connect(autosaveTimer, &QTimer::timeout, &window, [this] { wb.autosaveRecovery(); });
    autosaveTimer->start();
}

int Gui::screenPictureWidth() const {
    const double shown = canvas->transform().scale() / canvas->transform().magnification() *
                         canvas->transform().canvas().width();
    return std::max(16, static_cast<int>(std::lround(shown * canvas->devicePixelRatioF())));
}

bool Gui::savePicture() {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save picture";
    request.filter = "SVG picture (*.svg)|*.svg|PNG picture (*.png)|*.png";
    request.defaultExt = "svg";
    request.initialDir = wb.frame.fileDialogFolder;
    const FileDialogResult chosen = ui.fileDialog(request);
    if (!chosen.accepted || chosen.fileName.empty()) return false;
    const QString name = QString::fromStdString(chosen.fileName);
    const CurveSet& doc = wb.designer.doc();
    if (QFileInfo(name).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0) {
        const std::string typed = ui.inputBox("Width of the picture in pixels:", "Save picture",
                                              std::to_string(screenPictureWidth()));
        if (typed.empty()) return false;
        bool whole = false;
        const int width = QString::fromStdString(typed).trimmed().toInt(&whole);
        if (!whole || width < 16 || width > 16384) {
            ui.messageBox("The width must be a whole number from 16 to 16384.", "Save picture",
                          msg::kExclamation);
            return false;
        }
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || !canvas->picture(width).save(&file, "PNG") ||
            !file.commit()) {
            ui.messageBox("The picture could not be written to " + chosen.fileName + ".",
                          "Save picture", msg::kExclamation);
            return false;
        }
        return true;
    }
    const std::string svg =
        renderSvg(canvas->items(), doc.viewLeft, doc.viewTop, doc.viewRight, doc.viewBottom);
    std::string error;
    if (!saveFile(chosen.fileName, svg, &error)) {
        ui.messageBox(error, "Save picture", msg::kExclamation);
        return false;
    }
    return true;
}

void Gui::copyPicture() {
    const qreal ratio = canvas->devicePixelRatioF();
    QImage picture = canvas->picture(
        static_cast<int>(std::lround(screenPictureWidth() / std::max<qreal>(ratio, 1.0))), ratio);
    QApplication::clipboard()->setImage(picture);
}

}  // namespace talven::app
