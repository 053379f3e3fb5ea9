// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The main() of every test binary: an offscreen Qt application inside a private, temporary
// home, so no test can read or write the real user's files. Built with
// KORVANE_TESTS_ON_A_DISPLAY, the application is on an X display of its own instead (or on
// $DISPLAY where Xvfb is missing), and stays offscreen only where there is neither.
#include "app/BuiltIns.h"

#ifdef KORVANE_TESTS_ON_A_DISPLAY
#include "tests/harness/PrivateXDisplay.h"

#include <cstring>
#include <memory>
#endif

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#if defined(KORVANE_TESTS_ON_A_DISPLAY) && defined(__SANITIZE_ADDRESS__)
// The GL driver a web view loads is unloaded as the program ends, before the leak check: the
// blocks its globals held then look leaked, from an unnamed module no suppression can match.
// Under the sanitizers libraries stay mapped until the process ends, their globals still read.
extern "C" int dlclose(void*) noexcept {
    return 0;
}
#endif

int main(int argc, char* argv[]) {
#ifdef KORVANE_TESTS_ON_A_DISPLAY
    std::unique_ptr<korvane::testing::PrivateXDisplay> display;
    bool listing = false; // CTest asks for the names of the cases: no display is needed
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (!listing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        display = std::make_unique<korvane::testing::PrivateXDisplay>();
        if (display->started())
            qputenv("DISPLAY", display->display().c_str());
        if (display->started() || !qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "xcb");
    }
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/korvane-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path();
    const auto setPath = [&](const char* name, const QString& sub) {
        const QString path = root + sub;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
        return path;
    };
    setPath("HOME", QString());
    setPath("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    setPath("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    setPath("XDG_CACHE_HOME", QStringLiteral("/.cache"));
    const QString runtime = setPath("XDG_RUNTIME_DIR", QStringLiteral("/runtime"));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    // No test reaches the desktop's session bus (a reveal would open the user's file manager):
    // the address names a socket that does not exist. Tests that need a bus start their own.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QFile::encodeName(QStringLiteral("unix:path=") + runtime + QStringLiteral("/no-bus")));
    QDir().mkpath(root + QStringLiteral("/.config/Korvane"));
    QDir().mkpath(root + QStringLiteral("/.local/share/Korvane"));

    // As in the program, no OpenGL context is shared from the start: the web-view module asks
    // for one when it is loaded (or the engine makes it when a binary links the module).
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    registerBuiltIns();

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
