// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindEngine.h"
#include "workspace/find/KVFindUtf8Text.h"

#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"
#include "model/patterns/KVPattern.h"
#include "platform/ExtendedAttributes.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

#include <sched.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

KVFindParameters params(const QString& search, bool matchCase = false, bool regex = false,
                        const QString& replace = QString(), const QString& root = QString()) {
    return KVFindParameters::findParametersWithRootPathSearchTextReplaceTextMatchCaseUseRegex(
        root, search, replace, matchCase, regex);
}

QStringList previews(const QList<KVFileLocation>& hits) {
    QStringList result;
    for (const KVFileLocation& hit : hits)
        result.append(hit.preview().text);
    return result;
}

// The characters of a preview that the match covers (drawn bold).
QString boldPart(const KVFileLocation& hit) {
    return hit.preview().text.mid(hit.preview().matchStart, hit.preview().matchLength);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(KVFindEngine, MatchCaseDecidesWhetherOtherCasesAreFound) {
    const QString text = QStringLiteral("def a\nDef b\nDEF c\n");
    EXPECT_EQ(KVFindEngine::hitsInText(params(QStringLiteral("def")), QStringLiteral("/p.py"), text).size(),
              3);
    EXPECT_EQ(
        KVFindEngine::hitsInText(params(QStringLiteral("def"), true), QStringLiteral("/p.py"), text).size(),
        1);
    EXPECT_EQ(
        KVFindEngine::hitsInText(params(QStringLiteral("d.f"), true, true), QStringLiteral("/p.py"), text)
            .size(),
        1);
    EXPECT_EQ(
        KVFindEngine::hitsInText(params(QStringLiteral("d.f"), false, true), QStringLiteral("/p.py"), text)
            .size(),
        3);
}

TEST(KVFindEngine, HitsCarryLineNumberRangePreviewAndBoldMatch) {
    QString text;
    for (int line = 1; line < 12; ++line)
        text += QStringLiteral("x\n");
    const qsizetype line12 = text.size();
    text += QStringLiteral("find me and find\n    \tindented find\r\nlast find");
    const QList<KVFileLocation> hits =
        KVFindEngine::hitsInText(params(QStringLiteral("find")), QStringLiteral("/a.py"), text);
    ASSERT_EQ(hits.size(), 4);
    EXPECT_EQ(hits[0].lineNumber(), 12u);
    EXPECT_EQ(hits[0].selectedRange(), (platform::Range{quint64(line12), 4}));
    EXPECT_EQ(hits[0].URLString(), QStringLiteral("/a.py"));
    EXPECT_TRUE(hits[0].selected());
    EXPECT_EQ(hits[1].lineNumber(), 12u);
    EXPECT_EQ(hits[2].lineNumber(), 13u);
    EXPECT_EQ(hits[3].lineNumber(), 14u);
    // Two hits on one line share the line but each bolds its own match.
    EXPECT_EQ(
        previews(hits),
        (QStringList{QStringLiteral(" 12: find me and find\n"), QStringLiteral(" 12: find me and find\n"),
                     QStringLiteral(" 13: indented find\r\n"), QStringLiteral(" 14: last find")}));
    EXPECT_EQ(boldPart(hits[0]), QStringLiteral("find"));
    EXPECT_EQ(hits[0].preview().prefixLength, 5);
    EXPECT_EQ(hits[0].preview().matchStart, 5);
    EXPECT_EQ(hits[1].preview().matchStart, 5 + 12);
}

TEST(KVFindEngine, HitsInAFileWithWindowsLineEndsSelectTheMatchInTheEditorAndReplaceKeepsTheLineEnds) {
    // An editor holds each "\r\n" as one line end: the hits count characters as it does.
    const QString text = QStringLiteral("x = 1\r\ny = 2\r\ndef handler():\r\n\r\n    handler = 1\r\n");
    const QString inEditor = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const struct {
        bool regex;
        QString search;
    } cases[] = {{false, QStringLiteral("handler")}, {true, QStringLiteral("h\\w+r")}};
    for (const auto& c : cases) {
        const KVFindParameters p = params(c.search, false, c.regex, QStringLiteral("worker"));
        QList<KVFileLocation> hits = KVFindEngine::hitsInText(p, QStringLiteral("/crlf.py"), text);
        ASSERT_EQ(hits.size(), 2) << c.regex;
        for (const KVFileLocation& hit : hits)
            EXPECT_EQ(
                inEditor.mid(qsizetype(hit.selectedRange().location), qsizetype(hit.selectedRange().length)),
                QStringLiteral("handler"))
                << c.regex;
        EXPECT_EQ(hits[0].lineNumber(), 3u);
        EXPECT_EQ(hits[1].lineNumber(), 5u);
        EXPECT_EQ(previews(hits)[1], QStringLiteral("  5: handler = 1\r\n"));
        // The unticked hit keeps its text, with either kind of search.
        hits[0].setSelected(false);
        EXPECT_EQ(KVFindEngine::replacedText(p, text, hits),
                  QStringLiteral("x = 1\r\ny = 2\r\ndef handler():\r\n\r\n    worker = 1\r\n"))
            << c.regex;
    }
}

TEST(KVFindEngine, HitsInAFileWithAByteOrderMarkSelectTheMatchInTheEditorAndReplaceKeepsTheMark) {
    // An editor holds the text after the mark: the hits count characters as it does, the
    // first one too, and a replace writes the mark back first.
    const QString mark(QChar(0xFEFF));
    const QString text = mark + QStringLiteral("handler = 1\r\nhandler()\n");
    const QString inEditor = QStringLiteral("handler = 1\nhandler()\n");
    for (const bool regex : {false, true}) {
        SCOPED_TRACE(regex);
        const KVFindParameters p = params(regex ? QStringLiteral("h\\w+r") : QStringLiteral("handler"), false,
                                          regex, QStringLiteral("worker"));
        const QList<KVFileLocation> hits = KVFindEngine::hitsInText(p, QStringLiteral("/marked.py"), text);
        ASSERT_EQ(hits.size(), 2);
        EXPECT_EQ(hits[0].selectedRange(), (platform::Range{0, 7}));
        for (const KVFileLocation& hit : hits)
            EXPECT_EQ(
                inEditor.mid(qsizetype(hit.selectedRange().location), qsizetype(hit.selectedRange().length)),
                QStringLiteral("handler"));
        EXPECT_EQ(KVFindEngine::replacedText(p, text, hits),
                  mark + QStringLiteral("worker = 1\r\nworker()\n"));
    }
}

TEST(KVFindEngine, LineNumberFieldWidthIsFixedByTheFilesFirstHit) {
    const struct {
        int firstLine;
        int laterLine;
        QString firstPrefix;
        QString laterPrefix;
    } cases[] = {
        {7, 2000, QStringLiteral("  7: "), QStringLiteral("2000: ")},
        {1500, 1501, QStringLiteral("1500: "), QStringLiteral("1501: ")},
        {1, 2, QStringLiteral("  1: "), QStringLiteral("  2: ")},
    };
    for (const auto& c : cases) {
        QString text;
        for (int line = 1; line <= c.laterLine; ++line)
            text += (line == c.firstLine || line == c.laterLine) ? QStringLiteral("hit\n")
                                                                 : QStringLiteral("no\n");
        const QList<KVFileLocation> hits =
            KVFindEngine::hitsInText(params(QStringLiteral("hit")), QStringLiteral("/f"), text);
        ASSERT_EQ(hits.size(), 2) << c.firstLine;
        EXPECT_TRUE(hits[0].preview().text.startsWith(c.firstPrefix)) << hits[0].preview().text.toStdString();
        EXPECT_TRUE(hits[1].preview().text.startsWith(c.laterPrefix)) << hits[1].preview().text.toStdString();
    }
}

TEST(KVFindEngine, RegexThatMatchesEmptyFindsOnlyNonEmptyMatchesAndEnds) {
    const QList<KVFileLocation> hits = KVFindEngine::hitsInText(
        params(QStringLiteral("a*"), false, true), QStringLiteral("/f"), QStringLiteral("baab\naxa"));
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].selectedRange(), (platform::Range{1, 2}));
    EXPECT_EQ(hits[2].selectedRange(), (platform::Range{7, 1}));
    platform::Error error;
    EXPECT_TRUE(KVFindEngine::hitsInText(params(QStringLiteral("(unclosed"), false, true),
                                         QStringLiteral("/f"), QStringLiteral("(unclosed"), &error)
                    .isEmpty());
    EXPECT_FALSE(error.failureReason.isEmpty());
}

