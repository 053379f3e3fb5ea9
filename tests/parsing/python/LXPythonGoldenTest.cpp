// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Golden traces: the rule events of every tests/parsing/input/python-* file, compared byte for
// byte with tests/parsing/reference/<name>.ref (regenerated on purpose only, with
// tests/parsing/python/update-references.sh).
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXRuleEventRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a caller that needs
// the content has to check for emptiness itself, as the golden test does with its reference.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LXPythonGolden, TracesMatchTheirReferences) {
    const QDir root(QStringLiteral(KORVANE_SOURCE_DIR "/tests/parsing"));
    const QFileInfoList files = QDir(root.filePath(QStringLiteral("input")))
                                    .entryInfoList({QStringLiteral("python-*")}, QDir::Files, QDir::Name);
    // Without a lower bound a wrong directory or pattern would give an empty list, and the loop
    // below would pass having compared nothing.
    ASSERT_GE(files.size(), 2);
    for (const QFileInfo& input : files) {
        // completeBaseName() drops only the last suffix, so python-module.py is compared with
        // reference/python-module.ref. Two inputs that differ only in that suffix would share one
        // reference.
        const QString reference =
            root.filePath(QStringLiteral("reference/") + input.completeBaseName() + ".ref");
        // The decoder keeps state between calls, so each file gets its own and a sequence cut off
        // at the end of one cannot leak into the next.
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(readAll(input.filePath()));

        LXRuleEventRecorder recorder;
        LXPythonParser parser(&recorder);
        parser.setSilentlyConsumesWhitespace(true);
        recorder.finishWithResult(parser.parseStringError(text, nullptr));
        const QByteArray trace = recorder.trace().toUtf8();
        const QByteArray expected = readAll(reference);
        // A missing reference stops the whole test here, while a differing trace below lets the
        // remaining files be compared too.
        ASSERT_FALSE(expected.isEmpty()) << reference.toStdString();
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both traces in full.
        EXPECT_TRUE(trace == expected)
            << input.fileName().toStdString() << " differs from " << reference.toStdString();
    }
}

// With a sink the recorder hands each event on as it happens and keeps nothing: the events
// and their tokens are those of a recording parse, in order, whatever the input's shape.
TEST(LXPythonGolden, StreamedEventsAreTheRecordedOnesAndNothingIsKept) {
    QString nested = QStringLiteral("x = ");
    nested += QString(20000, QLatin1Char('(')) + QString(20000, QLatin1Char(')'));
    // In the last text repeated(100) binds to its own literal only: the lone surrogate and the NUL
    // occur once, followed by 100 lines that each hold one double quote.
    const QString texts[] = {
        QString::fromUtf8(
            readAll(QStringLiteral(KORVANE_SOURCE_DIR "/tests/parsing/input/python-module.py"))),
        QStringLiteral("x = 1\n").repeated(5000),
        QStringLiteral("s = \"") + QString(50000, QLatin1Char('a')),
        nested,
        QStringLiteral("x = '") + QChar(0xD800) + QStringLiteral("' ") + QChar(0) +
            QStringLiteral(" \"\n").repeated(100),
    };
    for (const QString& text : texts) {
        LXRuleEventRecorder recording;
        LXPythonParser recordingParser(&recording);
        recordingParser.setSilentlyConsumesWhitespace(true);
        recording.finishWithResult(recordingParser.parseStringError(text, nullptr));

        LXRuleEventRecorder streaming;
        QString streamed;
        std::size_t events = 0;
        // The sink is set before the parse so that it gets the events from the first one on. It
        // holds streamed and events by reference, and formats each line at once because the
        // recorder will not have the tokens later.
        streaming.setEventSink(
            [&](const LXRuleEventRecorder::Event& event, std::span<const GMTokenPtr> tokens) {
                ++events;
                LXRuleEventRecorder::appendTraceLine(streamed, event, tokens);
            });
        LXPythonParser streamingParser(&streaming);
        streamingParser.setSilentlyConsumesWhitespace(true);
        streaming.finishWithResult(streamingParser.parseStringError(text, nullptr));

        EXPECT_EQ(events, recording.events().size());
        EXPECT_TRUE(streamed == recording.trace());
        EXPECT_TRUE(streaming.events().empty());
        EXPECT_TRUE(streaming.takenTokens().isEmpty());
    }
}
