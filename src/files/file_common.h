// Small pieces the three file commands share.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui.h"

namespace talven::files_detail {

// The text without surrounding blanks.
std::string trimmed(std::string_view s);

// True when the file-name part of path (after the last / or \) contains a dot.
bool hasExtension(std::string_view path);

// True when the last three characters of s equal ending, ignoring letter case.
bool endsWithNoCase(std::string_view s, std::string_view ending);

// True when the dialog returned no usable choice: cancelled, empty, or the wildcard it was
// preset with ("*.bez", or the folder followed by it).
bool noChoice(const FileDialogResult& result, std::string_view wildcard, const std::string& folder);

// The file dialog request of the shared dialog.
FileDialogRequest dialogRequest(bool save, const std::string& title, const std::string& filter,
                                const std::string& defaultExt, const std::string& folder);

// A write failure: "<reason>" in a box titled "File error" with the exclamation icon.
void showWriteError(Ui& ui, const std::string& reason);

}  // namespace talven::files_detail
