// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-parse: runs the Python highlighting grammar over a file (or standard input) as the
// editor does (whitespace consumed silently, automatic error recovery on) and prints its rule
// events, one a line: "W-I program", "D-L identifier \"x\"", "FAIL \"skipped\"". With
// --colours it prints one line per coloured token instead: the rule (or "skip") and the text. For tests,
// golden files and bug reports.
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXRuleEventRecorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: korvane-parse [--colours] [FILE]\n"
               "Prints the Python grammar's rule events for FILE, one a line.\n"
               "Reads standard input when no file is given; the bytes are read as UTF-8.\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bool colours = false;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--colours")
            colours = true;
        else if (arg == "-h" || arg == "--help")
            return usage();
        else if (arg.startsWith("--") || !path.isEmpty())
            return usage();
        else
            path = QString::fromLocal8Bit(arg);
    }

    QFile file;
    if (path.isEmpty()) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            std::fputs("korvane-parse: cannot read standard input\n", stderr);
            return 1;
        }
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "korvane-parse: %s: %s\n", qUtf8Printable(path),
                         qUtf8Printable(file.errorString()));
            return 1;
        }
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());

    LXRuleEventRecorder recorder;
    LXPythonParser parser(&recorder);
    parser.setSilentlyConsumesWhitespace(true);
    platform::Error error;
    const QVariant result = parser.parseStringError(text, &error);
    if (!result.isValid()) {
        std::fprintf(stderr, "korvane-parse: %s\n", qUtf8Printable(error.failureReason));
        return 1;
    }
    recorder.finishWithResult(result);

    QString out;
    if (colours) {
        for (const LXRuleEventRecorder::Event& event : recorder.events()) {
            const bool skipped = event.type == LXRuleEventRecorder::EventType::DidFailToMatch;
            for (const GMTokenPtr& token : recorder.tokensOf(event))
                out += (skipped ? QStringLiteral("skip") : event.ruleName) + u' ' +
                       LXRuleEventRecorder::quoted(token->stringValue()) + u'\n';
        }
    } else {
        out = recorder.trace();
    }
    const QByteArray bytes = out.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}
