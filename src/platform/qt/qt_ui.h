// The Ui services with Qt: message, input and file dialogs, starting the text editor and the
// calculator (one argument, never through a shell), the clock, the pointer over the canvas and
// the immediate repaint that long runs ask for.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "platform/ui.h"

namespace talven::qt {

class QtUi : public Ui {
  public:
    QtUi();

    int messageBox(const std::string& text, const std::string& title, int style) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText = "") override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;
    bool openInTextEditor(const std::string& fileName) override;
    bool startCalculator() override;
    double secondsSinceMidnight() override;
    void setPointer(Pointer shape) override;
    void flush() override;
    void quit() override;
    // Between evaluations of a run: takes the waiting Esc keys and clicks on the Stop button
    // (every other key and click of that moment is dropped), repaints, then reports.
    bool stopRequested() override;

    // The window that boxes belong to, and the widget whose pointer setPointer shapes.
    void setOwner(QWidget* owner) { owner_ = owner; }
    void setPointerWidget(QWidget* widget) { pointerWidget_ = widget; }
    // The "Stop" button of the status panel.
    void setStopWidget(QWidget* widget) { stopWidget_ = widget; }
    bool quitRequested() const { return quitRequested_; }

    // Where and what to look for when starting programs: the desktop's opener first, then the
    // text editors in order; the calculators in order. An empty search path means PATH.
    QString opener = QStringLiteral("xdg-open");
    QStringList textEditors;
    QStringList calculators;
    QStringList searchPath;

    // The first of the candidates found as an executable, or "" when none is.
    QString findProgram(const QStringList& candidates) const;

  private:
    QWidget* owner() const;
    bool start(const QString& program, const QStringList& arguments);

    QPointer<QWidget> owner_;
    QPointer<QWidget> pointerWidget_;
    QPointer<QWidget> stopWidget_;
    bool busy_ = false;
    bool quitRequested_ = false;
    Pointer pointer_ = Pointer::Default;
};

// "desc|pattern|desc|pattern" as Qt name filters ("desc (pattern)"); the pattern "*.*" means every
// file, as it does on the systems these filters come from.
QStringList nameFilters(const std::string& filter);
// The name with ".ext" appended when it has no extension of its own (ext without its dot).
std::string withDefaultExtension(const std::string& fileName, const std::string& ext);

}  // namespace talven::qt
