// The Qt Ui services that can run without a person: file dialog filters and extensions, and
// starting programs with the file name as one argument, never through a shell.
#include <gtest/gtest.h>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <string>
#include <vector>

#include "platform/qt/qt_ui.h"
#include "qt/qt_test_support.h"

namespace talven::qt {
namespace {

// Each filter string holds description|pattern pairs. A semicolon list of patterns becomes
// blank-separated inside the parentheses, and "*.*" becomes "*". An empty description takes the
// pattern as its name, an empty pattern takes "*", and an empty string gives the single "All files
// (*)" entry.
TEST(FileDialogFilters, DescriptionPatternPairsBecomeQtNameFilters) {
    struct Case {
        std::string filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Control points (*.bez)|*.bez|All files (*.*)|*.*",
         {"Control points (*.bez)", "All files (*)"}},
        {"Data|*.dat;*.txt", {"Data (*.dat *.txt)"}},
        {"Text (*.txt)|*.dat", {"Text (*.dat)"}},  // the pattern field decides
        {"|*.bez", {"*.bez (*.bez)"}},
        {"", {"All files (*)"}},
        {"Odd|", {"Odd (*)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(nameFilters(c.filter), c.expected) << c.filter;
}

// An extension is added only where the last part of the path has none. A trailing dot counts as
// none, and a dot in a folder name such as "v1.2" does not count. A leading dot on the extension
// is not doubled, and an empty extension leaves the name as it is.
TEST(FileDialogFilters, DefaultExtensionOnlyWhenTheNameHasNone) {
    struct Case {
        const char *name, *ext, *expected;
    };
    const Case cases[] = {
        {"/tmp/wing", "bez", "/tmp/wing.bez"},  {"/tmp/wing.dat", "bez", "/tmp/wing.dat"},
        {"/tmp/wing.", "bez", "/tmp/wing.bez"}, {"/tmp/v1.2/wing", ".bez", "/tmp/v1.2/wing.bez"},
        {"/tmp/wing", "", "/tmp/wing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withDefaultExtension(c.name, c.ext), c.expected) << c.name;
}

// A Ui whose boxes are recorded instead of shown.
class RecordingQtUi : public QtUi {
  public:
    std::vector<std::string> boxes;
    // Answers OK without showing anything, so a call that would wait for a person goes on at once;
    // the text is kept for the tests to check.
    int messageBox(const std::string& text, const std::string&, int) override {
        boxes.push_back(text);
        return button::kOk;
    }
};

// Scratch folders in the working folder (the build folder under CTest): /tmp may forbid running
// programs.
QString scratchTemplate() {
    // QTemporaryDir replaces the trailing XXXXXX with unique characters, so each test gets a
    // folder of its own.
    return QDir::current().filePath(QStringLiteral("qtui-XXXXXX"));
}

// Writes an executable script that records each argument it gets on a line of its own.
QString fakeProgram(const QTemporaryDir& dir, const QString& name) {
    QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes its arguments, one per line, to "<name>.args" beside itself. That file
    // appears only once the program has really run, which is what waitForArgs polls for; a run
    // with no arguments still creates it, empty.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                .arg(dir.filePath(name + QStringLiteral(".args")))
                .toUtf8());
    f.close();
    // Without the owner's execute bit the script could not be started as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList waitForArgs(const QString& file) {
    // Polls up to 200 times at 25 ms, about 5 seconds, for the started program to create the file.
    // The extra 50 ms gives it time to finish writing after the file appears.
    for (int i = 0; i < 200 && !QFileInfo::exists(file); ++i) QThread::msleep(25);
    QThread::msleep(50);
    QFile f(file);
    // A file that never appeared gives a one-line marker that no expected list matches, so the
    // comparison fails with a readable value.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<not started>")};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // printf ends every argument with a newline, so the split leaves one empty last piece.
    // Dropping it gives one entry per argument, and an empty list for an empty file, as in the
    // calc2 case.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

TEST(ProgramStart, TheFileNameReachesTheOpenerAsOneArgument) {
    // Creates the one offscreen QApplication, which these plain TEST cases would otherwise not
    // have.
    testing::app();
    QTemporaryDir dir(scratchTemplate());
    ASSERT_TRUE(dir.isValid());
    fakeProgram(dir, QStringLiteral("opener"));
    RecordingQtUi ui;
    // Program names are looked up in the scratch folder, where the fake script lives.
    ui.searchPath = {dir.path()};
    ui.opener = QStringLiteral("opener");
    // Blanks, quotes, a semicolon and a leading minus stay inside the one argument.
    const std::string name = dir.filePath(QStringLiteral("-x a'b; rm -rf c.dat")).toStdString();
    EXPECT_TRUE(ui.openInTextEditor(name));
    EXPECT_EQ(waitForArgs(dir.filePath(QStringLiteral("opener.args"))),
              QStringList{QString::fromStdString(name)});
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(ProgramStart, RelativeNamesAreMadeFullSoTheyAreNeverReadAsOptions) {
    testing::app();
    QTemporaryDir dir(scratchTemplate());
    fakeProgram(dir, QStringLiteral("opener"));
    RecordingQtUi ui;
    ui.searchPath = {dir.path()};
    ui.opener = QStringLiteral("opener");
    // "--help" is a relative name, so the single argument expected is its absolute form under the
    // working folder.
    EXPECT_TRUE(ui.openInTextEditor("--help"));
    EXPECT_EQ(waitForArgs(dir.filePath(QStringLiteral("opener.args"))),
              QStringList{QDir::current().absoluteFilePath(QStringLiteral("--help"))});
}

TEST(ProgramStart, FallsBackToATextEditorThenTellsWhenThereIsNone) {
    testing::app();
    QTemporaryDir dir(scratchTemplate());
    fakeProgram(dir, QStringLiteral("myeditor"));
    RecordingQtUi ui;
    ui.searchPath = {dir.path()};
    ui.opener = QStringLiteral("no-such-opener");
    // The first editor does not exist, so the call has to go on to the second.
    ui.textEditors = {QStringLiteral("no-such-editor"), QStringLiteral("myeditor")};
    EXPECT_TRUE(ui.openInTextEditor("/tmp/wing.bez"));
    EXPECT_EQ(waitForArgs(dir.filePath(QStringLiteral("myeditor.args"))),
              QStringList{QStringLiteral("/tmp/wing.bez")});

    ui.textEditors = {QStringLiteral("no-such-editor")};
    // With neither the opener nor any editor found, the call returns false and shows exactly one
    // box.
    EXPECT_FALSE(ui.openInTextEditor("/tmp/wing.bez"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].find("No text editor"), std::string::npos);
}

TEST(ProgramStart, CalculatorStartsOrTheUserIsTold) {
    testing::app();
    QTemporaryDir dir(scratchTemplate());
    fakeProgram(dir, QStringLiteral("calc2"));
    RecordingQtUi ui;
    ui.searchPath = {dir.path()};
    ui.calculators = {QStringLiteral("calc1"), QStringLiteral("calc2")};
    EXPECT_TRUE(ui.startCalculator());
    // calc1 is missing and calc2 runs; it gets no arguments, so its file is empty.
    EXPECT_EQ(waitForArgs(dir.filePath(QStringLiteral("calc2.args"))), QStringList{});
    EXPECT_TRUE(ui.boxes.empty());

    ui.calculators = {QStringLiteral("calc1")};
    EXPECT_FALSE(ui.startCalculator());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].find("No calculator"), std::string::npos);
}

TEST(Pointer, ShapesTheCanvasCursorAndTheHourglassCoversTheWholeProgram) {
    testing::app();
    QtUi ui;
    QWidget canvas;
    ui.setPointerWidget(&canvas);
    ui.setPointer(Pointer::Cross);
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
    ui.setPointer(Pointer::NoDrop);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ForbiddenCursor);
    ui.setPointer(Pointer::Hourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Default restores the arrow and leaves no override cursor, even after two busy calls in a
    // row.
    ui.setPointer(Pointer::Hourglass);  // twice busy, once restored
    ui.setPointer(Pointer::Default);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace talven::qt
