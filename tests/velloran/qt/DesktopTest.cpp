// The real widgets, driven as a user drives them, on Qt's offscreen platform.
#include "AlphabetDialog.h"
#include "DesktopApp.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace testsupport;

namespace {

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        copyProgramFolder(dir.path().string());
        platform::setProgramFolder(dir.path().string());
        platform::setProgramName("velloran");
        ::setenv("VELLORAN_REGISTRY", dir.file("registry.reg").c_str(), 1);
        ::setenv("SEGJOIN_TRACE_INI", dir.file("trace.ini").c_str(), 1);
        app = std::make_unique<qtui::DesktopApp>();
        app->host.messageBoxHook = [this](const std::string& text, platform::MsgButtons) {
            messages.push_back(text);
            return platform::MsgResult::Ok;
        };
        app->host.endProgramHook = [this] { ++ended; };
        app->start();
        window = app->mainWindow();
    }
    void TearDown() override {
        app.reset();
        platform::setProgramFolder("");
        platform::setProgramName("");
        ::chdir("/");
    }
    template <typename T> T* child(const char* name) {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    TempDir dir;
    std::unique_ptr<qtui::DesktopApp> app;
    qtui::MainWindow* window = nullptr;
    std::vector<std::string> messages;
    int ended = 0;
};

TEST_F(DesktopTest, mainWindowShowsItsControlsAndMenus) {
    EXPECT_EQ(window->windowTitle(), "Velloran");
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(child<QPlainTextEdit>("txtInputText"), nullptr);
    EXPECT_EQ(child<QPushButton>("cmdConstructWavFromString")->text(), "Create WAV File");
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text().toStdString(),
              std::string(std::getenv("HOME")) + "/TTYOutput.wav");
    EXPECT_TRUE(child<QLineEdit>("txtOutputFileName")->isReadOnly());
    EXPECT_EQ(child<QPushButton>("cmdBrowse")->text(), "Browse...");
    EXPECT_EQ(child<QGroupBox>("Frame2")->title(), "Diagnostic Output");
    EXPECT_EQ(child<QPushButton>("cmdExit")->text(), "Exit");

    QMenu* file = child<QMenu>("mnuFile");
    EXPECT_EQ(file->title(), "File");
    std::vector<std::string> items;
    for (QAction* a : file->actions())
        items.push_back(a->isSeparator()
                            ? std::string("-") + (a->isVisible() ? "" : " hidden")
                            : a->text().toStdString() + (a->isVisible() ? "" : " hidden"));
    EXPECT_EQ(items, (std::vector<std::string>{"Create Alphabet", "-", "Edit Dictionary",
                                               "Reload Dictionary",
                                               "Apply Dictionary Translation to Input Text", "-",
                                               "Construct Vantor Prompts hidden", "- hidden",
                                               "Import prompt text from CSV", "-", "Exit"}));
    QAction* translate = child<QAction>("mnuApplyTranslationTable");
    EXPECT_TRUE(translate->isCheckable());
    EXPECT_TRUE(translate->isChecked());
    translate->trigger();
    EXPECT_FALSE(translate->isChecked());
    EXPECT_FALSE(app->mainForm.mnuApplyTranslationTable.Checked);
}

TEST_F(DesktopTest, typingAndClickingBuildsTheFileAndCopiesIt) {
    const std::string out = dir.file("typed.wav");
    app->host.fileDialogHook = [&](bool, const platform::FileDialogOptions&) {
        return std::optional<std::string>(out);
    };
    QTest::mouseClick(child<QPushButton>("cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text().toStdString(), out);

    QTest::keyClicks(child<QPlainTextEdit>("txtInputText"), "Hi 5");
    QTest::mouseClick(child<QPushButton>("cmdConstructWavFromString"), Qt::LeftButton);

    EXPECT_EQ(child<QPlainTextEdit>("txtDiag")->toPlainText().toStdString(),
              "File path=" + out + "\nOriginal String=HI 5\nNew Text= HI 5\n\n");
    EXPECT_EQ(messages, std::vector<std::string>{"Done."});
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const std::string bytes = readFile(out);
    EXPECT_EQ(mime->data("audio/wav").toStdString(), bytes);
    EXPECT_EQ(mime->data("audio/x-wav").toStdString(), bytes);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy pointer left on";
}

TEST_F(DesktopTest, emptyBoxIsRefusedAndEnterGivesCrLf) {
    QTest::mouseClick(child<QPushButton>("cmdConstructWavFromString"), Qt::LeftButton);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "You must first enter some text to convert into TTY/TDD WAV format."});

    auto* input = child<QPlainTextEdit>("txtInputText");
    QTest::keyClicks(input, "A");
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, "B");
    EXPECT_EQ(app->mainForm.txtInputText.Text, "A\r\nB");
}

TEST_F(DesktopTest, cancellingBrowseKeepsThePath) {
    const QString before = child<QLineEdit>("txtOutputFileName")->text();
    app->host.fileDialogHook = [](bool, const platform::FileDialogOptions&) {
        return std::optional<std::string>();
    };
    QTest::mouseClick(child<QPushButton>("cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text(), before);
}

TEST_F(DesktopTest, alphabetWindowIsModalAndFollowsItsOptions) {
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        qtui::AlphabetDialog* dialog = app->alphabetDialog();
        sawDialog = dialog->isVisible() && dialog->isModal();
        EXPECT_EQ(dialog->windowTitle(), "Construct Alphabet");
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("optBaudot45")->isChecked());
        dialog->findChild<QRadioButton*>("optBaudot75")->click();
        EXPECT_TRUE(app->mainForm.alphabetForm().optBaudot75.Value);
        EXPECT_FALSE(app->mainForm.alphabetForm().optBaudot45.Value);
        dialog->findChild<QPushButton*>("cmdExit")->click();
    });
    child<QAction>("mnuCreateAlphabet")->trigger();
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(app->alphabetDialog()->isVisible());
}

TEST_F(DesktopTest, helpWindowShowsThePageAndNeverShrinksBelowItsMinimum) {
    writeFile(dir.file("velloran.htm"), "<html><body><h1>Velloran help</h1></body></html>");
    child<QAction>("mnuHelp")->trigger();
    qtui::HelpWindow* help = app->helpWindow();
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Velloran");
    EXPECT_EQ(help->browser()->source().toString().toStdString(),
              "file://" + dir.path().string() + "/velloran.htm");
    EXPECT_NE(help->browser()->toPlainText().indexOf("Velloran help"), -1);

    const double dpi = help->logicalDpiX();
    help->resize(40, 30);
    QApplication::processEvents();
    EXPECT_EQ(help->width(), qtui::twipsToPixels(2500, dpi));
    EXPECT_EQ(help->height(), qtui::twipsToPixels(2400, dpi));
    // The browser fills the window less its margins; pixels may round by one.
    const QRect g = help->browser()->geometry();
    EXPECT_NEAR(g.x(), qtui::twipsToPixels(100, dpi), 1);
    EXPECT_NEAR(g.y(), qtui::twipsToPixels(1, dpi), 1);
    EXPECT_NEAR(g.width(), qtui::twipsToPixels(2300, dpi), 1);
    EXPECT_NEAR(g.height(), qtui::twipsToPixels(2000, dpi), 1);
}

TEST_F(DesktopTest, closingTheMainWindowEndsTheProgram) {
    window->close();
    EXPECT_EQ(ended, 1);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
