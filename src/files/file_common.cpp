/*
 * Small helpers shared by the file commands: trimming, extension and suffix tests, recognising a
 * cancelled or empty dialog choice, building dialog requests and showing file errors.
 * rememberDialogFolder stores the folder part of the last chosen file so that the next dialog
 * opens there.
 */
#include "files/file_common.h"

#include <cctype>

#include "files/control_point_file.h"

namespace talven {

namespace files_detail {

std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

bool hasExtension(std::string_view path) {
    // Only the last component is searched, so "dir.v/file" has no extension, while "dir/file.dat"
    // has one.
    size_t sep = path.find_last_of("/\\");
    std::string_view base = sep == std::string_view::npos ? path : path.substr(sep + 1);
    return base.find('.') != std::string_view::npos;
}

bool endsWithNoCase(std::string_view s, std::string_view ending) {
    if (s.size() < ending.size()) return false;
    std::string_view tail = s.substr(s.size() - ending.size());
    for (size_t i = 0; i < ending.size(); ++i) {
        // Each char is cast to unsigned char first, because passing tolower a negative char value
        // is undefined.
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(ending[i])))
            return false;
    }
    return true;
}

bool noChoice(const FileDialogResult& result, std::string_view wildcard,
              const std::string& folder) {
    if (!result.accepted) return true;
    std::string name = trimmed(result.fileName);
    return name.empty() || name == wildcard || name == folder + std::string(wildcard);
}

FileDialogRequest dialogRequest(bool save, const std::string& title, const std::string& filter,
                                const std::string& defaultExt, const std::string& folder) {
    FileDialogRequest r;
    r.save = save;
    r.title = title;
    r.filter = filter;
    // 1 selects the first pair of the filter string.
    r.filterIndex = 1;
    r.defaultExt = defaultExt;
    r.initialDir = folder;
    return r;
}

void showWriteError(Ui& ui, const std::string& reason) {
    ui.messageBox(reason, "File error", msg::kExclamation);
}

}  // namespace files_detail

void rememberDialogFolder(DesignerHost& host, const FileDialogResult& result) {
    if (!result.accepted) return;
    std::string name = files_detail::trimmed(result.fileName);
    std::string title = files_detail::trimmed(result.fileTitle);
    if (name.empty()) return;
    // The folder is the name with the title cut off its end: "/d/a.dat" with title "a.dat" gives
    // "/d/". A title longer than the name gives an empty folder.
    size_t keep = title.size() <= name.size() ? name.size() - title.size() : 0;
    host.fileDialogFolder() = name.substr(0, keep);
}

void showFileError(Ui& ui) {
    ui.messageBox("Invalid file format or data out of range", "File error", msg::kExclamation);
}

}  // namespace talven
