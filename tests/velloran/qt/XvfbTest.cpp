// The keyboard paths that only a real X server carries as a user meets them: F1 from the main
// window, and the Help menu's access keys. The program starts an Xvfb of its own for the
// length of the run and skips, saying why, when it cannot.
#include "AboutDialog.h"
#include "AlphabetDialog.h"
#include "CsvImportWindow.h"
#include "DesktopApp.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "ProgressWindow.h"
#include "TestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace testsupport;

namespace {

// An Xvfb on a display number it picks itself (-displayfd), ended with the object.
class XServer {
  public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { stop(); }

    // False when there is no server; reason() says why.
    bool start() {
        if (!haveProgram("Xvfb")) {
            reason_ = "Xvfb is not installed (scripts/setup.sh installs it)";
            return false;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            reason_ = "no pipe for Xvfb's display number";
            return false;
        }
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x1024x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            ::close(fds[0]);
            reason_ = "Xvfb could not be started";
            return false;
        }
        // Xvfb writes the number once it listens; it gets ten seconds.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[16];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            reason_ = "Xvfb did not report a display";
            stop();
            return false;
        }
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    // A window manager on the display, as a user's desktop has one (frames, placement, focus);
    // false when openbox is not installed or does not come up. Its absence is reported, and
    // only the tests that need a frame skip.
    bool startWindowManager() {
        if (!haveProgram("openbox") || !haveProgram("xprop"))
            return false;
        const std::string display = "DISPLAY=" + display_;
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0)
                env.push_back(*e);
        env.push_back(const_cast<char*>(display.c_str()));
        env.push_back(nullptr);
        const char* argv[] = {"openbox", "--sm-disable", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&wm_, "openbox", &actions, nullptr,
                                         const_cast<char* const*>(argv), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            wm_ = -1;
            return false;
        }
        // It is up once it names itself on the root window; it gets ten seconds.
        for (int i = 0; i < 100; ++i) {
            const RunResult r =
                run({"xprop", "-display", display_, "-root", "_NET_SUPPORTING_WM_CHECK"});
            if (r.exitCode == 0 && r.out.find("window id") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    void stop() {
        if (wm_ > 0) {
            ::kill(wm_, SIGTERM);
            ::waitpid(wm_, nullptr, 0);
            wm_ = -1;
        }
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& display() const { return display_; }
    const std::string& reason() const { return reason_; }

  private:
    pid_t pid_ = -1;
    pid_t wm_ = -1;
    std::string display_;
    std::string reason_;
};

// The X server and the application on it, for every test of the program. Made when the tests
// run, not when they are only listed.
class XEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!server.start())
            return;
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // No session bus belongs to this display: say so, rather than have D-Bus try to start
        // one for it (which also leaves a buffer behind that the leak checker reports).
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        windowManager = server.startWindowManager();
        if (!windowManager)
            std::fprintf(stderr, "velloran_xvfb_tests: no window manager (openbox); the tests "
                                 "of framed windows skip\n");
        app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        app.reset();
        server.stop();
    }

    XServer server;
    bool windowManager = false;
    std::unique_ptr<QApplication> app;

  private:
    int argc = 1;
    char name[20] = "velloran_xvfb_tests";
    char* argv[2] = {name, nullptr};
};

XEnvironment* environment = nullptr;

class XvfbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!environment->app)
            GTEST_SKIP() << "no X server: " << environment->server.reason();
        folder.emplace();
        platform::setProgramName("velloran");
        host.emplace();
        app = std::make_unique<qtui::DesktopApp>(*host);
        host->messageBoxHook = [this](const std::string& text, forms::MsgButtons) {
            messages.push_back(text);
            return forms::MsgResult::No;
        };
        host->endProgramHook = [] {};
        app->start();
        window = app->mainWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000)) << "the main window never got focus";
    }
    void TearDown() override {
        app.reset();
        host.reset();
        platform::setProgramName("");
        folder.reset();
    }

    std::optional<PrivateProgramFolder> folder; // made only when the test runs
    std::optional<TestHost> host;               // made once the application is there
    std::unique_ptr<qtui::DesktopApp> app;
    qtui::MainWindow* window = nullptr;
    std::vector<std::string> messages;
};

