// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/support/LXLineEnds.h"

#include <gtest/gtest.h>

namespace {

// One character at a time: a line feed ends a line (a pair with the carriage return before
// it), a carriage return ends one unless a line feed follows, a paragraph separator ends one.
LXLineEndCount countedOneByOne(const QString& text, qsizetype from, qsizetype to) {
    LXLineEndCount count;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            ++count.lineEnds;
            count.pairs += i > 0 && text.at(i - 1) == u'\r';
        } else if (c == u'\r') {
            count.lineEnds += !(i + 1 < text.size() && text.at(i + 1) == u'\n');
        } else if (c == QChar::ParagraphSeparator) {
            ++count.lineEnds;
        }
    }
    return count;
}

} // namespace

TEST(LXLineEnds, CountsEveryRangeAsOneCharacterAtATimeDoes) {
    // Line ends on both sides of the eight-character steps, pairs cut by a range's start or
    // end, a line separator (inside a line), and long runs without any.
    const QString texts[] = {
        QStringLiteral("abcdefg\r\nabcdefgh\nabcdef\r\r\n\n"),
        QStringLiteral("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r"),
        QString(20, u'x') + QChar(QChar::ParagraphSeparator) + QString(7, u'y') +
            QChar(QChar::LineSeparator) + QStringLiteral("\n\n\n\n\n\n\n\n\n") + QString(9, u'z') +
            QStringLiteral("\r"),
        QStringLiteral("1234567\r") + QStringLiteral("\n1234567\n") + QString(40, u'.') +
            QStringLiteral("\n"),
    };
    for (const QString& text : texts) {
        for (qsizetype from = 0; from <= text.size(); ++from) {
            for (qsizetype to = from; to <= text.size(); ++to) {
                const LXLineEndCount expected = countedOneByOne(text, from, to);
                const LXLineEndCount counted = LXCountLineEndsAndPairs(text, from, to);
                ASSERT_EQ(counted.lineEnds, expected.lineEnds)
                    << text.toStdString() << " " << from << "-" << to;
                ASSERT_EQ(counted.pairs, expected.pairs) << text.toStdString() << " " << from << "-" << to;
                ASSERT_EQ(LXCountLineEnds(text, from, to), expected.lineEnds);
            }
        }
        // A range past the end is the whole rest of the text.
        EXPECT_EQ(LXCountLineEnds(text, 0, -1), countedOneByOne(text, 0, text.size()).lineEnds);
        EXPECT_EQ(LXCountLineEnds(text, 0, text.size() + 5), countedOneByOne(text, 0, text.size()).lineEnds);
    }
}
