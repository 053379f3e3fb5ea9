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

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LXPythonGolden, TracesMatchTheirReferences) {
    const QDir root(QStringLiteral(KORVANE_SOURCE_DIR "/tests/parsing"));
    const QFileInfoList files = QDir(root.filePath(QStringLiteral("input")))
                                    .entryInfoList({QStringLiteral("python-*")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 2);
    for (const QFileInfo& input : files) {
        const QString reference =
            root.filePath(QStringLiteral("reference/") + input.completeBaseName() + ".ref");
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(readAll(input.filePath()));

        LXRuleEventRecorder recorder;
        LXPythonParser parser(&recorder);
        parser.setSilentlyConsumesWhitespace(true);
        recorder.finishWithResult(parser.parseStringError(text, nullptr));
        const QByteArray trace = recorder.trace().toUtf8();
        const QByteArray expected = readAll(reference);
        ASSERT_FALSE(expected.isEmpty()) << reference.toStdString();
        EXPECT_TRUE(trace == expected)
            << input.fileName().toStdString() << " differs from " << reference.toStdString();
    }
}