TEST_F(XvfbTest, f1OpensHelp) {
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return app->helpWindow()->isVisible(); }, 5000));
    EXPECT_TRUE(messages.empty());
}

TEST_F(XvfbTest, altHThenAOpensAbout) {
    qtui::AboutDialog* about = app->aboutDialog();
    // The About window is modal: the key that opens it returns only when it closes. A timer
    // closes it once it shows, and gives up on everything after ten seconds.
    bool aboutShown = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (about->isVisible()) {
            aboutShown = true;
            about->findChild<QPushButton*>("cmdOK")->click();
        }
    });
    watch.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    giveUp.start(10000);

    QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
    auto* help = window->findChild<QMenu*>("mainHelp");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([help] { return help->isVisible(); }, 5000))
        << "Alt+H did not open the Help menu";
    QTest::keyClick(help, Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([&] { return aboutShown; }, 5000));
    EXPECT_FALSE(about->isVisible());
    EXPECT_FALSE(help->isVisible());
}

TEST_F(XvfbTest, altCCreatesTheFile) {
    const std::string out = folder->file("alt-c.wav");
    app->mainForm.txtOutputFileName.Text = out;
    host->refreshViews();
    auto* text = window->findChild<QPlainTextEdit*>("txtInputText");
    ASSERT_NE(text, nullptr);
    text->setFocus();
    QTest::keyClicks(text, "HELLO");
    QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(out); }, 10000))
        << "Alt+C built nothing";
    EXPECT_EQ(decodeTty(out), " HELLO");
    EXPECT_EQ(messages, std::vector<std::string>{"Done."});
}

// A window opened by its menu item: where its frame was once it showed, before the
// button closes it. Nothing when it never showed.
std::optional<QRect> placeWhenOpened(QAction* item, QWidget* dialog, const char* closer) {
    std::optional<QRect> place;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Placed once the window manager has framed it and its place has settled.
        if (dialog->isVisible() && dialog->frameGeometry() != dialog->geometry()) {
            if (place == dialog->frameGeometry())
                dialog->findChild<QPushButton*>(closer)->click();
            place = dialog->frameGeometry();
        }
    });
    watch.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        place.reset();
        dialog->close();
    });
    giveUp.start(10000);
    item->trigger(); // a modal window returns when it closes
    if (!QTest::qWaitFor([&] { return !dialog->isVisible(); }, 10000))
        place.reset();
    return place;
}

TEST_F(XvfbTest, dialogsOpenAtTheSamePlaceEachTime) {
    if (!environment->windowManager)
        GTEST_SKIP() << "no window manager (openbox) to frame the windows";
    struct Case {
        const char* item;
        QWidget* dialog;
        const char* closer;
    };
    for (const Case& c : {Case{"mnuCreateAlphabet", app->alphabetDialog(), "cmdExit"},
                          Case{"mnuAbout", app->aboutDialog(), "cmdOK"},
                          Case{"cmdImportPromptsFromCSV", app->csvImportWindow(), "cmdExit"}}) {
        auto* item = window->findChild<QAction*>(c.item);
        ASSERT_NE(item, nullptr);
        const std::optional<QRect> first = placeWhenOpened(item, c.dialog, c.closer);
        ASSERT_TRUE(first) << c.item << " did not open";
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(placeWhenOpened(item, c.dialog, c.closer), first) << c.item;
    }
}

// What the X server holds for a window: a property as xprop prints it.
std::string xProperty(const QWidget* window, const char* property) {
    const RunResult r = run({"xprop", "-id", std::to_string(window->winId()), property});
    return r.exitCode == 0 ? r.out : std::string();
}