// An expression that backtracks without end on a file's text gives up there: the search goes on
// to the other files and ends, the hits before it are kept and the file is said to be searched in
// part; a replace with it leaves the file as it was and says why. Each way of trying an
// expression gives up alike: over a decoded text (an unsaved one), at its leading text in UTF-8
// bytes, and on the lines of its required text.
TEST(KVFindEngine, AnExpressionThatBacktracksWithoutEndGivesUpOnThatFileAndTheSearchEnds) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray runaway = "aax\nx" + QByteArray(40, 'a') + "b\naax\n";
    writeFile(root + QStringLiteral("/a.py"), runaway);
    writeFile(root + QStringLiteral("/b.py"), "aax\n");
    writeFile(root + QStringLiteral("/c.py"), "y = 1\n");
    const struct {
        const char* expression;
        bool unsaved; // c.py's unsaved text is the runaway one
    } cases[] = {
        {"(a+)+x", false},  // tried at its leading "a" in the bytes
        {"(\\w+)+x", true}, // over the unsaved text, decoded
        {"(?:(a|aa)+)x", false},
        {".(a+)+x", false}, // on the lines that hold its required "x"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        QMap<QString, int> delivered;
        QMap<QString, QString> skipped;
        KVFindEngine::SearchCallbacks callbacks;
        if (c.unsaved)
            callbacks.unsavedText = [&](const QString& path) -> std::optional<QString> {
                if (path.endsWith(QStringLiteral("c.py")))
                    return QString::fromLatin1(runaway);
                return std::nullopt;
            };
        callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>& hits) {
            delivered[QFileInfo(path).fileName()] = int(hits.size());
        };
        callbacks.skipped = [&](const QString& path, const QString& reason) {
            skipped[QFileInfo(path).fileName()] = reason;
        };
        const KVFindParameters p =
            params(QString::fromLatin1(c.expression), true, true, QStringLiteral("z"), root);
        KVFindEngine::search(p, {}, callbacks);
        QMap<QString, int> expected{{QStringLiteral("a.py"), 1}, {QStringLiteral("b.py"), 1}};
        if (c.unsaved)
            expected[QStringLiteral("c.py")] = 1;
        EXPECT_EQ(delivered, expected);
        const QStringList partly = c.unsaved ? QStringList{QStringLiteral("a.py"), QStringLiteral("c.py")}
                                             : QStringList{QStringLiteral("a.py")};
        EXPECT_EQ(skipped.keys(), partly);
        EXPECT_TRUE(skipped.value(QStringLiteral("a.py")).contains(QStringLiteral("takes too long")))
            << skipped.value(QStringLiteral("a.py")).toStdString();
    }

    // The replace gives up too, and the file keeps its bytes.
    const KVFindParameters p = params(QStringLiteral("(a+)+x"), true, true, QStringLiteral("z"), root);
    const QList<KVFileLocation> hits =
        KVFindEngine::hitsInText(p, root + QStringLiteral("/a.py"), QStringLiteral("aax\n"));
    const platform::Result<bool> replaced =
        KVFindEngine::replaceInFile(p, root + QStringLiteral("/a.py"), hits);
    ASSERT_FALSE(replaced);
    EXPECT_TRUE(replaced.error().failureReason.contains(root + QStringLiteral("/a.py")));
    EXPECT_TRUE(replaced.error().failureReason.contains(QStringLiteral("takes too long")));
    EXPECT_EQ(readFile(root + QStringLiteral("/a.py")), runaway);
}

