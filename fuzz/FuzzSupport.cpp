// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace korvane::fuzz {

void setUp(Application kind) {
    static std::unique_ptr<QTemporaryDir> home;
    // Never destroyed: libFuzzer ends the process with exit(), and objects of the targets that
    // live until then (the settings store, the themes) must not outlive their application.
    static QCoreApplication* app = nullptr;
    if (app)
        return;
    home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvane-fuzz-XXXXXX"));
    const QString root = home->path();
    for (const auto& [name, sub] :
         {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"},
          std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_CACHE_HOME", "/.cache"}}) {
        QDir().mkpath(root + QLatin1String(sub));
        qputenv(name, QFile::encodeName(root + QLatin1String(sub)));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps the references to these for the life of the application.
    static int argc = 1;
    static char name[] = "korvane-fuzz";
    static char* argv[] = {name, nullptr};
    if (kind == Application::Gui)
        app = new QGuiApplication(argc, argv);
    else
        app = new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
}

} // namespace korvane::fuzz