// Every window carries the program's icon on the server; the CSV window is transient for the
// main window (one taskbar entry) as the Help window is, and Escape closes it.
TEST_F(XvfbTest, windowsCarryTheIconAndTheCsvWindowBelongsToTheMainWindow) {
    if (!haveProgram("xprop"))
        GTEST_SKIP() << "xprop is not installed (scripts/setup.sh installs x11-utils)";
    char owner[32];
    std::snprintf(owner, sizeof owner, "0x%llx", static_cast<unsigned long long>(window->winId()));
    auto check = [&](const QWidget* shown, bool owned) {
        const std::string name = shown->objectName().toStdString();
        EXPECT_NE(xProperty(shown, "_NET_WM_ICON").find("_NET_WM_ICON(CARDINAL) = "),
                  std::string::npos)
            << name << " has no icon";
        if (owned) {
            EXPECT_NE(
                xProperty(shown, "WM_TRANSIENT_FOR").find(std::string("window id # ") + owner),
                std::string::npos)
                << name << ": " << xProperty(shown, "WM_TRANSIENT_FOR");
        }
    };
    check(window, false);

    // The CSV window opens active, with the focus on Browse; Escape closes it.
    window->findChild<QAction*>("cmdImportPromptsFromCSV")->trigger();
    QWidget* csv = app->csvImportWindow();
    // (A dialog counts as active while its owner is: wait for the window itself.)
    ASSERT_TRUE(QTest::qWaitFor([csv] { return QApplication::activeWindow() == csv; }, 5000))
        << "the CSV window did not become the active window";
    check(csv, true);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdBrowse");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([csv] { return !csv->isVisible(); }, 5000))
        << "Escape left the CSV window open";
    EXPECT_FALSE(app->csvForm.Loaded);

    window->findChild<QAction*>("mnuHelp")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->helpWindow()));
    check(app->helpWindow(), true);
    EXPECT_TRUE(messages.empty());
}

// Cancel stops a long import: with the CSV window at the bottom of the screen, the progress
// window is on the screen whole; every file built reads as its row, and every other row's old
// file is as it was.
TEST_F(XvfbTest, cancelStopsALongImportAndLeavesTheRestUntouched) {
    TempDir csvDir;
    const int rows = 1000;
    std::string content = "FILE, TEXT\r\n";
    auto file = [&](int i) { return csvDir.file("p" + std::to_string(i) + ".wav"); };
    for (int i = 0; i < rows; ++i) {
        content += "p" + std::to_string(i) + ".wav, Row " + std::to_string(i) + "\r\n";
        writeFile(file(i), "old " + std::to_string(i));
    }
    const std::string csvPath = csvDir.file("prompts.csv");
    writeFile(csvPath, content);
    host->fileDialogHook = [&](bool, const forms::FileDialogOptions&) {
        return std::optional<std::string>(csvPath);
    };
    window->findChild<QAction*>("cmdImportPromptsFromCSV")->trigger();
    QWidget* csv = app->csvImportWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(csv));
    csv->findChild<QPushButton*>("cmdBrowse")->click();
    const QRect screen = csv->screen()->availableGeometry();
    csv->move(screen.left(), screen.bottom() + 1 - csv->frameGeometry().height());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return csv->frameGeometry().bottom() == screen.bottom(); }, 5000))
        << "the CSV window did not go to the bottom of the screen";

    QWidget* progress = app->progressWindow();
    auto* count = progress->findChild<QLabel*>("lblPromptCount");
    auto* cancel = progress->findChild<QPushButton*>("cmdCancel");
    bool pressed = false;
    QRect progressFrame;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || !progress->isVisible() || count->text().trimmed().toInt() < 20)
            return;
        pressed = true;
        progressFrame = progress->frameGeometry();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    poll.start();
    csv->findChild<QPushButton*>("cmdCreatePrompts")->click(); // returns when the run ends
    poll.stop();

    ASSERT_TRUE(pressed) << "Cancel was never pressed";
    EXPECT_TRUE(screen.contains(progressFrame)) << "the progress window is off the screen";
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].rfind("Stopped. ", 0), 0u) << messages[0];
    int built = 0;
    for (int i = 0; i < rows; ++i) {
        const std::string old = "old " + std::to_string(i);
        if (readFile(file(i)) == old)
            continue;
        ++built;
        EXPECT_EQ(decodeTty(file(i)), " ROW " + std::to_string(i)) << file(i);
    }
    EXPECT_GE(built, 20);
    EXPECT_LT(built, 100) << "Cancel did not stop the run soon";
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    environment = new XEnvironment;
    ::testing::AddGlobalTestEnvironment(environment); // gtest owns it from here
    return RUN_ALL_TESTS();
}