TEST(KVFindEngine,
     SearchSkipsDotEntriesAndExcludedNamesGoesDepthFirstAndSearchesUnsavedTextsInPlaceOfTheFiles) {
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/a/z.py"), "needle\n");
    writeFile(root + QStringLiteral("/a/b.py"), "needle needle\n");
    writeFile(root + QStringLiteral("/a/sub/c.py"), "needle\n");
    writeFile(root + QStringLiteral("/.git/d.py"), "needle\n");
    writeFile(root + QStringLiteral("/e.pyc"), "needle\n");
    writeFile(root + QStringLiteral("/empty.py"), "");
    writeFile(root + QStringLiteral("/broken.py"), "needle\n");
    writeFile(root + QStringLiteral("/no.py"), "nothing\n");

    KVPatternList excludes;
    excludes.append(std::shared_ptr<const KVPattern>(KVPattern::patternWithString(QStringLiteral("*.pyc"))));
    QMap<QString, int> delivered;
    QStringList order;
    QStringList asked;
    QMutex askedMutex; // the workers ask for texts several at a time
    KVFindEngine::SearchCallbacks callbacks;
    // The window's unsaved text of a file is searched in place of what the disk holds.
    callbacks.unsavedText = [&](const QString& path) -> std::optional<QString> {
        QMutexLocker lock(&askedMutex);
        asked.append(QFileInfo(path).fileName());
        if (path.endsWith(QStringLiteral("broken.py")))
            return QStringLiteral("typed over\n");
        if (path.endsWith(QStringLiteral("no.py")))
            return QStringLiteral("needle, typed\nneedle\n");
        return std::nullopt;
    };
    callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>& hits) {
        delivered[QDir(root).relativeFilePath(path)] = int(hits.size());
        order.append(QDir(root).relativeFilePath(path));
    };
    KVFindEngine::search(params(QStringLiteral("needle"), false, false, QString(), root), excludes,
                         callbacks);

    EXPECT_EQ(delivered, (QMap<QString, int>{{QStringLiteral("a/z.py"), 1},
                                             {QStringLiteral("a/b.py"), 2},
                                             {QStringLiteral("a/sub/c.py"), 1},
                                             {QStringLiteral("no.py"), 2}}));
    EXPECT_FALSE(asked.contains(QStringLiteral("d.py")));
    EXPECT_FALSE(asked.contains(QStringLiteral("e.pyc")));
    // Depth first: the sub-folder's hits arrive among those of a/, never after a later entry.
    ASSERT_EQ(order.size(), 4);
    const qsizetype inA[] = {order.indexOf(QStringLiteral("a/z.py")), order.indexOf(QStringLiteral("a/b.py")),
                             order.indexOf(QStringLiteral("a/sub/c.py"))};
    EXPECT_EQ(*std::max_element(std::begin(inA), std::end(inA)) -
                  *std::min_element(std::begin(inA), std::end(inA)),
              2);

    // A file root searches just that file; a missing root nothing.
    delivered.clear();
    KVFindEngine::search(
        params(QStringLiteral("needle"), false, false, QString(), root + QStringLiteral("/a/b.py")), {},
        callbacks);
    EXPECT_EQ(delivered.keys(), QStringList{QStringLiteral("a/b.py")});
    delivered.clear();
    KVFindEngine::search(
        params(QStringLiteral("needle"), false, false, QString(), root + QStringLiteral("/missing")), {},
        callbacks);
    EXPECT_TRUE(delivered.isEmpty());
}

TEST(KVFindEngine, LiteralReplaceChangesOnlyCheckedHitsThatStillHoldTheSearchText) {
    const QString text = QStringLiteral("foo Foo FOO foo");
    const KVFindParameters p = params(QStringLiteral("foo"), false, false, QStringLiteral("barbar"));
    QList<KVFileLocation> hits = KVFindEngine::hitsInText(p, QStringLiteral("/f"), text);
    ASSERT_EQ(hits.size(), 4);
    hits[1].setSelected(false);
    EXPECT_EQ(KVFindEngine::replacedText(p, text, hits), QStringLiteral("barbar Foo barbar barbar"));

    // The text changed under the hits: a hit whose characters differ or that lies past the end
    // is left alone.
    const QString changed = QStringLiteral("xoo Foo");
    EXPECT_EQ(KVFindEngine::replacedText(p, changed, hits), QStringLiteral("xoo Foo"));
}

TEST(KVFindEngine, RegexReplaceChangesTheTickedMatchesWithGroups) {
    const KVFindParameters p =
        params(QStringLiteral("(\\w+)=(\\d)"), true, true, QStringLiteral("$2:$1 \\$"));
    const QString text = QStringLiteral("a=1, bb=2, c$\\=3");
    QList<KVFileLocation> hits = KVFindEngine::hitsInText(p, QStringLiteral("/f"), text);
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(KVFindEngine::replacedText(p, text, hits), QStringLiteral("1:a $, 2:bb $, c$\\=3"));
    // An unticked hit keeps its text, whatever characters it holds.
    hits[0].setSelected(false);
    EXPECT_EQ(KVFindEngine::replacedText(p, text, hits), QStringLiteral("a=1, 2:bb $, c$\\=3"));
    hits[1].setSelected(false);
    EXPECT_EQ(KVFindEngine::replacedText(p, text, hits), text);
    // "\n" and "\t" write a line break and a tab; an escaped backslash before an "n" stays one.
    const struct {
        const char* replacement;
        const char* result;
    } escapes[] = {
        {"$1\\n$2", "a\n1, bb\n2, c$\\=3"},
        {"$1\\t= $2", "a\t= 1, bb\t= 2, c$\\=3"},
        {"\\\\n$2", "\\n1, \\n2, c$\\=3"},
        {"\\$1\\\\", "$1\\, $1\\, c$\\=3"},
    };
    for (const auto& e : escapes) {
        const KVFindParameters q =
            params(QStringLiteral("(\\w+)=(\\d)"), true, true, QString::fromLatin1(e.replacement));
        const QList<KVFileLocation> all = KVFindEngine::hitsInText(q, QStringLiteral("/f"), text);
        platform::Error error;
        EXPECT_EQ(KVFindEngine::replacedText(q, text, all, &error), QString::fromLatin1(e.result))
            << e.replacement;
        EXPECT_TRUE(error.failureReason.isEmpty()) << e.replacement;
    }
    // With Windows line ends the hits' ranges count "\r\n" as one character.
    const QString crlf = QStringLiteral("x=1\r\ny=2\r\n");
    QList<KVFileLocation> crlfHits =
        KVFindEngine::hitsInText(p, QStringLiteral("/f"), QStringLiteral("x=1\ny=2\n"));
    ASSERT_EQ(crlfHits.size(), 2);
    crlfHits[0].setSelected(false);
    EXPECT_EQ(KVFindEngine::replacedText(p, crlf, crlfHits), QStringLiteral("x=1\r\n2:y $\r\n"));
}

TEST(KVFindEngine, ReplaceInFileKeepsEncodingAndByteOrderMarkAndSkipsFilesItCannotRead) {
    QTemporaryDir dir;
    const KVFindParameters p = params(QStringLiteral("name"), false, false, QStringLiteral("näme"));
    const struct {
        const char* label;
        platform::StringEncoding encoding;
        QByteArray prefix;
    } encodings[] = {
        {"utf-8", platform::UTF8StringEncoding, QByteArray()},
        {"utf-8 with mark", platform::UTF8StringEncoding, QByteArray("\xEF\xBB\xBF")},
        // The file's first bytes end inside a four-byte character.
        {"utf-8 cut early", platform::UTF8StringEncoding,
         QByteArray("# caf\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x98\x80\n")},
        {"utf-16le with mark", 0x94000100, QByteArray()},
    };
    for (const auto& c : encodings) {
        const QString path = dir.filePath(QString::fromLatin1(c.label) + QStringLiteral(".py"));
        QString original = QStringLiteral("name = 'é'\nprint(name)\n");
        if (c.encoding == 0x94000100)
            original.prepend(QChar(0xFEFF));
        const platform::Result<QByteArray> encoded = KVEncodeText(original, c.encoding);
        ASSERT_TRUE(encoded) << c.label;
        writeFile(path, c.prefix + encoded.value());
        // The text the search saw: decoded as the window decodes it, in the detected encoding.
        const platform::StringEncoding detected =
            KVFileEncodingDetector::instance().stringEncodingForDataFromPath(c.prefix + encoded.value(),
                                                                             path);
        const QString decoded = KVDecodeText(c.prefix + encoded.value(), detected).value();
        const QList<KVFileLocation> hits = KVFindEngine::hitsInText(p, path, decoded);
        ASSERT_EQ(hits.size(), 2) << c.label;

        const platform::Result<bool> done = KVFindEngine::replaceInFile(p, path, hits);
        ASSERT_TRUE(done) << c.label << " " << done.error().description().toStdString();
        EXPECT_TRUE(done.value());
        const QByteArray after = readFile(path);
        EXPECT_TRUE(
            after.startsWith(c.prefix + (c.encoding == 0x94000100 ? QByteArray("\xFF\xFE") : QByteArray())))
            << c.label;
        const QString expected = QString(decoded).replace(QStringLiteral("name"), QStringLiteral("näme"));
        EXPECT_EQ(KVDecodeText(after, detected).value(), expected) << c.label;
    }

    // Bytes that are not text in any encoding the detector settles on: left exactly as they were.
    const QString latin = dir.filePath(QStringLiteral("latin.py"));
    const QByteArray latinBytes("name = '\xE9\xFF\xFE'\n");
    writeFile(latin, latinBytes);
    const QList<KVFileLocation> latinHits =
        KVFindEngine::hitsInText(p, latin, QString::fromLatin1(latinBytes));
    const platform::Result<bool> refused = KVFindEngine::replaceInFile(p, latin, latinHits);
    EXPECT_FALSE(refused);
    EXPECT_EQ(readFile(latin), latinBytes);
}

