// A Ui that answers from queues and logs every box shown, for tests and the batch tool.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace talven {

struct ShownBox {
    enum Kind { Message, Input, FileDialog } kind;
    std::string text;   // message text, prompt, or dialog title
    std::string title;  // box title (for file dialogs: the filter)
    int style = 0;      // message style; for file dialogs 1 when saving
};

class ScriptedUi : public Ui {
  public:
    // Answers used in order; when a queue is empty a message box answers OK (or, for Yes/No
    // boxes, No; Retry/Cancel: Cancel), an input box answers "" and a file dialog is cancelled.
    std::deque<int> buttons;
    std::deque<std::string> inputs;
    std::deque<FileDialogResult> files;

    std::vector<ShownBox> shown;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> editorFiles;  // files opened in the text editor
    int calculatorStarts = 0;
    bool editorAvailable = true;
    bool calculatorAvailable = true;
    double clock = 0;  // seconds since midnight returned by secondsSinceMidnight
    Pointer pointer = Pointer::Default;
    int flushes = 0;
    bool quitRequested = false;

    int messageBox(const std::string& text, const std::string& title, int style) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText = "") override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;
    bool openInTextEditor(const std::string& fileName) override;
    bool startCalculator() override;
    double secondsSinceMidnight() override { return clock; }
    void setPointer(Pointer shape) override { pointer = shape; }
    void flush() override { ++flushes; }
    void quit() override { quitRequested = true; }
    // Counts the polls; the poll numbered stopAtPoll (from 1; 0 never) asks the run to stop, as
    // an Esc typed at that moment would.
    int stopAtPoll = 0;
    int stopPolls = 0;
    // Asked at every poll of a run; true asks the run to stop (a script's own stop signal).
    std::function<bool()> stopPoll;
    bool stopRequested() override {
        if (stoppable() && ++stopPolls == stopAtPoll) requestStop();
        if (stoppable() && stopPoll && stopPoll()) requestStop();
        return Ui::stopRequested();
    }

    // Convenience: a file dialog answer for the given full path.
    static FileDialogResult answer(const std::string& path);
    // The texts of all message boxes shown, in order.
    std::vector<std::string> messages() const;
};

}  // namespace talven
