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
        // Each style's escape, or each selector's line end, made once.
        while (m_suffixes.size() < table.size()) {
            const LXHighlightRuns::Slot& slot = table[m_suffixes.size()];
            if (m_ansi) {
                m_prefixes.push_back(slot.style ? ansiFor(*slot.style) : QByteArray());
                m_suffixes.push_back(m_prefixes.back().isEmpty() ? QByteArray() : QByteArray("\x1b[0m"));
            } else {
                m_suffixes.push_back(' ' + slot.selector.toUtf8() + '\n');
                LineEnd end{};
                end.size = std::size_t(m_suffixes.back().size());
                std::memcpy(end.bytes.data(), m_suffixes.back().constData(), std::min(end.size, paddedSuffix));
                m_lineEnds.push_back(end);
            }
        }
        if (m_ansi) {
            for (std::size_t i = 0; i < count; ++i) {
                const LXStreamedRun& run = runs[i];
                m_out.append(m_prefixes[run.slot]);
                m_out.appendText(m_text.mid(qsizetype(run.offset), qsizetype(run.length)));
                m_out.append(m_suffixes[run.slot]);
            }
            return;
        }
        writeLines(runs, count);
    }

private:
    // "offset length selector\n" for each run. A run begins where the one before it ended, so
    // the offset's digits are carried from line to line and a short length is added to them in
    // place. The state lives in locals while the lines are written: a store through the output
    // pointer could otherwise be any member, and each would be read again for every line.
    void writeLines(const LXStreamedRun* runs, std::size_t count)
    {
        char digits[2 * maxDigits]; // the offset's digits end at digits[maxDigits]
        std::memcpy(digits, m_digits, sizeof digits);
        int digitCount = m_digitCount;
        std::uint64_t offset = m_offset;
        const LineEnd* ends = m_lineEnds.data();
        constexpr std::size_t longest = 2 * maxDigits + 1 + paddedSuffix;
        char* out = m_out.space(longest);
        char* limit = m_out.limit();
        for (std::size_t i = 0; i < count; ++i) {
            const LXStreamedRun& run = runs[i];
            const LineEnd& end = ends[run.slot];
            if (std::size_t(limit - out) < longest + end.size) {
                m_out.commit(out);
                out = m_out.space(longest + end.size);
                limit = m_out.limit();
            }
            if (run.offset != offset || digitCount == 0)
                digitCount = setDigits(digits, offset = run.offset);
            // Copies of a fixed size, which the compiler makes a few moves; only what is meant
            // is kept.
            std::memcpy(out, digits + maxDigits - digitCount, maxDigits);
            out += digitCount;
            *out++ = ' ';
            if (run.length < 10) {
                *out++ = char('0' + run.length);
            } else {
                char length[2 * maxDigits];
                const int lengthCount = setDigits(length, run.length);
                std::memcpy(out, length + maxDigits - lengthCount, maxDigits);
                out += lengthCount;
            }
            if (end.size <= paddedSuffix)
                std::memcpy(out, end.bytes.data(), paddedSuffix);
            else
                std::memcpy(out, m_suffixes[run.slot].constData(), end.size);
            out += end.size;
            offset += run.length;
            if (run.length >= 10)
                digitCount = setDigits(digits, offset);
            else
                digitCount = addToDigits(digits, digitCount, int(run.length));
        }
        m_out.commit(out);
        std::memcpy(m_digits, digits, sizeof digits);
        m_digitCount = digitCount;
        m_offset = offset;
    }
    // Writes the number's digits to end at digits[maxDigits]; answers how many.
    static int setDigits(char* digits, std::uint64_t n)
    {
        int count = 0;
        do {
            digits[maxDigits - 1 - count++] = char('0' + n % 10);
            n /= 10;
        } while (n > 0);
        return count;
    }
    // Adds a one-digit number to the digits, carrying a one as far as it goes.
    static int addToDigits(char* digits, int count, int add)
    {
        char& last = digits[maxDigits - 1];
        last = char(last + add);
        if (last <= '9')
            return count;
        last = char(last - 10);
        for (int i = maxDigits - 2;; --i) {
            if (i < maxDigits - count) {
                digits[i] = '1';
                return count + 1;
            }
            if (digits[i] != '9') {
                ++digits[i];
                return count;
            }
            digits[i] = '0';
        }
    }

    static constexpr int maxDigits = 24;
    static constexpr std::size_t paddedSuffix = 32;
    // A selector's line end (" selector\n") in room of a fixed size, and its real size.
    struct LineEnd {
        std::array<char, paddedSuffix> bytes;
        std::size_t size;
    };
    std::vector<LineEnd> m_lineEnds;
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
