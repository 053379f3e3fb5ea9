// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-hl [--theme NAME] [--ansi] FILE
//
// Highlights a Python file with a theme of the application's resources ("Default" unless
// --theme names another) and prints one line per run, "offset length selector", or with
// --ansi the file itself coloured with 24-bit ANSI escapes (bold, italic and underline too).
// Reads no user settings and writes none.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/KVThemeReader.h"
#include "platform/LargePages.h"
#include "tools/output/KVBlockOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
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

// The file's text as QString::fromUtf8 makes it (an initial byte-order mark dropped, each
// invalid sequence a replacement character), decoded from the file's mapped bytes straight into
// room given in large pages: a large file is then read without a copy of its bytes or a fault
// for every small page of its text.
QString readText(QFile& file)
{
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray read = mapped ? QByteArray() : file.readAll();
    const QByteArrayView bytes = mapped ? QByteArrayView(mapped, size) : QByteArrayView(read);
    // A UTF-16 text never has more units than its UTF-8 bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    platform::adviseLargePages(text.constData(), text.constData() + text.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    text.truncate(end - text.constData());
    if (mapped)
        file.unmap(const_cast<uchar*>(mapped));
    return text;
}

// Writes each run as the highlighter makes it final, so that the runs of a large file are never
// held: "offset length selector" lines, or the run's text between its style's escapes.
class RunWriter : public LXHighlightRunSink {
public:
    RunWriter(KVBlockOutput& out, const QString& text, bool ansi) : m_out(out), m_text(text), m_ansi(ansi) {}

    void highlighterDidFinishRuns(const LXSyntaxHighlighter& highlighter, const LXStreamedRun* runs,
                                  std::size_t count) override
    {
        const std::vector<LXHighlightRuns::Slot>& table = highlighter.styleSlots();
        // Each style's escape, or each selector's text, made once.
        while (m_suffixes.size() < table.size()) {
            const LXHighlightRuns::Slot& slot = table[m_suffixes.size()];
            if (m_ansi) {
                m_prefixes.push_back(slot.style ? ansiFor(*slot.style) : QByteArray());
                m_suffixes.push_back(m_prefixes.back().isEmpty() ? QByteArray() : QByteArray("\x1b[0m"));
            } else {
                m_suffixes.push_back(' ' + slot.selector.toUtf8() + '\n');
                std::array<char, paddedSuffix> padded{};
                std::memcpy(padded.data(), m_suffixes.back().constData(),
                            std::size_t(std::min<qsizetype>(m_suffixes.back().size(), paddedSuffix)));
                m_paddedSuffixes.push_back(padded);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const LXStreamedRun& run = runs[i];
            if (m_ansi) {
                m_out.append(m_prefixes[run.slot]);
                m_out.appendText(m_text.mid(qsizetype(run.offset), qsizetype(run.length)));
                m_out.append(m_suffixes[run.slot]);
            } else {
                writeLine(run);
            }
        }
    }

private:
    // "offset length selector\n". A run begins where the one before it ended, so the offset's
    // digits are carried from line to line and a short length is added to them in place.
    void writeLine(const LXStreamedRun& run)
    {
        if (run.offset != m_offset || m_digitCount == 0)
            setOffsetDigits(run.offset);
        const QByteArray& suffix = m_suffixes[run.slot];
        // Copies of a fixed size, which the compiler makes a few moves; only what is meant is kept.
        char* out = m_out.space(std::size_t(2 * maxDigits + 1 + std::max<qsizetype>(suffix.size(), paddedSuffix)));
        std::memcpy(out, m_digits + maxDigits - m_digitCount, maxDigits);
        out += m_digitCount;
        *out++ = ' ';
        if (run.length < 10) {
            *out++ = char('0' + run.length);
        } else {
            char digits[2 * maxDigits];
            int count = 0;
            for (std::uint64_t n = run.length; n > 0; n /= 10)
                digits[maxDigits - 1 - count++] = char('0' + n % 10);
            std::memcpy(out, digits + maxDigits - count, maxDigits);
            out += count;
        }
        if (suffix.size() <= paddedSuffix)
            std::memcpy(out, m_paddedSuffixes[run.slot].data(), paddedSuffix);
        else
            std::memcpy(out, suffix.constData(), std::size_t(suffix.size()));
        m_out.commit(out + suffix.size());
        advanceOffsetDigits(run.length);
    }
    void setOffsetDigits(std::uint64_t offset)
    {
        m_offset = offset;
        m_digitCount = 0;
        do {
            m_digits[maxDigits - 1 - m_digitCount++] = char('0' + offset % 10);
            offset /= 10;
        } while (offset > 0);
    }
    void advanceOffsetDigits(std::uint64_t length)
    {
        if (length >= 10) {
            setOffsetDigits(m_offset + length);
            return;
        }
        m_offset += length;
        int carry = int(length);
        for (int i = maxDigits - 1; carry > 0; --i) {
            if (i < maxDigits - m_digitCount) {
                m_digits[i] = '0';
                ++m_digitCount;
            }
            const int digit = m_digits[i] - '0' + carry;
            m_digits[i] = char('0' + digit % 10);
            carry = digit / 10;
        }
    }

    static constexpr int maxDigits = 24;
    static constexpr qsizetype paddedSuffix = 48;
    // Each selector's line end in room of a fixed size.
    std::vector<std::array<char, paddedSuffix>> m_paddedSuffixes;
    // The offset's digits end at m_digits[maxDigits]; what follows is room that a copy of a
    // fixed size may read.
    char m_digits[2 * maxDigits] = {};
    int m_digitCount = 0;
    std::uint64_t m_offset = 0;
    KVBlockOutput& m_out;
    QStringView m_text;
    bool m_ansi;
    std::vector<QByteArray> m_prefixes;
    std::vector<QByteArray> m_suffixes;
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
    const QString text = readText(file);
    file.close();
    const QString themePath = KVThemeReader::defaultThemeDirPath() + QLatin1Char('/')
        + KVThemeReader::filenameForThemeName(themeName);
    if (!QFile::exists(themePath)) {
        std::fprintf(stderr, "korvane-hl: no theme named %s\n", qUtf8Printable(themeName));
        return 2;
    }

    ThemeProvider provider(KVThemeReader::loadThemeAtPath(themePath)->attributes());
    KVBlockOutput out;
    RunWriter writer(out, text, ansi);
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    highlighter.setRunSink(&writer);
    if (!highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"))) {
        std::fputs("korvane-hl: the text could not be highlighted\n", stderr);
        return 1;
    }
    if (!ansi && highlighter.advance() != 0) {
        out.append("advance ", 8);
        out.appendNumber(highlighter.advance());
        out.append('\n');
    }
    out.flush();
    // The text, its runs and the parser go with the process: taking them apart one by one
    // would only make the user wait longer for the prompt.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("korvane-hl: the output could not be written\n", stderr);
        std::_Exit(1);
    }
    std::_Exit(0);
}
