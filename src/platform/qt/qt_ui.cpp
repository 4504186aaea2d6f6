/*
 * Implements Ui with Qt: modal message, input and file dialogs parented to the active window,
 * launching external editors and calculators found by name, pointer shapes, and event pumping
 * while a long run works. busy_ ties setPointer to messageBox: while the wait cursor is pushed,
 * messageBox pops it for the box and pushes it back. stopRequested pumps events through a
 * temporary filter that turns Esc or a press on the Stop widget into requestStop and drops other
 * input. nameFilters and withDefaultExtension translate the request's filter string and extension
 * into what QFileDialog takes and gives back.
 */
#include "platform/qt/qt_ui.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>

namespace talven::qt {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Semicolon lists become space lists, and *.* becomes *: " *.dat; *.*" gives "*.dat *".
QString pattern(QString p) {
    p = p.trimmed();
    QStringList parts = p.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part = part.trimmed();
        if (part == QLatin1String("*.*")) part = QStringLiteral("*");
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// Fields alternate description and pattern: "Data files (*.dat)|*.dat;*.txt|All|*.*" gives "Data
// files (*.dat *.txt)" and "All (*)". A trailing unpaired field is ignored; a string with no pair
// gives "All files (*)".
QStringList nameFilters(const std::string& filter) {
    QStringList fields = qs(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        QString desc = fields[i].trimmed();
        QString pat = pattern(fields[i + 1]);
        if (pat.isEmpty()) pat = QStringLiteral("*");
        // Qt takes the patterns from the last parentheses; a description that already ends in
        // its own patterns keeps its text, with the real patterns put in their place.
        int open = desc.lastIndexOf(QLatin1Char('('));
        if (desc.endsWith(QLatin1Char(')')) && open >= 0) desc = desc.left(open).trimmed();
        if (desc.isEmpty()) desc = pat;
        out << desc + QStringLiteral(" (") + pat + QLatin1Char(')');
    }
    if (out.isEmpty()) out << QStringLiteral("All files (*)");
    return out;
}

// Appends the extension only when the name has none: "plot" with ".dat" gives "plot.dat", "plot."
// gives "plot.dat", "plot.txt" stays. An empty name or extension, or one that is only a dot,
// returns the name unchanged.
std::string withDefaultExtension(const std::string& fileName, const std::string& ext) {
    if (ext.empty() || fileName.empty()) return fileName;
    QFileInfo info(qs(fileName));
    if (!info.suffix().isEmpty()) return fileName;
    std::string dotless = ext[0] == '.' ? ext.substr(1) : ext;
    if (dotless.empty()) return fileName;
    if (fileName.back() == '.') return fileName + dotless;
    return fileName + "." + dotless;
}

// Names tried in this order; the first that is found and starts is used.
QtUi::QtUi() {
    textEditors = {QStringLiteral("gedit"),      QStringLiteral("gnome-text-editor"),
                   QStringLiteral("mousepad"),   QStringLiteral("kate"),
                   QStringLiteral("kwrite"),     QStringLiteral("xed"),
                   QStringLiteral("pluma"),      QStringLiteral("leafpad"),
                   QStringLiteral("featherpad"), QStringLiteral("geany"),
                   QStringLiteral("xedit")};
    calculators = {QStringLiteral("gnome-calculator"),
                   QStringLiteral("kcalc"),
                   QStringLiteral("galculator"),
                   QStringLiteral("qalculate-gtk"),
                   QStringLiteral("qalculate-qt"),
                   QStringLiteral("mate-calc"),
                   QStringLiteral("xcalc")};
}

// The active window if there is one, else owner_; dialogs therefore sit over whatever window is in
// front.
QWidget* QtUi::owner() const {
    if (QWidget* active = QApplication::activeWindow()) return active;
    return owner_;
}

int QtUi::messageBox(const std::string& text, const std::string& title, int style) {
    QMessageBox box(owner());
    box.setWindowTitle(qs(title));
    box.setText(qs(text));
    // Bits 0x70 pick the icon and the low three bits the buttons; values without a case get no
    // icon, or Ok alone.
    switch (style & 0x70) {
        case 16:
            box.setIcon(QMessageBox::Critical);
            break;
        case msg::kQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case msg::kExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case msg::kInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    QMessageBox::StandardButtons buttons;
    switch (style & 7) {
        case msg::kOkCancel:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case 2:
            buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
            break;
        case 3:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case msg::kYesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case msg::kRetryCancel:
            buttons = QMessageBox::Retry | QMessageBox::Cancel;
            break;
        default:
            buttons = QMessageBox::Ok;
            break;
    }
    box.setStandardButtons(buttons);
    // The first button is the default one.
    for (QMessageBox::StandardButton b :
         {QMessageBox::Ok, QMessageBox::Abort, QMessageBox::Yes, QMessageBox::Retry}) {
        // Order of preference: Yes|No|Cancel defaults to Yes, Retry|Cancel to Retry.
        if (buttons & b) {
            box.setDefaultButton(b);
            break;
        }
    }
    // Changing the pointer to the hourglass must not leave the box without an arrow.
    bool wasBusy = busy_;
    if (wasBusy) QApplication::restoreOverrideCursor();
    int result = box.exec();
    if (wasBusy) QApplication::setOverrideCursor(Qt::WaitCursor);
    switch (result) {
        case QMessageBox::Ok:
            return button::kOk;
        case QMessageBox::Cancel:
            return button::kCancel;
        case QMessageBox::Abort:
            return 3;
        case QMessageBox::Retry:
            return button::kRetry;
        case QMessageBox::Ignore:
            return 5;
        case QMessageBox::Yes:
            return button::kYes;
        case QMessageBox::No:
            return button::kNo;
        default:
            // Closed by its close box: the answer that does nothing.
            if (buttons & QMessageBox::Cancel) return button::kCancel;
            if (buttons & QMessageBox::No) return button::kNo;
            return button::kOk;
    }
}

std::string QtUi::inputBox(const std::string& prompt, const std::string& title,
                           const std::string& defaultText) {
    bool ok = false;
    QString text = QInputDialog::getText(owner(), qs(title), qs(prompt), QLineEdit::Normal,
                                         qs(defaultText), &ok);
    // Cancel and an accepted empty text both give an empty string.
    return ok ? text.toStdString() : std::string();
}

FileDialogResult QtUi::fileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(owner(), qs(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The files are replaced without asking, as every writer of the program does.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters = nameFilters(request.filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1; an index outside the list leaves the dialog's own choice.
    int index = request.filterIndex - 1;
    if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    if (!request.defaultExt.empty()) {
        std::string ext =
            request.defaultExt[0] == '.' ? request.defaultExt.substr(1) : request.defaultExt;
        dialog.setDefaultSuffix(qs(ext));
    }
    // An initial folder that is not an existing directory is ignored.
    if (!request.initialDir.empty() && QFileInfo(qs(request.initialDir)).isDir())
        dialog.setDirectory(qs(request.initialDir));
    if (!request.fileName.empty()) dialog.selectFile(qs(request.fileName));

    FileDialogResult result;
    // Cancel, or no file chosen, returns the result as default-constructed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return result;
    std::string name = withDefaultExtension(
        QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString(), request.defaultExt);
    result.accepted = true;
    result.fileName = name;
    result.fileTitle = QFileInfo(qs(name)).fileName().toStdString();
    // Back to counting from 1; a selected filter not in the list gives 0.
    result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return result;
}

// First candidate found along searchPath (with an empty list, QStandardPaths searches the system
// path); empty if none.
QString QtUi::findProgram(const QStringList& candidates) const {
    for (const QString& name : candidates) {
        QString path = QStandardPaths::findExecutable(name, searchPath);
        if (!path.isEmpty()) return path;
    }
    return QString();
}

// Detached: the program outlives the call and is not waited for. An empty program, as findProgram
// gives when nothing is found, fails at once.
bool QtUi::start(const QString& program, const QStringList& arguments) {
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments);
}

bool QtUi::openInTextEditor(const std::string& fileName) {
    QStringList args;
    if (!fileName.empty()) {
        // A full path: a name that begins with "-" is then never read as an option.
        args << QFileInfo(qs(fileName)).absoluteFilePath();
        // opener is tried only with a file; the listed editors get the same arguments, and none at
        // all when no file is given.
        if (start(findProgram({opener}), args)) return true;
    }
    for (const QString& editor : textEditors)
        if (start(findProgram({editor}), args)) return true;
    messageBox("No text editor could be started" +
                   (fileName.empty() ? std::string(".") : " for " + fileName + ".") +
                   "\nInstall a text editor such as gedit, mousepad or kate.",
               "Text editor", msg::kExclamation);
    return false;
}

bool QtUi::startCalculator() {
    for (const QString& calculator : calculators)
        if (start(findProgram({calculator}), {})) return true;
    messageBox("No calculator program was found.\nInstall one of: " +
                   calculators.join(QStringLiteral(", ")).toStdString() + ".",
               "Calculator", msg::kExclamation);
    return false;
}

double QtUi::secondsSinceMidnight() {
    // 01:00:00.500 gives 3600.5.
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

// The wait cursor is an application override pushed once, with busy_ guarding against a second
// push; any other shape pops it first, then sets its own cursor on pointerWidget_.
void QtUi::setPointer(Pointer shape) {
    if (shape == Pointer::Hourglass) {
        if (!busy_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            busy_ = true;
        }
        return;
    }
    if (busy_) {
        QApplication::restoreOverrideCursor();
        busy_ = false;
    }
    // An unchanged shape or a missing widget only records the shape.
    if (shape == pointer_ || !pointerWidget_) {
        pointer_ = shape;
        return;
    }
    pointer_ = shape;
    switch (shape) {
        case Pointer::Cross:
            pointerWidget_->setCursor(Qt::CrossCursor);
            break;
        case Pointer::SizeAll:
            pointerWidget_->setCursor(Qt::SizeAllCursor);
            break;
        case Pointer::NoDrop:
            pointerWidget_->setCursor(Qt::ForbiddenCursor);
            break;
        case Pointer::Arrow:
            pointerWidget_->setCursor(Qt::ArrowCursor);
            break;
        default:
            pointerWidget_->unsetCursor();
            break;
    }
}

void QtUi::flush() {
    // Twice: the first pass delivers what the models' changes posted, the second the repaints
    // that those posted in turn. Mouse and keys wait until the run is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {

// While a run polls for a stop: Esc and a press on the Stop button ask for it; every other
// input event is dropped, so nothing else starts inside the run.
class StopFilter : public QObject {
  public:
    StopFilter(Ui& ui, QWidget* stopWidget) : ui_(ui), stopWidget_(stopWidget) {}

  protected:
    // true drops the event; paints, timers and posted events pass through.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ui_.requestStop();
                return true;
            case QEvent::MouseButtonPress: {
                // The press reaches the window before the widget under the pointer: look up
                // that widget by the position.
                const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                QWidget* w = QApplication::widgetAt(at);
                if (w && stopWidget_ && (w == stopWidget_ || stopWidget_->isAncestorOf(w)))
                    ui_.requestStop();
                return true;
            }
            case QEvent::KeyRelease:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            default:
                return false;
        }
    }

  private:
    Ui& ui_;
    QPointer<QWidget> stopWidget_;
};

}  // namespace

// The filter lives only for this one pass of events and is removed before returning; the base
// class then gives the answer, including any stop asked for during the pass.
bool QtUi::stopRequested() {
    if (stoppable()) {
        StopFilter filter(*this, stopWidget_);
        QCoreApplication::instance()->installEventFilter(&filter);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&filter);
    }
    return Ui::stopRequested();
}

void QtUi::quit() {
    // The flag is set first; exit(0) only tells the event loop to return 0, and this call returns
    // at once.
    quitRequested_ = true;
    QCoreApplication::exit(0);
}

}  // namespace talven::qt
