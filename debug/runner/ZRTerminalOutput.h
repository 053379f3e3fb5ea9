// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Turns the bytes a child writes to its terminal into the text the console shows: UTF-8
// decoded across reads (a character split between two reads is kept whole), the terminal's
// control sequences (colours, cursor moves, window titles) removed, and backspaces applied to
// the character before them. A control sequence that a read cuts off is carried to the next
// read; one that never ends is given up after `longestSequence` characters and its text kept,
// so no escape can swallow the output after it.
class ZRTerminalOutput {
public:
    static constexpr qsizetype longestSequence = 256;

    // Appends the text of `bytes` to `held`.
    void appendTo(QString& held, QByteArrayView bytes);
    // What is carried at the end of the output: an unfinished sequence's text, and a character
    // the output ends in the middle of as the replacement character.
    QString finish();

    // The complete control sequences of `text` removed; an unfinished one at the end is moved
    // to `carry` (its text kept when it is already too long to be one).
    static QString withoutControls(const QString& text, QString* carry = nullptr);
    // Applies each backspace of `text` to the character before it in `held` (never across a
    // line end), then appends the rest.
    static void appendApplyingBackspaces(QString& held, const QString& text);
    // The length of `text` cut at most at `limit`, never inside a surrogate pair.
    static qsizetype characterBoundary(const QString& text, qsizetype limit);

    // Where the character that `bytes` ends in the middle of begins (its size when it ends
    // with none): the bytes from there wait for the next read.
    static qsizetype cutCharacterStart(QByteArrayView bytes);

private:
    QByteArray m_cutCharacter;
    QString m_carry;
};