TEST(KVFindEngine, ReplaceInFileThatCannotTakeTheNewTextLeavesItUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin1.py"));
    const QByteArray bytes("caf\xE9 = 1\n");
    writeFile(path, bytes);
    ASSERT_TRUE(
        platform::writeExtendedAttribute(path, platform::TextEncodingAttributeName, "iso-8859-1;513"));
    const QString text = KVDecodeText(bytes, 5).value();

    // "€" has no place in ISO 8859-1: the file stays as it was.
    const KVFindParameters euro = params(QStringLiteral("caf"), true, false, QStringLiteral("€"));
    const platform::Result<bool> refused =
        KVFindEngine::replaceInFile(euro, path, KVFindEngine::hitsInText(euro, path, text));
    EXPECT_FALSE(refused);
    EXPECT_EQ(readFile(path), bytes);

    // A replacement it can hold is written in ISO 8859-1 and the attribute survives.
    const KVFindParameters okLatin =
        params(QStringLiteral("caf"), true, false, QString::fromLatin1("th\xE9"));
    const platform::Result<bool> done =
        KVFindEngine::replaceInFile(okLatin, path, KVFindEngine::hitsInText(okLatin, path, text));
    ASSERT_TRUE(done) << done.error().description().toStdString();
    EXPECT_EQ(readFile(path), QByteArray("th\xE9\xE9 = 1\n"));
    EXPECT_EQ(platform::readExtendedAttribute(path, platform::TextEncodingAttributeName).value(),
              QByteArray("iso-8859-1;513"));
}

// Files are read and searched on several threads, but the results come in the order of the
// walk, the same as one thread gives; a file whose bytes cannot hold the literal is passed
// over without changing what is found (a file in UTF-16 still is searched, letters beyond
// ASCII still fold onto ASCII ones); a Python file in the encoding its coding line names is
// searched in it, and a file that cannot be decoded is said to have been skipped.
TEST(KVFindEngine, ParallelSearchDeliversInWalkOrderFindsWhatEachFileHoldsAndSaysWhatItSkipped) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (int i = 0; i < 40; ++i) {
        QByteArray body = QByteArray("line\n").repeated(i * 37 % 200);
        if (i % 3 != 0)
            body += "the Needle and the needle\n";
        writeFile(root + QStringLiteral("/d%1/f%2.py").arg(i % 4).arg(i), body);
    }
    writeFile(root + QStringLiteral("/latin1.py"), "# -*- coding: latin-1 -*-\nname = 'caf\xe9 needle'\n");
    writeFile(root + QStringLiteral("/undeclared.py"), "needle = 'caf\xe9'\n");
    QByteArray utf16("\xff\xfe");
    for (QChar c : QStringLiteral("x = 'needle'\n"))
        utf16 += char(c.unicode()), utf16 += '\0';
    writeFile(root + QStringLiteral("/wide.py"), utf16);
    writeFile(root + QStringLiteral("/kelvin.py"), "\xe2\x84\xaa"
                                                   "elvin = 1\n"); // the Kelvin sign
    writeFile(root + QStringLiteral("/none.py"), "nothing here\n");

    struct Outcome {
        QStringList order;
        QMap<QString, QStringList> previews;
        QStringList skipped;
    };
    const auto run = [&](const KVFindParameters& p, int threads) {
        Outcome outcome;
        KVFindEngine::SearchCallbacks callbacks;
        callbacks.threads = threads;
        callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>& hits) {
            outcome.order.append(QDir(root).relativeFilePath(path));
            outcome.previews[QDir(root).relativeFilePath(path)] = previews(hits);
        };
        callbacks.skipped = [&](const QString& path, const QString& reason) {
            outcome.skipped.append(QDir(root).relativeFilePath(path));
            EXPECT_TRUE(reason.contains(path)) << reason.toStdString();
        };
        KVFindEngine::search(p, {}, callbacks);
        return outcome;
    };

    for (const bool matchCase : {true, false}) {
        SCOPED_TRACE(matchCase);
        const KVFindParameters p = params(QStringLiteral("needle"), matchCase, false, QString(), root);
        const Outcome parallel = run(p, 4);
        const Outcome serial = run(p, 1);
        EXPECT_EQ(parallel.order, serial.order);
        EXPECT_EQ(parallel.previews, serial.previews);
        EXPECT_EQ(parallel.skipped, QStringList{QStringLiteral("undeclared.py")});
        EXPECT_EQ(parallel.order.size(), 28) << parallel.order.join(u' ').toStdString();
        ASSERT_TRUE(parallel.previews.contains(QStringLiteral("latin1.py")));
        EXPECT_TRUE(parallel.previews[QStringLiteral("latin1.py")].first().contains(QStringLiteral("café")));
        EXPECT_TRUE(parallel.previews.contains(QStringLiteral("wide.py")));
        EXPECT_FALSE(parallel.previews.contains(QStringLiteral("none.py")));

        // What each file gives is what its decoded text gives.
        for (auto it = parallel.previews.cbegin(); it != parallel.previews.cend(); ++it) {
            const QString path = root + QLatin1Char('/') + it.key();
            QString reason;
            const std::optional<QString> text = KVFindEngine::searchableText(readFile(path), path, &reason);
            ASSERT_TRUE(text) << reason.toStdString();
            EXPECT_EQ(previews(KVFindEngine::hitsInText(p, path, *text)), it.value())
                << it.key().toStdString();
        }
    }
    // A letter beyond ASCII that may fold onto an ASCII one: the file is searched as its text.
    const QString kelvin = root + QStringLiteral("/kelvin.py");
    const bool folds = !KVFindEngine::hitsInText(params(QStringLiteral("kelvin"), false), kelvin,
                                                 QString::fromUtf8(readFile(kelvin)))
                            .isEmpty();
    EXPECT_EQ(run(params(QStringLiteral("kelvin"), false, false, QString(), root), 2)
                  .order.contains(QStringLiteral("kelvin.py")),
              folds);
    // A literal beyond ASCII, and a regular expression.
    EXPECT_EQ(run(params(QStringLiteral("café"), true, false, QString(), root), 3).order,
              QStringList{QStringLiteral("latin1.py")});
    EXPECT_EQ(run(params(QStringLiteral("N[e]+dle"), true, true, QString(), root), 3).order.size(), 26);
}

