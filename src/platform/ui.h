// Every interaction that leaves the window models: message and input boxes, file dialogs,
// starting other programs, the clock, the pointer shape and the immediate repaint of the status
// panel during long runs. The GUI implements it with Qt; tests and the batch tool use
// ScriptedUi, which answers from a queue and never blocks.
#pragma once

#include <string>

namespace talven {

// Message box styles: buttons plus icon, summed (36 = Yes/No with the question icon).
namespace msg {
constexpr int kOkOnly = 0;
constexpr int kOkCancel = 1;
constexpr int kYesNo = 4;
constexpr int kRetryCancel = 5;
constexpr int kQuestion = 32;
constexpr int kExclamation = 48;
constexpr int kInformation = 64;
}  // namespace msg

// Buttons a message box returns.
namespace button {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kRetry = 4;
constexpr int kYes = 6;
constexpr int kNo = 7;
}  // namespace button

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;      // "Text (*.txt)|*.txt|All files (*.*)|*.*": description|pattern pairs
    int filterIndex = 1;     // counted from 1
    std::string defaultExt;  // without the dot
    std::string initialDir;
    std::string fileName;  // proposed name
};

struct FileDialogResult {
    bool accepted = false;
    std::string fileName;   // full path
    std::string fileTitle;  // the name without its folder
    int filterIndex = 0;    // the type chosen in the dialog, counted from 1; 0 when not known
};

enum class Pointer { Default, Arrow, Cross, SizeAll, NoDrop, Hourglass };

class Ui {
  public:
    virtual ~Ui() = default;
    // Shows a message box and returns the button pressed (button::k...).
    virtual int messageBox(const std::string& text, const std::string& title, int style) = 0;
    // Shows an input box; returns the text typed, or "" when cancelled.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText = "") = 0;
    virtual FileDialogResult fileDialog(const FileDialogRequest& request) = 0;
    // Opens a file in the desktop's text editor. The name is passed as one argument, never
    // through a shell. False (after telling the user) when no editor could be started.
    virtual bool openInTextEditor(const std::string& fileName) = 0;
    // Starts a calculator program. False (after telling the user) when none exists.
    virtual bool startCalculator() = 0;
    // Seconds since midnight, local time.
    virtual double secondsSinceMidnight() = 0;
    // The pointer shape over the designer's canvas.
    virtual void setPointer(Pointer shape) = 0;
    // Repaints what the models changed at once, without taking user input: long runs call it
    // after updating the status line and the progress bar.
    virtual void flush() = 0;
    // Ends the program (the exit command, the "q" key).
    virtual void quit() = 0;

    // A long run the user may end early (Esc, the "Stop" button of the status panel):
    // setStoppable(true) at its start forgets any earlier request, setStoppable(false) at its
    // end. The run polls stopRequested between evaluations; the Qt version takes the Esc key and
    // Stop clicks that are waiting there (and no other input).
    virtual void setStoppable(bool on) {
        stoppable_ = on;
        stopRequest_ = false;
    }
    bool stoppable() const { return stoppable_; }
    // Asks the run going on to stop; nothing happens when none is going.
    void requestStop() {
        if (stoppable_) stopRequest_ = true;
    }
    virtual bool stopRequested() { return stopRequest_; }

  private:
    bool stoppable_ = false;
    bool stopRequest_ = false;
};

}  // namespace talven
