// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/BuiltIns.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // The web engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "Korvane " << KORVANE_VERSION << "\n";
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
    registerBuiltIns();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    auto* label = new QLabel(QObject::tr("Korvane"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