// The folders are read ahead of the walk by the workers, but the files still come depth first,
// each folder's files and sub-folders together, in the order one thread gives, with files that
// are not searched listed in their places: for more workers than a folder has files, too.
TEST(KVFindEngine, FoldersReadAheadByManyWorkersKeepTheDepthFirstOrder) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QStringList withHits;
    // Three levels of folders, each with files before and after its sub-folders in the listing.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c) {
                const QString folder = QStringLiteral("/a%1/b%2/c%3").arg(a).arg(b).arg(c);
                for (int f = 0; f < 2 + (a + b + c) % 3; ++f) {
                    const QString path = root + folder + QStringLiteral("/f%1.py").arg(f);
                    writeFile(path, f % 2 ? "needle\n" : "nothing\n");
                    if (f % 2)
                        withHits.append(path);
                }
                writeFile(root + QStringLiteral("/a%1/b%2/g%3.py").arg(a).arg(b).arg(c), "a needle\n");
                withHits.append(root + QStringLiteral("/a%1/b%2/g%3.py").arg(a).arg(b).arg(c));
            }
    writeFile(root + QStringLiteral("/top.py"), "needle\n");
    withHits.append(root + QStringLiteral("/top.py"));
    ASSERT_EQ(mkfifo(QFile::encodeName(root + QStringLiteral("/a2/b1/c0/pipe.py")).constData(), 0600), 0);
    writeFile(root + QStringLiteral("/a1/.hidden/h.py"), "needle\n");
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a0"), root + QStringLiteral("/a3/b2/loop")));

    const auto run = [&](int threads) {
        QStringList events; // files handed on and skipped, in the order they came
        KVFindEngine::SearchCallbacks callbacks;
        callbacks.threads = threads;
        callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>& hits) {
            EXPECT_EQ(hits.size(), 1) << path.toStdString();
            events.append(path);
        };
        callbacks.skipped = [&](const QString& path, const QString&) { events.append(path); };
        KVFindEngine::search(params(QStringLiteral("needle"), true, false, QString(), root), {}, callbacks);
        return events;
    };
    const QStringList serial = run(1);
    QStringList expected = withHits;
    expected.append(root + QStringLiteral("/a2/b1/c0/pipe.py"));
    QStringList found = serial;
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
    // Depth first: the entries under any folder come one after another.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 3; ++b)
            for (const QString& folder :
                 {QStringLiteral("/a%1/").arg(a), QStringLiteral("/a%1/b%2/").arg(a).arg(b)}) {
                qsizetype first = -1;
                qsizetype last = -1;
                qsizetype count = 0;
                for (qsizetype i = 0; i < serial.size(); ++i)
                    if (serial.at(i).startsWith(root + folder)) {
                        first = first < 0 ? i : first;
                        last = i;
                        ++count;
                    }
                EXPECT_EQ(last - first + 1, count) << folder.toStdString();
            }
    for (const int threads : {2, 8, 40})
        EXPECT_EQ(run(threads), serial) << threads;
}

// The workers a search takes come from the processors the process may run on, not from those
// the machine has: a container given two processors is not oversubscribed.
TEST(KVFindEngine, ThreadsFollowTheProcessorsTheProcessMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(KVFindEngine::processorsAvailable(), CPU_COUNT(&all));
    const auto restore = qScopeGuard([&] { sched_setaffinity(0, sizeof all, &all); });
    struct Case {
        int processors;
        int threads;
        int paneThreads;
    };
    for (const Case c :
         {Case{1, 1, 1}, Case{2, 1, 1}, Case{3, 1, 1}, Case{5, 2, 2}, Case{8, 4, 4}, Case{15, 7, 7}}) {
        if (CPU_COUNT(&all) < c.processors)
            continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < c.processors; ++cpu)
            if (CPU_ISSET(cpu, &all))
                CPU_SET(cpu, &some), ++taken;
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(KVFindEngine::processorsAvailable(), c.processors);
        EXPECT_EQ(KVFindEngine::defaultThreads(), c.threads) << c.processors;
        EXPECT_EQ(KVFindEngine::paneThreads(), c.paneThreads) << c.processors;
    }
}

// A cancelled search stops handing on files.
TEST(KVFindEngine, CancelledSearchDeliversNothingMore) {
    QTemporaryDir dir;
    for (int i = 0; i < 50; ++i)
        writeFile(dir.path() + QStringLiteral("/f%1.py").arg(i), "needle\n");
    std::atomic<bool> cancelled = false;
    int delivered = 0;
    KVFindEngine::SearchCallbacks callbacks;
    callbacks.cancelled = &cancelled;
    callbacks.deliver = [&](const QString&, const QList<KVFileLocation>&) {
        ++delivered;
        cancelled = true;
    };
    KVFindEngine::search(params(QStringLiteral("needle"), true, false, QString(), dir.path()), {}, callbacks);
    EXPECT_EQ(delivered, 1);
}

