// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-hl [--theme NAME] [--ansi] FILE
//
// Highlights a Python file with a theme of the application's resources ("Default" unless
// --theme names another) and prints one line per run, "offset length selector", or with
// --ansi the file itself coloured with 24-bit ANSI escapes (bold, italic and underline too), one
// escape where what the terminal shows changes. The text stands on the terminal's own
// background, as it stands on the theme's in the editor: only backgrounds of a style's own show.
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
#include <unordered_map>
#include <utility>

namespace {

class ThemeProvider : public LXSyntaxHighlighterAttributesProvider {
public:
    explicit ThemeProvider(LXThemeStyles styles) : m_styles(std::move(styles)) {}
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override {
        return m_styles;
    }

private:
    LXThemeStyles m_styles;
};

// What the terminal shows a character with: its colours (0xRRGGBB, or -1 for the terminal's
// own) and faces.
struct AnsiLook {
    std::int32_t foreground = -1;
    std::int32_t background = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const AnsiLook&, const AnsiLook&) = default;
};

std::int32_t packedColour(const std::optional<LXColor>& colour) {
    return colour ? std::int32_t(colour->rgb()) : -1;
}

// A style's look on a terminal whose own background stands for the theme's page (the
// background of ".default"): as in the editor, which paints that background behind all the text,
// a style's background equal to it is left out, so only a background of the style's own shows.
AnsiLook lookOf(const LXTextStyle* style, std::int32_t pageBackground) {
    if (!style)
        return {};
    const std::int32_t background = packedColour(style->backgroundColor);
    return AnsiLook{packedColour(style->foregroundColor), background == pageBackground ? -1 : background,
                    style->bold, style->italic, style->underlineStyle.value_or(0) == 1};
}

// Whether a character shows nothing but its background (and an underline when it has one).
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// The look a run is written in when the look before it is `now`: the style's own, except that
// a run of blanks keeps the foreground and faces it cannot show (its background and underline
// are the style's, and the underline's colour), so that it needs no escape of its own.
AnsiLook lookForRun(const AnsiLook& now, const AnsiLook& style, bool blank) {
    if (!blank)
        return style;
    AnsiLook look = style;
    if (!style.underline)
        look.foreground = now.foreground;
    look.bold = now.bold;
    look.italic = now.italic;
    return look;
}

// The one escape that turns `from` into `to`: what changed, or a reset and all of `to` when
// that is shorter; empty when they are the same.
QByteArray ansiChange(const AnsiLook& from, const AnsiLook& to) {
    if (from == to)
        return {};
    const auto codesFor = [](const AnsiLook& a, const AnsiLook& b, bool reset) {
        QByteArray codes = reset ? QByteArray("0") : QByteArray();
        const auto add = [&codes](const QByteArray& code) {
            if (!codes.isEmpty())
                codes += ';';
            codes += code;
        };
        const auto colour = [](const char* lead, std::int32_t rgb) {
            return lead + QByteArray::number((rgb >> 16) & 0xFF) + ';' +
                   QByteArray::number((rgb >> 8) & 0xFF) + ';' + QByteArray::number(rgb & 0xFF);
        };
        if (a.foreground != b.foreground)
            add(b.foreground < 0 ? QByteArray("39") : colour("38;2;", b.foreground));
        if (a.background != b.background)
            add(b.background < 0 ? QByteArray("49") : colour("48;2;", b.background));
        if (a.bold != b.bold)
            add(b.bold ? "1" : "22");
        if (a.italic != b.italic)
            add(b.italic ? "3" : "23");
        if (a.underline != b.underline)
            add(b.underline ? "4" : "24");
        return codes;
    };
    const QByteArray changed = codesFor(from, to, false);
    const QByteArray reset = to == AnsiLook() ? QByteArray("0") : codesFor(AnsiLook(), to, true);
    return "\x1b[" + (reset.size() < changed.size() ? reset : changed) + 'm';
}

