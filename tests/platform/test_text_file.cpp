/*
 * Tests the text file layer: TextWriter builds CRLF-ended lines of numbers in fourteen-column
 * zones, saveFile and loadFile write and read whole files, and FieldReader parses separated fields
 * strictly. ScriptedUi answers dialogs from queues, and RecordingCanvas records drawing for SVG
 * output. The file tests each run in a new folder under /tmp that is removed afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"
#include "platform/text_file.h"

using namespace talven;
namespace fs = std::filesystem;

// Each number is its plain text followed by one blank, so 1 is written as " 1 ". The zone then
// pads from column 4 to column 15 with eleven blanks.
TEST(TextWriter, PrintItemsZonesAndLineEnds) {
    TextWriter w;
    w.text("Controlpoints").endLine();
    w.number(1.0f).endLine();
    w.number(1.0f).zone().number(3.0f).endLine();
    w.number(0.0f).number(2.5f).number(-1.0f).endLine();
    EXPECT_EQ(w.contents(),
              "Controlpoints\r\n"
              " 1 \r\n"
              " 1            "
              " 3 \r\n"
              " 0  2.5 -1 \r\n");
}

// Zones start at columns 1, 15, 29, 43 and 57. A zone call made at a zone start, as at 43, still
// moves a full zone on, and endLine resets the column to 1.
TEST(TextWriter, ZoneMovesToTheNextFourteenColumnZone) {
    TextWriter w;
    w.zone();  // from column 1 to column 15
    EXPECT_EQ(w.column(), 15);
    w.text("abc").zone();
    EXPECT_EQ(w.column(), 29);
    w.text(std::string(14, 'x'));  // ends exactly at a zone start
    EXPECT_EQ(w.column(), 43);
    w.zone();
    EXPECT_EQ(w.column(), 57);
    w.endLine().text(std::string(20, 'y')).zone();
    EXPECT_EQ(w.column(), 29);
}

// mkdtemp replaces the XXXXXX in place, so the template must be a writable array and not a
// literal.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/talven-platform-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

// The final count of regular files leaves out the sub folder. One file means that neither the
// replacement nor the refused saves left a temporary file behind.
TEST_F(TempDir, SaveFileReplacesWholeOrNotAtAll) {
    std::string path = dir + "/a.txt";
    std::string error;
    ASSERT_TRUE(saveFile(path, "first\r\n", &error)) << error;
    ASSERT_TRUE(saveFile(path, "second\r\n", &error)) << error;
    std::string back;
    ASSERT_TRUE(loadFile(path, &back));
    EXPECT_EQ(back, "second\r\n");

    // A folder of that name: refused, with the file named in the message.
    fs::create_directory(dir + "/sub");
    EXPECT_FALSE(saveFile(dir + "/sub", "x", &error));
    EXPECT_NE(error.find(dir + "/sub"), std::string::npos);

    // A folder that does not exist.
    EXPECT_FALSE(saveFile(dir + "/missing/b.txt", "x", &error));
    EXPECT_NE(error.find("missing/b.txt"), std::string::npos);

    // No stray temporary files remain.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(TempDir, SaveFileInAReadOnlyFolderKeepsTheOldFile) {
    // Root ignores folder permissions, so the refused write could not happen.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    std::string path = dir + "/a.txt";
    ASSERT_TRUE(saveFile(path, "old", nullptr));
    chmod(dir.c_str(), 0555);
    std::string error;
    EXPECT_FALSE(saveFile(path, "new", &error));
    // Write permission is restored before the check on the old contents, so TearDown can still
    // remove the folder if that check fails.
    chmod(dir.c_str(), 0755);
    std::string back;
    ASSERT_TRUE(loadFile(path, &back));
    EXPECT_EQ(back, "old");
}

// A comma with blanks around it counts as one separator, and both CRLF and LF end a field. Reading
// once the end is reached throws FieldError.
TEST(FieldReader, FieldsSeparatedByBlanksCommasAndLineEnds) {
    FieldReader r(
        "Controlpoints, extra\r\n 1 \r\n 1             3\r\n 0  2.5 -1\r\n1,2.5E-1 , -3e2\n");
    EXPECT_EQ(r.readText(), "Controlpoints");
    EXPECT_EQ(r.readText(), "extra");
    EXPECT_EQ(r.readSingle(), 1.0f);
    EXPECT_EQ(r.readInt16(), 1);
    EXPECT_EQ(r.readInt16(), 3);
    EXPECT_EQ(r.readInt16(), 0);
    EXPECT_EQ(r.readSingle(), 2.5f);
    EXPECT_EQ(r.readSingle(), -1.0f);
    EXPECT_EQ(r.readNumber(), 1.0);
    EXPECT_EQ(r.readNumber(), 0.25);
    EXPECT_EQ(r.readNumber(), -300.0);
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.readNumber(), FieldError);
}

// Unlike leadingNumber, the whole field must be a number, so 12abc and 1e are refused. 1e39 is
// beyond the single range and 40000 beyond 16 bits, while 2.5 and 3.5 round half to even to 2 and
// 4.
TEST(FieldReader, RefusesWhatIsNotANumber) {
    for (const char* bad : {"abc", "12abc", "1e", "--1", ".", "1e999", "nan", "inf", "0x10"}) {
        FieldReader r(bad);
        EXPECT_THROW(r.readNumber(), FieldError) << bad;
    }
    FieldReader big("1e39");
    EXPECT_THROW(big.readSingle(), FieldError);
    FieldReader wide("40000");
    EXPECT_THROW(wide.readInt16(), FieldError);
    FieldReader half("2.5 3.5");
    EXPECT_EQ(half.readInt16(), 2);
    EXPECT_EQ(half.readInt16(), 4);
}

// Two commas with nothing between them mark an empty field, which reads as 0 and is not merged
// into one separator.
TEST(FieldReader, EmptyFieldBetweenCommasReadsZero) {
    FieldReader r("1,,3");
    EXPECT_EQ(r.readNumber(), 1);
    EXPECT_EQ(r.readNumber(), 0);
    EXPECT_EQ(r.readNumber(), 3);
    EXPECT_TRUE(r.atEnd());
}

// Once the button queue is empty, a Yes/No box answers No, a Retry/Cancel box answers Cancel and a
// plain box answers OK. A queued file answer's title is the last part of its path, and messages()
// keeps every box text in order.
TEST(ScriptedUi, AnswersFromQueuesAndDefaultsSafely) {
    ScriptedUi ui;
    ui.buttons.push_back(button::kYes);
    EXPECT_EQ(ui.messageBox("a", "t", msg::kYesNo + msg::kQuestion), button::kYes);
    EXPECT_EQ(ui.messageBox("b", "t", msg::kYesNo + msg::kQuestion), button::kNo);
    EXPECT_EQ(ui.messageBox("c", "t", msg::kRetryCancel), button::kCancel);
    EXPECT_EQ(ui.messageBox("d", "t", msg::kExclamation), button::kOk);
    EXPECT_FALSE(ui.fileDialog({}).accepted);
    ui.files.push_back(ScriptedUi::answer("/tmp/x/y.bez"));
    auto r = ui.fileDialog({});
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.fileTitle, "y.bez");
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// From the expected output, canvas coordinates are shifted by 120 and 108 and then divided by 15.
// (270 - 120) / 15 gives 10, and the radius of 30 becomes 2. Colours 9 and 12 come out as the
// palette's blue and red.
TEST(Svg, RendersPrimitivesInPaletteColours) {
    RecordingCanvas c;
    c.line(120, 108, 270, 258, 9);
    c.circle(1620, 1608, 30, 12);
    std::string svg = renderSvg(c.items, 120, 108, 8412, 7680);
    EXPECT_NE(
        svg.find("<line x1=\"0.00\" y1=\"0.00\" x2=\"10.00\" y2=\"10.00\" stroke=\"#0000ff\""),
        std::string::npos);
    EXPECT_NE(
        svg.find("<circle cx=\"100.00\" cy=\"100.00\" r=\"2.00\" fill=\"none\" stroke=\"#ff0000\""),
        std::string::npos);
}
