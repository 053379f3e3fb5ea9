// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/support/LXLineEndKeeper.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The text as the text view holds it: every line end one line feed.
QString asHeld(QString text) {
    // The pair is replaced first; otherwise its CR would become a line feed of its own and one
    // line end would turn into two. The line separator U+2028 is left alone, since it does not end
    // a line here.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

struct Case {
    const char* name;
    const char16_t* original;
    // The edit, on the text as held.
    std::function<QString(QString)> edit;
    const char16_t* written;
};

} // namespace

TEST(LXLineEndKeeper, EachLineKeepsItsOwnEndAndOnlyTheEditedLinesChange) {
    // A new line takes an end already used in the text: CR among CRs, CR LF among CR LFs, and a
    // line feed where the text has none, as in "abc". Positions count in the held text, where CR
    // LF is one character: in "a\nb\nc\nd\n" index 5 is the end of line c, so the insert gives
    // "cx".
    const Case cases[] = {
        {"nothing edited", u"a\r\nb\nc\rd", [](QString t) { return t; }, u"a\r\nb\nc\rd"},
        {"a character typed in a line with its own end", u"a\r\nb\nc\rd\n",
         [](QString t) { return t.insert(5, u'x'); }, u"a\r\nb\ncx\rd\n"},
        {"CR only, a new line gets a CR", u"one\rtwo\rthree\r",
         [](QString t) { return t.insert(4, QStringLiteral("new\n")); }, u"one\rnew\rtwo\rthree\r"},
        {"CR LF throughout, a new line gets CR LF", u"one\r\ntwo\r\n",
         [](QString t) { return t.insert(4, QStringLiteral("new\n")); }, u"one\r\nnew\r\ntwo\r\n"},
        {"LF throughout, lines taken out and added", u"a\nb\nc",
         [](QString t) { return t.remove(0, 2).append(QStringLiteral("\nd")); }, u"b\nc\nd"},
        {"one line without end, a line added", u"abc", [](QString t) { return t + QStringLiteral("\nd"); },
         u"abc\nd"},
        {"a line taken out", u"a\nb\r\nc\rd\n", [](QString t) { return t.remove(2, 2); }, u"a\nc\rd\n"},
        {"two lines joined keep the second's end", u"a\r\nb\nc\r", [](QString t) { return t.remove(1, 1); },
         u"ab\nc\r"},
        {"edits far apart leave the lines between alone", u"1\n2\r\n3\r4\n5\r\n6\r7\n",
         [](QString t) {
             // Replacing "1" with "one" lengthens the text by 2, so the "7" held at index 12 is
             // now at 14.
             return t.replace(0, 1, QStringLiteral("one")).replace(14, 1, QStringLiteral("seven"));
         },
         u"one\n2\r\n3\r4\n5\r\n6\rseven\n"},
        {"lines added at the end of a text without final end", u"a\r\nb",
         [](QString t) { return t + QStringLiteral("\nc"); }, u"a\r\nb\r\nc"},
        {"no-break space, line and paragraph separators", u"x\u00a0y\u2028z\u2029w\r\n",
         [](QString t) { return t.insert(0, u'!'); }, u"!x\u00a0y\u2028z\u2029w\r\n"},
        // Among equal blank lines, which one is new cannot be told: the ends stay in their order.
        {"a blank line among blank lines", u"\n\r\n\n\r\nx\n",
         [](QString t) { return t.insert(1, QStringLiteral("\n")); }, u"\n\r\n\n\r\n\nx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = QString::fromUtf16(c.original);
        const LXLineEndKeeper keeper(original);
        // The keeper is built from the original alone and the edit sees only the held text, so the
        // ends must be matched to lines by comparing the two texts.
        EXPECT_EQ(keeper.textWithOwnLineEnds(c.edit(asHeld(original))), QString::fromUtf16(c.written));
    }
}
