// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-parse: runs the Python highlighting grammar over a file (or standard input) as the
// editor does (whitespace consumed silently, automatic error recovery on) and prints its rule
// events, one a line: "W-I program", "D-L identifier \"x\"", "FAIL \"skipped\"". With
// --colours it prints one line per coloured token instead: the rule (or "skip") and the text. For tests,
// golden files and bug reports.
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXRuleEventRecorder.h"
#include "tools/output/KVBlockOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fputs("usage: korvane-parse [--colours] [FILE]\n"
               "Prints the Python grammar's rule events for FILE, one a line.\n"
               "Reads standard input when no file is given; the bytes are read as UTF-8.\n",
               stderr);
    return 2;
}

// The trace written as UTF-8 straight into large blocks: the trace is many times the size of
// the text, so making it as strings first would cost more than the parse.
class TraceWriter : public KVBlockOutput {
public:
    // A rule name's bytes, made once per name: the grammar's names are texts of its own
    // tables, so a name's address finds it in a small direct-mapped cache.
    void appendName(const QString& name) {
        Name& slot = m_names[(reinterpret_cast<std::uintptr_t>(name.constData()) >> 4) & 255];
        if (slot.key != name.constData()) {
            slot.key = name.constData();
            slot.keep = name;
            slot.bytes = name.toUtf8();
        }
        append(slot.bytes.constData(), std::size_t(slot.bytes.size()));
    }
    // As LXRuleEventRecorder::quoted(), in UTF-8.
    void appendQuoted(QStringView text) {
        append('"');
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            char* out = space(8);
            switch (c) {
            case '\\':
                *out++ = '\\';
                *out++ = '\\';
                break;
            case '"':
                *out++ = '\\';
                *out++ = '"';
                break;
            case '\n':
                *out++ = '\\';
                *out++ = 'n';
                break;
            case '\r':
                *out++ = '\\';
                *out++ = 'r';
                break;
            case '\t':
                *out++ = '\\';
                *out++ = 't';
                break;
            default:
                if (c < 0x20 || c == 0x7f || QChar::isSurrogate(c)) {
                    static constexpr char hex[] = "0123456789abcdef";
                    *out++ = '\\';
                    *out++ = 'u';
                    *out++ = hex[(c >> 12) & 0xF];
                    *out++ = hex[(c >> 8) & 0xF];
                    *out++ = hex[(c >> 4) & 0xF];
                    *out++ = hex[c & 0xF];
                } else {
                    out = appendEncoded(out, c);
                }
            }
            commit(out);
        }
        append('"');
    }

private:
    struct Name {
        const QChar* key = nullptr;
        QString keep; // keeps the address from being reused by another text
        QByteArray bytes;
    };
    Name m_names[256];
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bool colours = false;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--colours")
            colours = true;
        else if (arg == "-h" || arg == "--help")
            return usage();
        else if (arg.startsWith("--") || !path.isEmpty())
            return usage();
        else
            path = QString::fromLocal8Bit(arg);
    }

    QFile file;
    if (path.isEmpty()) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            std::fputs("korvane-parse: cannot read standard input\n", stderr);
            return 1;
        }
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "korvane-parse: %s: %s\n", qUtf8Printable(path),
                         qUtf8Printable(file.errorString()));
            return 1;
        }
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    file.close();

    // Each event's line goes out as it happens, in large blocks, and nothing of the parse is
    // kept: a large file costs the parse's memory, not a record of every token. Should the
    // parse fail, the lines of the events before the failure have been printed.
    TraceWriter out;
    LXRuleEventRecorder recorder;
    recorder.setEventSink([&](const LXRuleEventRecorder::Event& event, std::span<const GMTokenPtr> tokens) {
        using Type = LXRuleEventRecorder::EventType;
        if (colours) {
            for (const GMTokenPtr& token : tokens) {
                if (event.type == Type::DidFailToMatch)
                    out.append("skip", 4);
                else
                    out.appendName(event.ruleName);
                out.append(' ');
                out.appendQuoted(token->stringValue());
                out.append('\n');
            }
            return;
        }
        switch (event.type) {
        case Type::WillMatchLeaf:
            out.append("W-L ", 4);
            break;
        case Type::DidMatchLeaf:
            out.append("D-L ", 4);
            break;
        case Type::WillMatchInterior:
            out.append("W-I ", 4);
            break;
        case Type::DidMatchInterior:
            out.append("D-I ", 4);
            break;
        case Type::DidFailToMatch:
            out.append("FAIL", 4);
            break;
        }
        if (event.type != Type::DidFailToMatch)
            out.appendName(event.ruleName);
        for (const GMTokenPtr& token : tokens) {
            out.append(' ');
            out.appendQuoted(token->stringValue());
        }
        out.append('\n');
    });
    LXPythonParser parser(&recorder);
    parser.setSilentlyConsumesWhitespace(true);
    platform::Error error;
    const QVariant result = parser.parseStringError(text, &error);
    if (!result.isValid()) {
        out.flush();
        std::fprintf(stderr, "korvane-parse: %s\n", qUtf8Printable(error.failureReason));
        return 1;
    }
    recorder.finishWithResult(result);
    return 0;
}