// A search of a folder finds literals in a UTF-8 file's bytes and decodes the file only for a
// regular expression: either way each hit (line, range in the editor's characters, preview and
// its bold part) is what the decoded text gives. The files hold what the byte counts could get
// wrong: a byte-order mark, Windows and old Mac line ends (some across the sixteen-byte blocks
// the scan takes), a paragraph separator, characters of two, three and four bytes, tabs and a
// match that spans a line end.
TEST(KVFindEngine, HitsFoundInUtf8BytesAreTheHitsOfTheDecodedText) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray files[] = {
        "\xEF\xBB\xBF"
        "needle = 1\r\nx = 'caf\xC3\xA9 needle'\r\n",
        "a\rneedle\r\n\xE2\x80\xA9needle \xF0\x9F\x98\x80 Needle\n\t\tneedle\xE2\x80\xA9tail",
        QByteArray("0123456789abcd\r\n").repeated(5) + "0123456789abcde\r\nneedle\r\n" +
            QByteArray("x\r\n").repeated(7) + "needle at the end",
        QByteArray(" \t  NEEDLE in caps, needle\nand NeEdLe\n").repeated(30),
        "no hit here, but caf\xC3\xA9\n",
        "x = 1\r\ny = 2\r\n",
    };
    for (std::size_t i = 0; i < std::size(files); ++i)
        writeFile(root + QStringLiteral("/f%1.py").arg(i), files[i]);

    struct Hit {
        quint64 line;
        platform::Range range;
        QString preview;
        QString bold;
        qsizetype prefixLength;
    };
    const auto describe = [](const QList<KVFileLocation>& hits) {
        QList<Hit> result;
        for (const KVFileLocation& hit : hits)
            result.append(Hit{hit.lineNumber(), hit.selectedRange(), hit.preview().text, boldPart(hit),
                              hit.preview().prefixLength});
        return result;
    };
    const struct {
        QString text;
        bool matchCase;
        bool regex;
    } searches[] = {
        {QStringLiteral("needle"), true, false},   {QStringLiteral("needle"), false, false},
        {QStringLiteral("café n"), true, false},   {QStringLiteral("1\r\nx"), true, false},
        {QStringLiteral("\r\nn"), true, false},    {QStringLiteral("n[e]+dle"), false, true},
        {QStringLiteral("le\\s+\\S"), true, true},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.text.toStdString());
        const KVFindParameters p = params(s.text, s.matchCase, s.regex, QString(), root);
        QMap<QString, QList<Hit>> found;
        KVFindEngine::SearchCallbacks callbacks;
        callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>& hits) {
            found[path] = describe(hits);
        };
        KVFindEngine::search(p, {}, callbacks);
        qsizetype total = 0;
        for (std::size_t i = 0; i < std::size(files); ++i) {
            const QString path = root + QStringLiteral("/f%1.py").arg(i);
            QString reason;
            const std::optional<QString> text = KVFindEngine::searchableText(files[i], path, &reason);
            ASSERT_TRUE(text) << reason.toStdString();
            const QList<Hit> expected = describe(KVFindEngine::hitsInText(p, path, *text));
            total += expected.size();
            const QList<Hit> actual = found.value(path);
            ASSERT_EQ(actual.size(), expected.size()) << i;
            for (qsizetype k = 0; k < expected.size(); ++k) {
                EXPECT_EQ(actual[k].line, expected[k].line) << i << ":" << k;
                EXPECT_EQ(actual[k].range, expected[k].range) << i << ":" << k;
                EXPECT_EQ(actual[k].preview, expected[k].preview) << i << ":" << k;
                EXPECT_EQ(actual[k].bold, expected[k].bold) << i << ":" << k;
                EXPECT_EQ(actual[k].prefixLength, expected[k].prefixLength) << i << ":" << k;
            }
        }
        EXPECT_GT(total, 0); // every search finds something, so that each compares real hits
    }
}

// Folders are walked without following a link to a folder (it could lead out of the project or
// loop); a link to a file is searched like the file.
TEST(KVFindEngine, SearchFollowsLinksToFilesButNotToFolders) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("far.py")), "needle\n");
    writeFile(dir.filePath(QStringLiteral("real.py")), "needle\n");
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(QStringLiteral("away"))));
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("real.py")), dir.filePath(QStringLiteral("alias.py"))));
    QStringList delivered;
    KVFindEngine::SearchCallbacks callbacks;
    callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>&) {
        delivered.append(QDir(dir.path()).relativeFilePath(path));
    };
    KVFindEngine::search(params(QStringLiteral("needle"), true, false, QString(), dir.path()), {}, callbacks);
    delivered.sort();
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("alias.py"), QStringLiteral("real.py")}));
}

// Bytes that are not strict UTF-8 are never searched as if they were: an overlong form, a
// surrogate, a value past U+10FFFF or a sequence cut by the end of the file has the file said to
// be skipped, by a literal search and a regular expression alike.
TEST(KVFindEngine, FilesThatAreNotStrictUtf8AreSkippedNotSearched) {
    QTemporaryDir dir;
    const QByteArray faults[] = {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"};
    for (std::size_t i = 0; i < std::size(faults); ++i)
        writeFile(dir.filePath(QStringLiteral("f%1.py").arg(i)),
                  QByteArray("needle = 1\n").repeated(40) + "needle = '" + faults[i] + (i == 3 ? "" : "'\n"));
    for (const bool regex : {false, true}) {
        SCOPED_TRACE(regex);
        QStringList delivered;
        QStringList skipped;
        KVFindEngine::SearchCallbacks callbacks;
        callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>&) {
            delivered.append(path);
        };
        callbacks.skipped = [&](const QString& path, const QString&) {
            skipped.append(QFileInfo(path).fileName());
        };
        KVFindEngine::search(params(regex ? QStringLiteral("ne+dle") : QStringLiteral("needle"), true, regex,
                                    QString(), dir.path()),
                             {}, callbacks);
        skipped.sort();
        EXPECT_TRUE(delivered.isEmpty()) << delivered.join(u' ').toStdString();
        EXPECT_EQ(skipped, (QStringList{QStringLiteral("f0.py"), QStringLiteral("f1.py"),
                                        QStringLiteral("f2.py"), QStringLiteral("f3.py")}));
    }
}

// A named pipe, socket or device is never opened: the search returns at once and lists it as
// not searched, inside a folder or as the one file searched. A NUL byte makes a file binary,
// whatever its length and wherever the NUL lies, and a binary file gives no hits and is not
// listed; text in UTF-16 or UTF-32, marked or named by its attribute, holds NULs and is searched.
TEST(KVFindEngine, SpecialFilesAreNeverOpenedAndBinaryFilesGiveNoHits) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.py"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    writeFile(dir.filePath(QStringLiteral("text.py")), "needle\n");
    writeFile(dir.filePath(QStringLiteral("small.pyc")), QByteArray("needle\n\0needle\n", 15));
    writeFile(dir.filePath(QStringLiteral("late.bin")), QByteArray("needle\n").repeated(20000) + '\0');
    writeFile(dir.filePath(QStringLiteral("early.so")), QByteArray("\x7f"
                                                                   "ELF\0",
                                                                   5) +
                                                            QByteArray("needle\n").repeated(20000));
    QByteArray utf16;
    for (QChar c : QStringLiteral("x = 'needle'\n"))
        utf16 += char(c.unicode()), utf16 += '\0';
    writeFile(dir.filePath(QStringLiteral("marked16.py")), "\xff\xfe" + utf16);
    const QString named = dir.filePath(QStringLiteral("named16.py"));
    writeFile(named, utf16);
    const bool attributes =
        platform::writeExtendedAttribute(named, platform::TextEncodingAttributeName, "utf-16le").ok();

    struct Case {
        QString root;
        QStringList delivered;
        QStringList skipped;
    };
    QStringList all{QStringLiteral("marked16.py"), QStringLiteral("text.py")};
    if (attributes) // a file system without user attributes reads that file as binary
        all.insert(1, QStringLiteral("named16.py"));
    const Case cases[] = {{dir.path(), all, {QStringLiteral("pipe.py")}},
                          {pipe, {}, {QStringLiteral("pipe.py")}},
                          {dir.filePath(QStringLiteral("late.bin")), {}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        QStringList delivered;
        QStringList skipped;
        KVFindEngine::SearchCallbacks callbacks;
        callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>&) {
            delivered.append(QFileInfo(path).fileName());
        };
        callbacks.skipped = [&](const QString& path, const QString& reason) {
            skipped.append(QFileInfo(path).fileName());
            EXPECT_EQ(
                reason,
                QStringLiteral("“%1” was not searched: it is a named pipe, not a regular file.").arg(path));
        };
        KVFindEngine::search(params(QStringLiteral("needle"), true, false, QString(), c.root), {}, callbacks);
        delivered.sort();
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(skipped, c.skipped);
    }
}

