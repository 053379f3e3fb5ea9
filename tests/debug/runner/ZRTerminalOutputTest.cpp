// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRTerminalOutput.h"

#include <gtest/gtest.h>

namespace {

// Feeds the pieces one read at a time, as the terminal hands them over, and ends the output.
QString shown(const QList<QByteArray>& reads) {
    ZRTerminalOutput terminal;
    QString held;
    for (const QByteArray& bytes : reads)
        terminal.appendTo(held, bytes);
    return held + terminal.finish();
}

} // namespace

TEST(ZRTerminalOutput, BackspacesEraseTheCharacterBeforeThem) {
    struct Case {
        QString held, text, expected;
    };
    const Case cases[] = {
        {"", "abc\b\bd", "ad"},
        {"10%", "\b\b\b20%", "20%"},
        {"line\n", "\bx", "line\nx"},
        {"", "\b\bok", "ok"},
        {"keep", "", "keep"},
        {QString::fromUtf8("a\xF0\x9F\x98\x80"), "\bb",
         "ab"}, // a character beyond the first plane goes whole
    };
    for (const Case& c : cases) {
        QString held = c.held;
        ZRTerminalOutput::appendApplyingBackspaces(held, c.text);
        EXPECT_EQ(held, c.expected) << qPrintable(c.text);
    }
}

TEST(ZRTerminalOutput, ControlSequencesGoAndTheTextAroundThemStays) {
    struct Case {
        QList<QByteArray> reads;
        QString expected;
    };
    const Case cases[] = {
        {{"\x1b[31mred\x1b[0m plain"}, "red plain"},
        {{"\x1b]0;title\x07"
          "after"},
         "after"},
        {{"\x1b]0;title\x1b\\"
          "after"},
         "after"},
        // A sequence cut by a read is carried over and removed whole.
        {{"before\x1b[3", "1mafter"}, "beforeafter"},
        {{"before\x1b]0;ti", "tle\x07"
                             "after"},
         "beforeafter"},
        {{"x\x1b", "[0my"}, "xy"},
        // A window title that never ends keeps all the output after it.
        {{"\x1b]0;" + QByteArray(300, 'a') + "\nline 2\n"}, "]0;" + QString(300, 'a') + "\nline 2\n"},
        // A backspace after the terminator erases text, not the sequence's end.
        {{"ab\x1b[0m\bc"}, "ac"},
        // An unfinished sequence at the very end keeps its text.
        {{"end\x1b]0;ti"}, "end]0;ti"},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        EXPECT_EQ(shown(cases[i].reads), cases[i].expected) << i;
}

TEST(ZRTerminalOutput, AnUnterminatedTitleNeverEatsLaterReads) {
    ZRTerminalOutput terminal;
    QString held;
    terminal.appendTo(held, "\x1b]0;");
    QByteArray lines;
    for (int i = 0; i < 5000; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    for (qsizetype at = 0; at < lines.size(); at += 4096)
        terminal.appendTo(held, lines.mid(at, 4096));
    held += terminal.finish();
    EXPECT_EQ(held.count(QStringLiteral("\r\n")), 5000);
    EXPECT_TRUE(held.contains(QStringLiteral("line 0\r\n")));
    EXPECT_TRUE(held.endsWith(QStringLiteral("line 4999\r\n")));
}

TEST(ZRTerminalOutput, CharactersSplitBetweenReadsStayWhole) {
    const QByteArray smile = "\xF0\x9F\x98\x80";
    EXPECT_EQ(shown({"a" + smile.left(2), smile.mid(2) + "b"}), QString::fromUtf8("a" + smile + "b"));
    // Bad and cut characters show as the whole output decoded at once shows them, as the
    // replacement character, and what follows them in the next read stays.
    const QList<QList<QByteArray>> splits = {
        {"a\xe2\x82", "Xb"},
        {"caf\xe9", "\n"},
        {"\xff", "ok"},
        {"\xc3", "\xa9"},
        {"a" + smile.left(3)},
        {"a\xe2\x82"},
        {"\xf0", "\x9f", "\x98\x80."},
    };
    for (const QList<QByteArray>& reads : splits) {
        const QByteArray whole = reads.join();
        EXPECT_EQ(shown(reads), QString::fromUtf8(whole)) << whole.toHex().constData();
    }
    EXPECT_EQ(shown({"caf\xe9", "\n"}), "caf" + QString(QChar::ReplacementCharacter) + "\n");
    // Even after an unfinished sequence, the end keeps such a character.
    EXPECT_EQ(shown({"a\x1b[3" + smile.left(1)}), "a[3" + QString(QChar::ReplacementCharacter));
    const QString text = QString::fromUtf8("ab" + smile);
    EXPECT_EQ(ZRTerminalOutput::characterBoundary(text, 3), 2); // never between the two halves
    EXPECT_EQ(ZRTerminalOutput::characterBoundary(text, 4), 4);
    EXPECT_EQ(ZRTerminalOutput::characterBoundary(text, 9), 4);
}
