// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Whatever the text, the Python grammar loses none of it: with whitespace reported, the tokens
// a parse pushes spell the input exactly, one after the other, and every parse ends normally.
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXRuleEventRecorder.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

namespace {

// Parses `text` with `parser` (reused, as the editor reuses it) and checks that the tokens
// taken off the assembly cover the text without gaps or overlaps.
void expectTokensSpellTheText(LXPythonParser& parser, LXRuleEventRecorder& recorder, const QString& text,
                              const std::string& label) {
    recorder.clear();
    platform::Error error;
    const QVariant result = parser.parseStringError(text, &error);
    ASSERT_TRUE(result.isValid()) << label << ": " << error.failureReason.toStdString();
    recorder.finishWithResult(result);

    QString spelled;
    spelled.reserve(text.size());
    for (const GMTokenPtr& token : recorder.takenTokens()) {
        ASSERT_EQ(token->offset(), std::uint64_t(spelled.size()))
            << label << ": gap or overlap before " << token->stringValue().toStdString();
        spelled.append(token->stringValue());
    }
    ASSERT_EQ(spelled.size(), text.size()) << label;
    EXPECT_TRUE(spelled == text) << label;
}

QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder decode(QStringDecoder::Utf8);
    return decode(file.readAll());
}

} // namespace

TEST(LXPythonProperty, StandardLibraryFilesAreSpelledByTheirTokens) {
    const QDir lib(QStringLiteral("/usr/lib/python3.11"));
    QStringList files = lib.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name);
    files.append(QStringLiteral("pydoc_data/topics.py"));
    if (files.size() < 10)
        GTEST_SKIP() << "no Python 3.11 standard library here";
    LXRuleEventRecorder recorder;
    LXPythonParser parser(&recorder);
    parser.setSilentlyConsumesWhitespace(true);
    for (const QString& name : files) {
        const QString text = readUtf8(lib.filePath(name));
        expectTokensSpellTheText(parser, recorder, text, name.toStdString());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(LXPythonProperty, RandomMixesAreSpelledByTheirTokens) {
    // Pieces that drive the tokenizer's states into their corners, mixed with random units
    // (lone surrogates, controls and line breaks among them).
    const QStringList pieces = {
        "\"",         "'",     "\"\"\"", "'''",      "r\"", "BR'''", "u'",    "b\"\"\"", "rb'",    "f\"",
        "\\",         "\\\\",  "#",      "# c\n",    "***", "*** e", "(Pdb)", "(P",      "(",      ")",
        "[",          "]",     "{",      "}",        ":",   ",",     ".",     ";",       "@",      "-",
        "--",         "-1",    "0x",     "0x1F",     "0b2", "0o",    "1.5",   ".5",      "5.",     "1e3",
        "//",         "//=",   "/*",     "*/",       "**=", ">>=",   "<<",    "!=",      "class",  "def",
        "self",       "True",  "print",  "__init__", "mod", "x",     "_",     "a_b",     "it's",   "http://",
        "www.",       "e@x.y", " ",      "\t",       "\n",  "\r\n",  "\r",    "\u2028",  "\u00e9", "\u2014",
        "\U0001F600", "$",     "`",      "?",        "!",
    };
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> pieceCount(0, 60);
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    std::bernoulli_distribution rawUnit(0.15);

    LXRuleEventRecorder recorder;
    LXPythonParser parser(&recorder);
    parser.setSilentlyConsumesWhitespace(true);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int n = pieceCount(random);
        for (int i = 0; i < n; ++i) {
            if (rawUnit(random))
                text.append(QChar(char16_t(unit(random))));
            else
                text.append(pieces.at(pick(random)));
        }
        expectTokensSpellTheText(parser, recorder, text, "round " + std::to_string(round));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
