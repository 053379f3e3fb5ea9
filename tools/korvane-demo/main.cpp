// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Developer demos of the toolkit's views, each one a subcommand.
#include "platform/PlatformBuiltIns.h"
#include "toolkit/tabs/WTTabListItemStyleFlat.h"
#include "tools/korvane-demo/BarsDemo.h"
#include "tools/korvane-demo/TabsDemo.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

// Sets up the application, takes the demo's name from the first argument and returns that demo's
// result as the exit status; an unmatched name gets the usage line and 2.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    platform::registerPlatformBuiltIns();
    WTTabListItemStyleFlat::registerStyle();

    const QStringList args = QApplication::arguments();
    // Out of range, value() gives an empty string, so a run without arguments matches no demo.
    const QString demo = args.value(1);
    QString screenshot;
    const qsizetype option = args.indexOf(QStringLiteral("--screenshot"));
    // A missing option gives -1; as the last argument, it leaves the path empty, as if not given.
    if (option > 0)
        screenshot = args.value(option + 1);

    if (demo == QLatin1String("bars"))
        return runBarsDemo(screenshot);
    if (demo == QLatin1String("tabs"))
        return runTabsDemo(screenshot);
    std::fprintf(stderr, "usage: korvane-demo bars|tabs [--screenshot FILE]\n");
    return 2;
}
