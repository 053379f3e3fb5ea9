// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-tok: prints the tokens of a file (or of standard input) in the standard tokenizer
// configuration, or in the Python grammar's with --python, one line per token: type, kind,
// offset, line and the text with escapes. For tests and bug reports.
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXPythonTokenizerSetUp.h"
#include "parsing/tokenizer/GMCommentState.h"
#include "parsing/tokenizer/GMTokenizer.h"
#include "parsing/tokenizer/GMWhitespaceState.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>

namespace {

// Reads a whole file or standard input, decodes it as UTF-8 and runs a GMTokenizer over it,
// writing one tab-separated line for each token. main() parses the options, opens the input and
// configures the tokenizer before the loop pulls the first token; with --python the tokenizer
// takes the Python set-up, and the grammar object becomes its delegate and supplies the kind
// column. typeName() and escaped() turn a token's type and text into columns, so a tab or newline
// inside a token cannot break the line format.
const char* typeName(std::int64_t type) {
    switch (type) {
    case GMTokenTypeNumber:
        return "Number";
    case GMTokenTypeQuotedString:
        return "QuotedString";
    case GMTokenTypeSymbol:
        return "Symbol";
    case GMTokenTypeWord:
        return "Word";
    case GMTokenTypeWhitespace:
        return "Whitespace";
    case GMTokenTypeComment:
        return "Comment";
    case GMTokenTypeDelimitedString:
        return "DelimitedString";
    case GMTokenTypeURL:
        return "URL";
    case GMTokenTypeEmail:
        return "Email";
    default:
        return "Invalid";
    }
}

// The text on one line: backslash, quote and control characters escaped, the rest as is.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.isSurrogate() || !ch.isPrint())
                out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
    return out;
}

int usage() {
    // Goes to standard error, so a pipe that reads the tokens does not get it. The 2 returned
    // becomes main's exit status, for --help too, and differs from the 1 of an input that cannot
    // be opened.
    std::fputs("usage: korvane-tok [--python] [--whitespace] [--comments] [FILE]\n"
               "Prints one line per token: type, kind, offset, line, text.\n"
               "--python tokenizes as the Python grammar does and prints its kinds.\n"
               "Reads standard input when no file is given; the bytes are read as UTF-8.\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bool whitespace = false;
    bool comments = false;
    bool python = false;
    QString path;
    for (int i = 1; i < argc; ++i) {
        // The first argument that is no known option becomes the path, decoded from the system's
        // file name encoding; a second one ends in usage().
        const QByteArray arg(argv[i]);
        if (arg == "--whitespace")
            whitespace = true;
        else if (arg == "--comments")
            comments = true;
        else if (arg == "--python")
            python = true;
        else if (arg == "-h" || arg == "--help")
            return usage();
        else if (path.isEmpty())
            path = QFile::decodeName(arg);
        else
            return usage();
    }

    QFile file;
    if (path.isEmpty() || path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return 1;
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "korvane-tok: cannot read %s: %s\n", qUtf8Printable(path),
                         qUtf8Printable(file.errorString()));
            return 1;
        }
    }
    const QByteArray bytes = file.readAll();
    // Invalid UTF-8 becomes replacement characters: any bytes at all can be tokenized.
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);

    GMTokenizer tokenizer(text);
    LXPythonParser grammar;
    if (python) {
        LXPythonTokenizerSetUp::apply(tokenizer);
        tokenizer.setDelegate(&grammar);
    }
    // Set after the Python set-up, so the command line decides about whitespace in both
    // configurations. Comments differ: without --comments the configuration's own setting stays as
    // it is.
    tokenizer.whitespaceState()->setReportsWhitespaceTokens(whitespace);
    if (comments)
        tokenizer.commentState()->setReportsCommentTokens(true);

    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    for (const GMTokenPtr& token : tokenizer) {
        // Without --python the number is the one the token itself holds; with it the grammar is
        // asked, so the kind columns of the two modes need not agree.
        const std::int64_t kind = python ? grammar.tokenKindForToken(*token) : token->tokenKind();
        out << typeName(token->tokenType()) << '\t' << kind << '\t' << token->offset() << '\t'
            << token->lineNumber() << '\t' << escaped(token->stringValue()) << '\n';
    }
    out.flush();
    return 0;
}