// The file's text as QString::fromUtf8 makes it (an initial byte-order mark dropped, each
// invalid sequence a replacement character), decoded from the file's mapped bytes straight into
// room given in large pages: a large file is then read without a copy of its bytes or a fault
// for every small page of its text.
QString readText(QFile& file) {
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
    RunWriter(KVBlockOutput& out, const QString& text, bool ansi, std::int32_t pageBackground)
        : m_out(out), m_text(text), m_ansi(ansi), m_pageBackground(pageBackground) {}

    void highlighterDidFinishRuns(const LXSyntaxHighlighter& highlighter, const LXStreamedRun* runs,
                                  std::size_t count) override {
        const std::vector<LXHighlightRuns::Slot>& table = highlighter.styleSlots();
        // Each style's look, or each selector's line end, made once.
        if (m_ansi) {
            while (m_looks.size() < table.size())
                m_looks.push_back(lookOf(table[m_looks.size()].style.get(), m_pageBackground));
            writeAnsi(runs, count);
            return;
        }
        while (m_suffixes.size() < table.size()) {
            const LXHighlightRuns::Slot& slot = table[m_suffixes.size()];
            m_suffixes.push_back(' ' + slot.selector.toUtf8() + '\n');
            LineEnd end{};
            end.size = std::size_t(m_suffixes.back().size());
            std::memcpy(end.bytes.data(), m_suffixes.back().constData(), std::min(end.size, paddedSuffix));
            m_lineEnds.push_back(end);
        }
        writeLines(runs, count);
    }

    // Leaves the terminal as it was found.
    void finishAnsi() {
        m_out.append(ansiChange(m_look, AnsiLook()));
        m_look = AnsiLook();
    }

private:
    // The text of the runs with one escape where what it shows changes. A run that shows the
    // look of the run before it (the same style, or blanks) is written without one.
    void writeAnsi(const LXStreamedRun* runs, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const LXStreamedRun& run = runs[i];
            const QStringView text = m_text.mid(qsizetype(run.offset), qsizetype(run.length));
            const AnsiLook wanted = m_looks[run.slot];
            if (wanted != m_look) {
                const bool blank = std::all_of(text.begin(), text.end(), isBlank);
                const AnsiLook look = lookForRun(m_look, wanted, blank);
                if (look != m_look) {
                    // A file has few looks and fewer changes between them: each escape is made once.
                    QByteArray& escape = m_changes[{key(m_look), key(look)}];
                    if (escape.isEmpty())
                        escape = ansiChange(m_look, look);
                    m_out.append(escape);
                    m_look = look;
                }
            }
            m_out.appendText(text);
        }
    }

    // "offset length selector\n" for each run. A run begins where the one before it ended, so
    // the offset's digits are carried from line to line and a short length is added to them in
    // place. The state lives in locals while the lines are written: a store through the output
    // pointer could otherwise be any member, and each would be read again for every line.
    void writeLines(const LXStreamedRun* runs, std::size_t count) {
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
    static int setDigits(char* digits, std::uint64_t n) {
        int count = 0;
        do {
            digits[maxDigits - 1 - count++] = char('0' + n % 10);
            n /= 10;
        } while (n > 0);
        return count;
    }
    // Adds a one-digit number to the digits, carrying a one as far as it goes.
    static int addToDigits(char* digits, int count, int add) {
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
    std::int32_t m_pageBackground;
    std::vector<QByteArray> m_suffixes;
    std::vector<AnsiLook> m_looks;
    AnsiLook m_look; // what the terminal shows with now
    static std::uint64_t key(const AnsiLook& look) {
        return (std::uint64_t(std::uint32_t(look.foreground) & 0x1FFFFFF) << 28) |
               (std::uint64_t(std::uint32_t(look.background) & 0x1FFFFFF) << 3) | (look.bold ? 4 : 0) |
               (look.italic ? 2 : 0) | (look.underline ? 1 : 0);
    }
    struct PairHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
            return std::hash<std::uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
        }
    };
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, QByteArray, PairHash> m_changes;
};

} // namespace

int main(int argc, char* argv[]) {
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
        std::fprintf(stderr, "korvane-hl: %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(file.errorString()));
        return 2;
    }
    const QString text = readText(file);
    file.close();
    const QString themePath = KVThemeReader::defaultThemeDirPath() + QLatin1Char('/') +
                              KVThemeReader::filenameForThemeName(themeName);
    if (!QFile::exists(themePath)) {
        std::fprintf(stderr, "korvane-hl: no theme named %s\n", qUtf8Printable(themeName));
        return 2;
    }

    const LXThemeStyles styles = KVThemeReader::loadThemeAtPath(themePath)->attributes();
    const LXTextStylePtr page = styles.value(QStringLiteral(".default"));
    ThemeProvider provider(styles);
    KVBlockOutput out;
    RunWriter writer(out, text, ansi, page ? packedColour(page->backgroundColor) : -1);
    LXSyntaxHighlighter highlighter;
    highlighter.setAttributesProvider(&provider);
    highlighter.setRunSink(&writer);
    if (!highlighter.highlightedStringForStringOfGrammar(text, QStringLiteral("py"))) {
        std::fputs("korvane-hl: the text could not be highlighted\n", stderr);
        return 1;
    }
    if (ansi)
        writer.finishAnsi();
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
