// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-split-demo: the window layout of a project window made of two split containers,
// an outer one (navigator on the left, the inner container in the middle) and an inner one
// (editor in the middle, console below), with thin dividers. The sizes are kept under the
// autosave names "outer" and "inner" in the settings file, so a second run comes back with the
// layout the first one left.
//
//   korvane-split-demo [--settings FILE] [--left-width N] [--bottom-height N]
//                      [--screenshot FILE.png] [--print-layout] [--thick]
#include "toolkit/split/IDEUberView.h"

#include "platform/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cfloat>
#include <cstdio>

namespace {

QLabel* makeBar(const QString& text) {
    auto* label = new QLabel(text);
    label->setMargin(6);
    return label;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The split containers of a project window."));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("Settings file."),
                                            QStringLiteral("file"),
                                            platform::SettingsStore::defaultFilePath());
    const QCommandLineOption leftOption(QStringLiteral("left-width"),
                                        QStringLiteral("Drag the navigator divider."), QStringLiteral("n"));
    const QCommandLineOption bottomOption(QStringLiteral("bottom-height"),
                                          QStringLiteral("Drag the console divider."), QStringLiteral("n"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the window and quit."), QStringLiteral("file"));
    const QCommandLineOption printOption(QStringLiteral("print-layout"),
                                         QStringLiteral("Print the sizes and quit."));
    const QCommandLineOption thickOption(QStringLiteral("thick"), QStringLiteral("Thick dividers."));
    parser.addOptions({settingsOption, leftOption, bottomOption, shotOption, printOption, thickOption});
    parser.process(app);

    platform::SettingsStore settings(parser.value(settingsOption));
    const int style = parser.isSet(thickOption) ? IDEUberViewSplitView::Thick : IDEUberViewSplitView::Thin;
    IDEUberView outer(QRect(0, 0, 1000, 640), style, nullptr, &settings);
    outer.setWindowTitle(QStringLiteral("Korvane split containers"));
    outer.setAutosaveName(QStringLiteral("outer"));
    outer.setMaxLeftSplitWidth(600);
    auto* inner = new IDEUberView(QRect(0, 0, 800, 640), style, nullptr, &settings);
    inner->setAutosaveName(QStringLiteral("inner"));
    inner->setMaxBottomSplitHeight(FLT_MAX);

    auto* files = new QTreeWidget;
    files->setHeaderHidden(true);
    for (const char* name : {"main.py", "models.py", "views.py", "tests"})
        files->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromLatin1(name))));
    outer.setLeftTopView(files);
    outer.setMidView(inner);
    auto* editor = new QPlainTextEdit(QStringLiteral("def main():\n    print(\"hello\")\n\nmain()\n"));
    inner->setMidView(editor);
    inner->setBottomView(new QPlainTextEdit(QStringLiteral(">>> Finished Running.")));
    inner->setTopView(makeBar(QStringLiteral("main.py")));

    outer.openLeftTopView();
    inner->openTopView();
    inner->openBottomView();
    outer.show();

    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    bool ok = false;
    if (const double left = parser.value(leftOption).toDouble(&ok); ok) {
        outer.verticalSplitView()->beginDividerDrag(0);
        outer.verticalSplitView()->moveDivider(0, left);
    }
    if (const double bottom = parser.value(bottomOption).toDouble(&ok); ok) {
        IDEUberViewSplitView& rows = *inner->horizontalSplitView();
        rows.beginDividerDrag(1);
        rows.moveDivider(1, rows.height() - bottom - rows.dividerThickness());
    }

    const QString shot = parser.value(shotOption);
    if (!shot.isEmpty() || parser.isSet(printOption)) {
        // Past the 0.1 s store delay, so the sizes are written before the demo quits.
        QTimer::singleShot(400, &app, [&] {
            settle();
            if (parser.isSet(printOption))
                std::printf("left %d, top %d, bottom %d\n", outer.leftSuperview()->width(),
                            inner->topSuperview()->height(), inner->bottomSuperview()->height());
            if (!shot.isEmpty() && !outer.grab().save(shot))
                std::fprintf(stderr, "could not save %s\n", qPrintable(shot));
            settings.flush();
            QApplication::quit();
        });
    }
    const int status = QApplication::exec();
    settings.flush();
    return status;
}
