// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-runner: runs a script the way Korvane's Run and Debug commands do, without the
// window, and prints what the run delivers.
#include "RunnerTool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

// Turns the command line into one RunnerToolOptions value, hands it to a RunnerTool and stays in
// the event loop until the application is told to exit. The checks on the arguments all come
// before the tool exists, so a bad command line returns 2 without starting a run.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-runner"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs SCRIPT with the interpreter PYTHON (an absolute path) on a pseudo-terminal, as Korvane does, "
        "and\n"
        "prints every delivered piece of output and every report. Only the lines on standard input are "
        "sent:\n"
        "as commands, one at each prompt of the debugger or the interpreter, or as the program's input, one "
        "to\n"
        "each question it asks (output ending in \"?\"); in a run without the debugger each line is the\n"
        "program's input as soon as it is read. The end of standard input is the end of the program's "
        "input.\n"
        "A debug run ends when the script ends. Ctrl+C stops the run. Without SCRIPT it talks to the\n"
        "interactive interpreter."));
    parser.addHelpOption();
    const QCommandLineOption debug(QStringLiteral("debug"), QStringLiteral("Run under the debugger (pdb)."));
    const QCommandLineOption breakpoint(
        QStringLiteral("break"),
        QStringLiteral("A breakpoint, FILE relative to the source folder or absolute."),
        QStringLiteral("FILE:LINE"));
    const QCommandLineOption cwd(QStringLiteral("cwd"),
                                 QStringLiteral("The source folder (default: the script's)."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption env(QStringLiteral("env"),
                                 QStringLiteral("A variable of the child's environment (there is no other)."),
                                 QStringLiteral("K=V"));
    const QCommandLineOption console(
        QStringLiteral("console"),
        QStringLiteral("Print what the console shows, and the stops, stacks and local "
                       "variables the window is told."));
    const QCommandLineOption pieces(QStringLiteral("pieces"),
                                    QStringLiteral("Print each delivered piece as one quoted line."));
    parser.addOptions({debug, breakpoint, cwd, env, console, pieces});
    parser.addPositionalArgument(QStringLiteral("PYTHON"), QStringLiteral("The interpreter."));
    parser.addPositionalArgument(QStringLiteral("SCRIPT"), QStringLiteral("The script."),
                                 QStringLiteral("[SCRIPT]"));
    // Ends the process itself for --help or an unknown option, so the code below sees only a
    // command line that parsed.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // A third positional argument is refused: it is not passed on as an argument of the script.
    if (positional.isEmpty() || positional.size() > 2) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    RunnerToolOptions options;
    options.python = positional.at(0);
    // Resolved against the tool's own current folder, because the child may be given a different
    // working folder through --cwd.
    options.script = positional.size() > 1 ? QFileInfo(positional.at(1)).absoluteFilePath() : QString();
    // --cwd wins, then the script's folder, then the current folder for the interactive
    // interpreter. With /a/b/run.py and no --cwd this gives /a/b.
    options.workingDirectory = parser.isSet(cwd)          ? QFileInfo(parser.value(cwd)).absoluteFilePath()
                               : options.script.isEmpty() ? QDir::currentPath()
                                                          : QFileInfo(options.script).path();
    // Without a script --debug is dropped silently and the interactive interpreter runs as usual.
    options.debug = parser.isSet(debug) && !options.script.isEmpty();
    options.console = parser.isSet(console);
    options.pieces = parser.isSet(pieces);
    for (const QString& entry : parser.values(env)) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // Refuses both a missing "=" (-1) and an empty name (0). An empty value is allowed, and
        // since the first "=" splits, A=b=c sets A to "b=c". A repeated name keeps its last value.
        if (equals <= 0) {
            std::fprintf(stderr, "korvane-runner: --env wants K=V, not %s\n", qPrintable(entry));
            return 2;
        }
        options.env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    for (const QString& entry : parser.values(breakpoint)) {
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        bool number = false;
        const quint64 line = colon > 0 ? entry.mid(colon + 1).toULongLong(&number) : 0;
        if (!number || line == 0) {
            std::fprintf(stderr, "korvane-runner: --break wants FILE:LINE, not %s\n", qPrintable(entry));
            return 2;
        }
        options.breakpoints.append(QVariantMap{{QStringLiteral("type"), 0},
                                               {QStringLiteral("file"), entry.left(colon)},
                                               {QStringLiteral("name"), QString()},
                                               {QStringLiteral("lineNumber"), line},
                                               {QStringLiteral("enabled"), true}});
    }

    // Declared after app, so it is destroyed first, while the application object still exists.
    RunnerTool tool(options);
    tool.start();
    return app.exec();
}