// A literal search finds what QString::indexOf finds, place for place, with and without case:
// letters beyond ASCII that fold onto ASCII ones (the Kelvin sign, the long s), surrogate pairs,
// matches at either end and overlapping candidates.
TEST(KVFindEngine, LiteralHitsAreThePlacesIndexOfFinds) {
    const QString texts[] = {
        QStringLiteral("Kelvin \u212Aelvin kELVIN kelvi"),
        QStringLiteral("\u017Fself SELF self\U0001F600self s\u0130lf"),
        QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaa"),
        QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxSELF\nself"),
        QStringLiteral("\U0001F600k\U0001F600K\U0001F600\u212A"),
    };
    const QString needles[] = {QStringLiteral("kelvin"), QStringLiteral("self"), QStringLiteral("aa"),
                               QStringLiteral("k"),      QStringLiteral("s"),    QStringLiteral("f\nself")};
    for (const QString& text : texts) {
        for (const QString& needle : needles) {
            for (const bool matchCase : {true, false}) {
                SCOPED_TRACE(
                    QStringLiteral("%1 in %2, match case %3").arg(needle, text).arg(matchCase).toStdString());
                QList<quint64> expected;
                const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
                for (qsizetype at = text.indexOf(needle, 0, cs); at >= 0;
                     at = text.indexOf(needle, at + needle.size(), cs))
                    expected.append(quint64(at));
                QList<quint64> found;
                for (const KVFileLocation& hit :
                     KVFindEngine::hitsInText(params(needle, matchCase), QStringLiteral("/t.py"), text))
                    found.append(hit.selectedRange().location);
                EXPECT_EQ(found, expected);
            }
        }
    }
}

// A regular expression with a leading text is tried only where that text is, in a decoded text
// and in a UTF-8 file's bytes alike: its hits are those of the matcher's own search of the
// whole text (the same expression in a group, which has no leading text). The texts hold
// places where the leading text is but the expression fails, candidates that overlap, matches
// that look behind their start or span a line end, and characters of two to four bytes before
// the hits.
// An expression is tried only where its matches can begin: at its leading text, or at the
// characters its leading class holds. Wrapped in a group it is tried everywhere; both must give
// the same hits.
TEST(KVFindEngine, RegexTriedWhereItsMatchesCanBeginFindsWhatTheWholeSearchFinds) {
    QTemporaryDir dir;
    const QByteArray files[] = {
        "def f(): pass\ndef _g(x):\n    undef _h(\n\xF0\x9F\x98\x80 def  _caf\xC3\xA9(y)\r\ndef\r\n_split(\n",
        "\xEF\xBB\xBF"
        "aaaab aab ab b\n\xE2\x80\xA9 aaab ababac\n",
        "x_def def xdef _def\n\xC3\xA9"
        "def self.selfie self.x\n",
        "class KeyError(ValueError): pass\r\n\xC3\x89tatError = \xE2\x84\xAA"
        "elvinError\n"
        "  raise TypeError('x')  # 3 errors, 42 _private9 caf\xC3\xA9"
        "Error\n[x] a-b 7-9 \t\t tab\n",
        // ASCII alone, so that a required text is also looked for without case.
        "class ValueERROR: raise KeyError\r\nerror\n.MyerrorX = 1\r xError yerror(\n"
        "Error Error.Error\nxxError\n(ZError)\nlast_error",
    };
    const struct {
        QString text;
        bool matchCase;
    } expressions[] = {
        {QStringLiteral("def\\s+_\\w+\\("), true},
        {QStringLiteral("aa+b"), true},
        {QStringLiteral("\\bdef\\b"), true},
        {QStringLiteral("def(?<=_def)"), true},
        {QStringLiteral("^def \\w"), true},
        {QStringLiteral("self\\.\\w+"), true},
        {QStringLiteral("def\\r\\n_"), true},
        {QStringLiteral("aba(?=c)"), true},
        // Beginning with a class: tried at the characters it holds.
        {QStringLiteral("[A-Z]\\w+Error"), true},
        {QStringLiteral("[A-Z]\\w+Error"), false},
        {QStringLiteral("[k]\\w+"), false}, // the Kelvin sign is a "k" without case
        {QStringLiteral("\\w+Error"), true},
        {QStringLiteral("\\b\\d+ \\w"), true},
        {QStringLiteral("[_a-z]\\w*\\d"), true},
        {QStringLiteral("\\s+tab"), true},
        {QStringLiteral("[\\]x-]\\W"), true},
        {QStringLiteral("[0-9-]+"), true},
        {QStringLiteral("[\u00C9e]\\w+"), true},
        // Holding a text on one line: only the lines of that text are searched.
        {QStringLiteral("\\w+Error\\b"), true},
        {QStringLiteral("\\w+error"), false},
        {QStringLiteral("(?<=\\.)\\w*rror"), true},
        {QStringLiteral("(?<=\\.)\\w*rror"), false},
        {QStringLiteral("[a-z]+rror$"), true},
        {QStringLiteral("\\b\\w*rror(?=\\()"), false},
        {QStringLiteral(".rror"), true},
        {QStringLiteral("[A-Z]?\\w*rror\\b"), false},
        {QStringLiteral("^\\w*lass Ke"), true},
        {QStringLiteral("\\d+ errors"), true},
        {QStringLiteral("[\u00C9E]\\w*rror"), false},
    };
    for (std::size_t i = 0; i < std::size(files); ++i)
        writeFile(dir.filePath(QStringLiteral("f%1.py").arg(i)), files[i]);
    struct Hit {
        quint64 line;
        platform::Range range;
        QString preview;
        QString bold;
        bool operator==(const Hit&) const = default;
    };
    const auto describe = [](const QList<KVFileLocation>& hits) {
        QList<Hit> result;
        for (const KVFileLocation& hit : hits)
            result.append(Hit{hit.lineNumber(), hit.selectedRange(), hit.preview().text, boldPart(hit)});
        return result;
    };
    qsizetype total = 0;
    for (const auto& e : expressions) {
        const QString& expression = e.text;
        SCOPED_TRACE(expression.toStdString() + (e.matchCase ? " match case" : ""));
        const KVFindParameters p = params(expression, e.matchCase, true, QString(), dir.path());
        QMap<QString, QList<Hit>> searched;
        KVFindEngine::SearchCallbacks callbacks;
        callbacks.deliver = [&](const QString& path, const QList<KVFileLocation>& hits) {
            searched[path] = describe(hits);
        };
        KVFindEngine::search(p, {}, callbacks);
        for (std::size_t i = 0; i < std::size(files); ++i) {
            SCOPED_TRACE(i);
            const QString path = dir.filePath(QStringLiteral("f%1.py").arg(i));
            const std::optional<QString> text = KVFindEngine::searchableText(files[i], path, nullptr);
            ASSERT_TRUE(text);
            const QList<Hit> expected = describe(KVFindEngine::hitsInText(
                params(QStringLiteral("(?:%1)").arg(expression), e.matchCase, true), path, *text));
            total += expected.size();
            EXPECT_TRUE(describe(KVFindEngine::hitsInText(p, path, *text)) == expected);
            EXPECT_TRUE(searched.value(path) == expected);
        }
    }
    EXPECT_GE(total, 40); // the texts give every expression hits to compare
}

