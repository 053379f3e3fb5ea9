// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/runner/ZRTerminalOutput.h"

namespace {

constexpr char16_t escape = 0x1b;
constexpr char16_t bell = 0x07;

enum class End { Complete, Unfinished };

// The end of the sequence that starts with the escape at `i`, or Unfinished when the text
// ends first.
End sequenceEnd(const QString& text, qsizetype i, qsizetype* end) {
    const qsizetype size = text.size();
    qsizetype at = i + 1;
    if (at >= size)
        return End::Unfinished;
    const char16_t kind = text.at(at++).unicode();
    if (kind == u'[') {
        // Parameters and intermediates up to the final character.
        while (at < size && !(text.at(at).unicode() >= 0x40 && text.at(at).unicode() <= 0x7e))
            ++at;
        if (at >= size)
            return End::Unfinished;
        *end = at + 1;
        return End::Complete;
    }
    if (kind == u']' || kind == u'P' || kind == u'_' || kind == u'^') {
        // A string ended by the bell or by escape and backslash.
        while (at < size) {
            const char16_t c = text.at(at).unicode();
            if (c == bell) {
                *end = at + 1;
                return End::Complete;
            }
            if (c == escape) {
                if (at + 1 >= size)
                    return End::Unfinished;
                if (text.at(at + 1) == u'\\') {
                    *end = at + 2;
                    return End::Complete;
                }
            }
            ++at;
        }
        return End::Unfinished;
    }
    if (kind == u'(' || kind == u')' || kind == u'*' || kind == u'+' || kind == u'#' || kind == u'%') {
        // A character-set or line-size choice: one character more.
        if (at >= size)
            return End::Unfinished;
        *end = at + 1;
        return End::Complete;
    }
    *end = at; // a two-character sequence
    return End::Complete;
}

} // namespace

QString ZRTerminalOutput::withoutControls(const QString& text, QString* carry) {
    if (!text.contains(QChar(escape)))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        if (text.at(i).unicode() != escape) {
            out += text.at(i++);
            continue;
        }
        qsizetype end = i;
        if (sequenceEnd(text, i, &end) == End::Complete) {
            if (end - i <= longestSequence) {
                i = end;
                continue;
            }
        } else if (size - i <= longestSequence && carry) {
            *carry = text.mid(i);
            return out;
        }
        // Too long to be a control sequence: the escape goes, its text stays.
        ++i;
    }
    return out;
}

void ZRTerminalOutput::appendApplyingBackspaces(QString& held, const QString& text) {
    if (!text.contains(QChar(0x08))) {
        held += text;
        return;
    }
    for (const QChar c : text) {
        if (c.unicode() != 0x08)
            held += c;
        else if (!held.isEmpty() && held.back() != QLatin1Char('\n'))
            held.chop(held.size() >= 2 && held.back().isLowSurrogate() &&
                              held.at(held.size() - 2).isHighSurrogate()
                          ? 2
                          : 1);
    }
}

qsizetype ZRTerminalOutput::characterBoundary(const QString& text, qsizetype limit) {
    if (limit >= text.size())
        return text.size();
    if (limit > 0 && text.at(limit - 1).isHighSurrogate() && text.at(limit).isLowSurrogate())
        return limit - 1;
    return limit;
}

qsizetype ZRTerminalOutput::cutCharacterStart(QByteArrayView bytes) {
    // The last lead byte within a character's length of the end, and whether the bytes after
    // it are fewer than it begins.
    const qsizetype size = bytes.size();
    for (qsizetype at = size - 1; at >= 0 && at >= size - 4; --at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if ((byte & 0xc0) == 0x80)
            continue; // a continuation byte
        // Bytes that begin no character are bad on their own, as ASCII is good on its own.
        const qsizetype length = byte >= 0xf5 || byte < 0xc2 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : 2;
        return size - at < length ? at : size;
    }
    return size;
}

void ZRTerminalOutput::appendTo(QString& held, QByteArrayView bytes) {
    // Each read is decoded whole, with the start of a character the last one cut off in front:
    // a decoder that carried those bytes itself would take the byte after a bad one with it.
    QByteArray joined = std::exchange(m_cutCharacter, QByteArray());
    if (!joined.isEmpty())
        joined.append(bytes);
    const QByteArrayView read = joined.isEmpty() ? bytes : QByteArrayView(joined);
    const qsizetype cut = cutCharacterStart(read);
    m_cutCharacter = read.sliced(cut).toByteArray();
    QString text = std::exchange(m_carry, QString()) + QString::fromUtf8(read.first(cut));
    appendApplyingBackspaces(held, withoutControls(text, &m_carry));
}

QString ZRTerminalOutput::finish() {
    // A character the output ends in the middle of shows as the replacement character.
    QString rest =
        std::exchange(m_carry, QString()) + QString::fromUtf8(std::exchange(m_cutCharacter, QByteArray()));
    if (rest.isEmpty() || rest.front().unicode() != escape)
        return rest;
    // An unfinished sequence at the very end is dropped, its text after the escape kept.
    return withoutControls(rest.mid(1));
}
