/*
 * Implements the test Ui's boxes: each call first logs what was shown, in `shown`, then takes the
 * next answer from its queue or falls back to a default, so a test can queue answers ahead and
 * check the log afterwards.
 */
#include "platform/headless/scripted_ui.h"

namespace talven {

int ScriptedUi::messageBox(const std::string& text, const std::string& title, int style) {
    shown.push_back({ShownBox::Message, text, title, style});
    if (!buttons.empty()) {
        int b = buttons.front();
        buttons.pop_front();
        return b;
    }
    // `style & 7` keeps only the low three bits, the button set; with an empty queue a Yes/No box
    // answers No and an OK/Cancel box Cancel.
    switch (style & 7) {
        case msg::kYesNo:
            return button::kNo;
        case msg::kRetryCancel:
            return button::kCancel;
        case msg::kOkCancel:
            return button::kCancel;
        default:
            return button::kOk;
    }
}

std::string ScriptedUi::inputBox(const std::string& prompt, const std::string& title,
                                 const std::string&) {
    shown.push_back({ShownBox::Input, prompt, title, 0});
    if (inputs.empty()) return "";
    std::string s = inputs.front();
    inputs.pop_front();
    return s;
}

FileDialogResult ScriptedUi::fileDialog(const FileDialogRequest& request) {
    // File dialogs reuse the log fields: text holds the title, title the filter, and style is 1
    // when saving.
    shown.push_back({ShownBox::FileDialog, request.title, request.filter, request.save ? 1 : 0});
    fileRequests.push_back(request);
    if (files.empty()) return {};
    FileDialogResult r = files.front();
    files.pop_front();
    return r;
}

bool ScriptedUi::openInTextEditor(const std::string& fileName) {
    if (!editorAvailable) return false;
    editorFiles.push_back(fileName);
    return true;
}

bool ScriptedUi::startCalculator() {
    if (!calculatorAvailable) return false;
    ++calculatorStarts;
    return true;
}

FileDialogResult ScriptedUi::answer(const std::string& path) {
    FileDialogResult r;
    r.accepted = true;
    r.fileName = path;
    // The title is what follows the last '/': "/data/grid.txt" gives "grid.txt", and a path with
    // no slash is its own title.
    auto slash = path.find_last_of('/');
    r.fileTitle = slash == std::string::npos ? path : path.substr(slash + 1);
    return r;
}

std::vector<std::string> ScriptedUi::messages() const {
    std::vector<std::string> out;
    for (const auto& b : shown)
        if (b.kind == ShownBox::Message) out.push_back(b.text);
    return out;
}

}  // namespace talven