// The search of a literal in a file's bytes looks first at the places of the needle's least
// common bytes, sixteen or thirty-two places at a time: it must still find every place a plain
// comparison finds, at any distance from the text's start and end (the wide steps and the
// byte-by-byte rest alike), with near misses that hold those bytes alone, and when folding
// with bytes that set bit 5 of something else (a line feed is "*" with it set).
TEST(KVFindEngine, LiteralInBytesIsFoundWhereAPlainComparisonFindsIt) {
    const QByteArray needles[] = {"import", "mp", "x", "zz", "aaa", "q@z", "*\nimport", "the end.", "ImPort"};
    const QByteArray fillers[] = {"import from mp im pport imp ort ", "zzaz@q`zQ@Z aa a",
                                  "\n*\n* IMPORT Import\tthe end", "\xC3\xA9mp\xE2\x80\xA9 x"};
    const auto plain = [](const QByteArray& text, const QByteArray& needle, bool fold) {
        QList<std::size_t> places;
        const QByteArray t = fold ? text.toLower() : text;
        for (qsizetype at = t.indexOf(needle); at >= 0; at = t.indexOf(needle, at + needle.size()))
            places.append(std::size_t(at));
        return places;
    };
    for (const QByteArray& needle : needles) {
        for (const bool fold : {false, true}) {
            const QByteArray wanted = fold ? needle.toLower() : needle;
            for (const QByteArray& filler : fillers) {
                for (qsizetype length = 0; length < 100; length += 7) {
                    for (qsizetype at = 0; at <= length; at += 3) {
                        QByteArray text = filler.repeated(8).left(length);
                        text.insert(at, needle);
                        SCOPED_TRACE((needle + " in " + text + (fold ? " folded" : "")).toStdString());
                        QList<std::size_t> found;
                        const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
                        const auto size = std::size_t(text.size());
                        for (std::size_t place = KVFindUtf8Text::findLiteral(bytes, size, wanted, 0, fold);
                             place != KVFindUtf8Text::npos;
                             place = KVFindUtf8Text::findLiteral(bytes, size, wanted, place + wanted.size(),
                                                                 fold))
                            found.append(place);
                        ASSERT_EQ(found, plain(text, wanted, fold));
                    }
                }
            }
        }
    }
}

// With a hit limit the search makes the first hits of the whole search in walk order, exactly
// those a search without one delivers first, whichever worker finishes first, and counts the
// others file by file; for a literal and for an expression searched on the lines of its text.
// A folder of many files is taken by the workers several files at a time.
TEST(KVFindEngine, AHitLimitMakesTheFirstHitsInWalkOrderAndCountsTheRest) {
    QTemporaryDir dir;
    const int counts[] = {900, 1, 800, 0, 700, 3, 500, 2000, 4};
    for (int i = 0; i < int(std::size(counts)); ++i)
        writeFile(dir.filePath(QStringLiteral("d%1/f%2.txt").arg(i % 3).arg(i)),
                  QByteArray("a needle\n").repeated(counts[i]) + "none\n");
    for (int i = 0; i < 100; ++i)
        writeFile(dir.filePath(QStringLiteral("many/f%1.txt").arg(i)),
                  QByteArray("a needle\n").repeated(i * 37 % 23) + "none\n");
    for (const bool regex : {false, true}) {
        SCOPED_TRACE(regex ? "expression" : "literal");
        const KVFindParameters p = params(regex ? QStringLiteral("[a-z] needle") : QStringLiteral("needle"),
                                          true, regex, QString(), dir.path());
        QList<std::pair<QString, QList<KVFileLocation>>> whole;
        KVFindEngine::SearchCallbacks all;
        all.deliver = [&](const QString& path, const QList<KVFileLocation>& hits) {
            whole.append({path, hits});
        };
        KVFindEngine::search(p, {}, all);
        qsizetype total = 0;
        for (const auto& file : whole)
            total += file.second.size();
        ASSERT_EQ(total, 4908 + 1082);
        for (const qsizetype limit : {qsizetype(1), qsizetype(1000), qsizetype(2500), qsizetype(4950),
                                      qsizetype(5500), qsizetype(7000)}) {
            SCOPED_TRACE(limit);
            QList<std::pair<QString, QList<KVFileLocation>>> shown;
            QMap<QString, qsizetype> notShown;
            KVFindEngine::SearchCallbacks limited;
            limited.hitLimit = limit;
            limited.threads = 3;
            limited.deliver = [&](const QString& path, const QList<KVFileLocation>& hits) {
                shown.append({path, hits});
            };
            limited.notShown = [&](const QString& path, qsizetype hits) { notShown[path] += hits; };
            KVFindEngine::search(p, {}, limited);
            qsizetype left = limit;
            qsizetype made = 0;
            qsizetype counted = 0;
            qsizetype next = 0;
            for (const auto& [path, hits] : whole) {
                const qsizetype take = std::min(left, hits.size());
                left -= take;
                counted += hits.size() - take;
                EXPECT_EQ(notShown.value(path), hits.size() - take) << path.toStdString();
                if (take == 0)
                    continue;
                ASSERT_LT(next, shown.size());
                EXPECT_EQ(shown.at(next).first, path);
                EXPECT_TRUE(shown.at(next).second == hits.mid(0, take));
                made += shown.at(next).second.size();
                ++next;
            }
            EXPECT_EQ(next, shown.size());
            EXPECT_EQ(made, std::min(limit, total));
            EXPECT_EQ(made + counted, total);
        }
    }
}
