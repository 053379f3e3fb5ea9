// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-hl [--theme NAME] [--ansi] FILE
//
// Highlights a Python file with a theme of the application's resources ("Default" unless
// --theme names another) and prints one line per run, "offset length selector", or with
// --ansi the file itself coloured with 24-bit ANSI escapes (bold, italic and underline too).
// Reads no user settings and writes none.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

class ThemeProvider : public LXSyntaxHighlighterAttributesProvider {
public:
    explicit ThemeProvider(LXThemeStyles styles) : m_styles(std::move(styles)) {}
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override
    {
        return m_styles;
    }

private:
    LXThemeStyles m_styles;
};

QByteArray ansiFor(const LXTextStyle& style)
{
    QByteArrayList codes;
    const auto rgb = [](const char* lead, const QColor& colour) {
        const QColor c = colour.toRgb();
        return QByteArray(lead) + QByteArray::number(c.red()) + ';' + QByteArray::number(c.green()) + ';' +
               QByteArray::number(c.blue());
    };
    if (style.foregroundColor)
        codes << rgb("38;2;", *style.foregroundColor);
    if (style.backgroundColor)
        codes << rgb("48;2;", *style.backgroundColor);
    if (style.bold)
        codes << "1";
    if (style.italic)
        codes << "3";
    if (style.underlineStyle.value_or(0) == 1)
        codes << "4";
    return codes.isEmpty() ? QByteArray() : "\x1b[" + codes.join(';') + 'm';
}

// Output gathered in large blocks: a write per run would cost more than the highlight.
class Output {
public:
    ~Output() { flush(); }
    void append(const char* bytes, std::size_t n)
    {
        if (m_used + n > sizeof m_buffer) {
            flush();
            if (n > sizeof m_buffer) {
                std::fwrite(bytes, 1, n, stdout);
                return;
            }
        }
        std::memcpy(m_buffer + m_used, bytes, n);
        m_used += n;
    }
    void append(const QByteArray& bytes) { append(bytes.constData(), std::size_t(bytes.size())); }
    void append(char c)
    {
        if (m_used == sizeof m_buffer)
            flush();
        m_buffer[m_used++] = c;
    }
    void appendNumber(std::uint64_t value)
    {
        char digits[24];
        char* end = digits + sizeof digits;
        char* p = end;
        while (value >= 100) {
            const auto two = std::size_t(value % 100) * 2;
            value /= 100;
            *--p = pairs[two + 1];
            *--p = pairs[two];
        }
        if (value >= 10) {
            *--p = pairs[value * 2 + 1];
            *--p = pairs[value * 2];
        } else {
            *--p = char('0' + value);
        }
        append(p, std::size_t(end - p));
    }
    // UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
    void appendText(QStringView text)
    {
        // At most three bytes for each UTF-16 unit, written without a check per byte.
        constexpr std::size_t chunk = 4096;
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = std::min<qsizetype>(from + qsizetype(chunk), text.size());
            if (to < text.size() && text[to - 1].isHighSurrogate())
                --to; // a pair stays together
            if (m_used + 3 * chunk > sizeof m_buffer)
                flush();
            char* out = m_buffer + m_used;
            for (qsizetype i = from; i < to; ++i) {
                char32_t c = text[i].unicode();
                if (c < 0x80) {
                    *out++ = char(c);
                    continue;
                }
                if (QChar::isHighSurrogate(c) && i + 1 < to && text[i + 1].isLowSurrogate())
                    c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
                else if (QChar::isSurrogate(c))
                    c = 0xFFFD;
                if (c < 0x800) {
                    *out++ = char(0xC0 | (c >> 6));
                } else if (c < 0x10000) {
                    *out++ = char(0xE0 | (c >> 12));
                    *out++ = char(0x80 | ((c >> 6) & 0x3F));
                } else {
                    *out++ = char(0xF0 | (c >> 18));
                    *out++ = char(0x80 | ((c >> 12) & 0x3F));
                    *out++ = char(0x80 | ((c >> 6) & 0x3F));
                }
                *out++ = char(0x80 | (c & 0x3F));
            }
            m_used = std::size_t(out - m_buffer);
            from = to;
        }
    }
    void flush()
    {
        std::fwrite(m_buffer, 1, m_used, stdout);
        m_used = 0;
    }

private:
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    char m_buffer[1 << 16];
    std::size_t m_used = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    // No GUI platform: the runs and their colours need no fonts and no display.
    QCoreApplication app(argc, argv);

    QString themeName = QStringLiteral("Default");
    bool ansi = false;
    QString path;
    QStringList args = QCoreApplication::arguments().mid(1);
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1StringView("--theme") && !args.isEmpty())
            themeName = args.takeFirst();
        else if (arg == QLatin1StringView("--ansi"))
            ansi = true;
        else if (path.isEmpty() && !arg.startsWith(QLatin1StringView("--")))
            path = arg;
        else
            path.clear(), args.clear(), themeName.clear();
    }
    if (path.isEmpty() || themeName.isEmpty()) {
        std::fputs("usage: korvane-hl [--theme NAME] [--ansi] FILE\n", stderr);
        return 2;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "korvane-hl: %s: %s\n", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return 2;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString themePath = KVThemeManager::defaultThemeDirPath() + QLatin1Char('/')
        + KVThemeManager::filenameForThemeName(themeName);
    if (!QFile::exists(themePath)) {
        std::fprintf(stderr, "korvane-hl: no theme named %s\n", qUtf8Printable(themeName));
        return 2;
    }

    ThemeProvider provider(KVThemeManager::loadThemeAtPath(themePath)->attributes());
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    const auto runs = highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"));
    if (!runs) {
        std::fputs("korvane-hl: the text could not be highlighted\n", stderr);
        return 1;
    }
    Output out;
    // Each style's escape, or each selector's text, made once.
    std::vector<QByteArray> prefixes;
    std::vector<QByteArray> suffixes;
    for (const LXHighlightRuns::Slot& slot : runs->styleTable()) {
        if (ansi) {
            prefixes.push_back(slot.style ? ansiFor(*slot.style) : QByteArray());
            suffixes.push_back(prefixes.back().isEmpty() ? QByteArray() : QByteArray("\x1b[0m"));
        } else {
            suffixes.push_back(' ' + slot.selector.toUtf8() + '\n');
        }
    }
    const QStringView all(text);
    for (qsizetype i = 0; i < runs->size(); ++i) {
        const std::uint32_t slot = runs->slotNumberAt(i);
        const std::uint64_t offset = runs->offsetAt(i);
        const std::uint64_t length = runs->lengthAt(i);
        if (ansi) {
            out.append(prefixes[slot]);
            out.appendText(all.mid(qsizetype(offset), qsizetype(length)));
        } else {
            out.appendNumber(offset);
            out.append(' ');
            out.appendNumber(length);
        }
        out.append(suffixes[slot]);
    }
    if (!ansi && highlighter.advance() != 0) {
        out.append("advance ", 8);
        out.appendNumber(highlighter.advance());
        out.append('\n');
    }
    return 0;
}
