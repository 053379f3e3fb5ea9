// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-find [--regex] [--ignore-case] [--stats] [--threads N] [--pane] TEXT ROOT
//
// Searches the files under ROOT (a folder or one file) as find in project does, and prints
// each hit as "path:line:text of the line", files in the order the search delivers them. Files
// it could not search are named on standard error with the reason; --stats adds the counts and
// the search's own time there; --threads sets the number of worker threads (0, the default, for
// one per two processors the process may run on); --pane searches as the
// find pane does (with its threads), making and printing the hits it shows and counting the
// others (in the hits of --stats). Reads no user settings and writes none.
#include "tools/output/KVBlockOutput.h"
#include "workspace/find/KVFindEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

#include <cstdio>

int main(int argc, char* argv[]) {
    // No GUI platform: the hits' previews are printed, not drawn.
    QCoreApplication app(argc, argv);
    bool regex = false;
    bool matchCase = true;
    bool stats = false;
    bool pane = false;
    int threads = 0;
    QStringList operands;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--threads" && i + 1 < argc)
            threads = std::max(0, QByteArray(argv[++i]).toInt());
        else if (arg == "--regex")
            regex = true;
        else if (arg == "--ignore-case")
            matchCase = false;
        else if (arg == "--stats")
            stats = true;
        else if (arg == "--pane")
            pane = true;
        else if (arg.startsWith("--") && arg.size() > 2)
            operands.clear(), operands << QString() << QString() << QString();
        else
            operands << QString::fromLocal8Bit(arg);
    }
    if (operands.size() != 2 || operands.at(0).isEmpty()) {
        std::fputs(
            "usage: korvane-find [--regex] [--ignore-case] [--stats] [--threads N] [--pane] TEXT ROOT\n",
            stderr);
        return 2;
    }
    const KVFindParameters parameters =
        KVFindParameters::findParametersWithRootPathSearchTextReplaceTextMatchCaseUseRegex(
            operands.at(1), operands.at(0), QString(), matchCase, regex);
    platform::Error invalid;
    if (!KVFindEngine::isValidSearch(parameters, &invalid)) {
        std::fprintf(stderr, "korvane-find: %s\n", qUtf8Printable(invalid.failureReason));
        return 2;
    }

    qint64 files = 0;
    qint64 hits = 0;
    qint64 skipped = 0;
    QString lastDelivered;
    KVBlockOutput out;
    KVFindEngine::SearchCallbacks callbacks;
    callbacks.threads = threads;
    if (pane) {
        if (threads == 0)
            callbacks.threads = KVFindEngine::paneThreads();
        callbacks.hitLimit = KVFindEngine::ShownHitLimit;
        // A file's hits past the limit come after those shown of it, if any.
        callbacks.notShown = [&](const QString& path, qsizetype more) {
            hits += more;
            if (path != lastDelivered)
                ++files;
        };
    }
    callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>& found) {
        ++files;
        hits += found.size();
        lastDelivered = path;
        const QByteArray name = path.toUtf8();
        for (const KVFileLocation& hit : found) {
            // The preview is "  12: the line"; the line without its end is printed.
            QStringView line = QStringView(hit.preview().text).mid(hit.preview().prefixLength);
            while (!line.isEmpty() && (line.back() == QLatin1Char('\n') || line.back() == QLatin1Char('\r')))
                line.chop(1);
            out.append(name);
            out.append(':');
            out.appendNumber(hit.lineNumber());
            out.append(':');
            out.appendText(line);
            out.append('\n');
        }
    };
    callbacks.skipped = [&](const QString&, const QString& reason) {
        ++skipped;
        std::fprintf(stderr, "korvane-find: %s\n", qUtf8Printable(reason));
    };
    QElapsedTimer timer;
    timer.start();
    KVFindEngine::search(parameters, {}, callbacks);
    const qint64 elapsed = timer.nsecsElapsed();
    out.flush();
    if (stats)
        std::fprintf(stderr, "korvane-find: %lld hits in %lld files, %lld not searched, search %.1f ms\n",
                     static_cast<long long>(hits), static_cast<long long>(files),
                     static_cast<long long>(skipped), double(elapsed) / 1e6);
    return hits > 0 ? 0 : 1;
}
