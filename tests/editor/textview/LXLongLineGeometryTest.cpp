// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A long line's geometry, measured from its characters' advances, against the text system's own
// layout of the same line: the caret places and hits must agree, or clicks and the caret drift.
#include "editor/textview/LXLongLineGeometry.h"
#include "editor/textview/LXLongLineSlice.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks measured geometry against two references: a QTextLayout of the same text, and a second
// geometry built afresh from the edited text. Edits go through followEdit and are mirrored on a
// plain QString, which says what the line must now hold. The geometry's x values start at 0 at the
// line's beginning, while the layout's and the slice's include the origin, so comparisons add it
// where needed. The QTextLine kept here only points into its layout, so the two travel together.
struct LaidOut {
    std::unique_ptr<QTextLayout> layout;
    QTextLine line;
};

// The line as the plain-text layout lays it out: from x `origin`, without wrapping.
LaidOut layOut(const QString& text, const QFont& font, qreal tabs, qreal origin) {
    LaidOut out{std::make_unique<QTextLayout>(text, font), {}};
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabs);
    out.layout->setTextOption(option);
    out.layout->beginLayout();
    out.line = out.layout->createLine();
    // The line takes its text when its width is set, so this call must come before the line is
    // measured.
    out.line.setLineWidth(1e7);
    out.line.setPosition(QPointF(origin, 0));
    out.layout->endLayout();
    return out;
}

} // namespace

TEST(LXLongLineGeometry, PlacesCaretsAndHitsWhereTheTextSystemDoes) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal tabs = 4 * QFontMetricsF(font).horizontalAdvance(u' ');
    const qreal origin = 4;
    const struct {
        const char* name;
        QString unit;
    } cases[] = {
        {"code", QStringLiteral("x = f(1); ")},
        {"tabs at odd columns", QStringLiteral("a\tbc\t\tdef\t")},
        {"accents and a character beyond the first plane", QStringLiteral("é = 'ü' # \U0001F600 ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The units are 10, 10 and 13 UTF-16 units long, which makes lines of 3000, 3000 and 3900.
        const QString text = c.unit.repeated(300); // a few thousand characters, many checkpoints
        const LXLongLineGeometry geometry(text, font, tabs, origin);
        const LaidOut real = layOut(text, font, tabs, origin);
        EXPECT_NEAR(geometry.width(), real.line.naturalTextWidth(), 0.5);
        // 97 shares no factor with 10 or 13, so successive probes land on every offset within the
        // repeated unit, tabs and pair halves included.
        for (int i = 0; i <= text.size(); i += 97) {
            // A probe may fall between the halves of a pair: in the third case i = 388 is offset
            // 11 of its unit, the low half, and the caret place is 387.
            const int at = geometry.characterStart(i);
            const qreal x = geometry.xAt(at);
            EXPECT_NEAR(origin + x, real.line.cursorToX(at), 0.5) << "at " << at;
            // A hit a little right of a caret place finds that place.
            EXPECT_EQ(geometry.indexAt(x + 0.5), at);
            // The slice of the line around the place puts it where the whole line does.
            const LXLongLineSlice slice(geometry, at - 40, at + 40, {});
            // The slice is asked with the whole line's indices. Its ends are not clamped here: the
            // first probe asks for -40 to 40.
            EXPECT_NEAR(slice.xAt(at), real.line.cursorToX(at), 0.5) << "at " << at;
            EXPECT_EQ(slice.indexAt(real.line.cursorToX(at) + 0.5), at);
        }
    }
}

TEST(LXLongLineGeometry, NeverPlacesACaretInsideASurrogatePair) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString text = QStringLiteral("a\U0001F600b").repeated(1000);
    const LXLongLineGeometry geometry(text, font, 32, 4);
    for (int i = 0; i <= text.size(); ++i) {
        const int at = geometry.indexAt(geometry.xAt(i) + 0.1);
        // The two ends are left out because index 0 has nothing before it and text.size() has no
        // character to read.
        ASSERT_FALSE(at > 0 && at < text.size() && text.at(at).isLowSurrogate()) << "hit " << at;
        const int start = geometry.characterStart(i);
        ASSERT_FALSE(start > 0 && start < text.size() && text.at(start).isLowSurrogate())
            << "start " << start;
        // A pair is two units, so the start lies at most one unit back: for i = 2, the first low
        // half, it is 1.
        ASSERT_GE(start, i - 1);
    }
    EXPECT_EQ(geometry.indexAt(-5), 0);
    EXPECT_EQ(geometry.indexAt(geometry.width() + 5), text.size());
}

// An edit with no tab in or after it can be followed, since what comes after only shifts. A tab's
// width depends on where it begins, so the last two cases expect followEdit to return false.
TEST(LXLongLineGeometry, FollowsAnEditAsAFreshMeasureWould) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal tabs = 4 * QFontMetricsF(font).horizontalAdvance(u' ');
    // Each unit is 14 long with the pair at offsets 11 and 12. An insertion at 12 therefore splits
    // the first pair, and taking away the last two units removes a low half and a blank, leaving a
    // lone high half at the end.
    const QString base = QStringLiteral("x = f(1); é\U0001F600 ").repeated(600);
    const QString high = QString(QChar(0xD83D));
    const QString low = QString(QChar(0xDE00));
    const struct {
        const char* name;
        QString text;
        int at;
        int removed;
        QString inserted;
        bool followed;
    } cases[] = {
        {"a key in the middle", base, 4000, 0, QStringLiteral("a"), true},
        {"a backspace in the middle", base, 4000, 1, QString(), true},
        {"a word over a few characters", base, 2500, 3, QStringLiteral("answer"), true},
        {"a key at the start", base, 0, 0, QStringLiteral("b"), true},
        {"a key at the end", base, int(base.size()), 0, QStringLiteral("c"), true},
        {"the last characters taken away", base, int(base.size()) - 2, 2, QString(), true},
        {"a paste of thousands of characters", base, 700, 10, QStringLiteral("y = [1, 2] ").repeated(300),
         true},
        {"half a pair completed by the next key",
         QStringLiteral("ab").repeated(2000) + high + QStringLiteral("cd").repeated(2000), 4001, 0, low,
         true},
        {"a pair split by a key between its halves", base, 12, 0, QStringLiteral("z"), true},
        {"a key after the last tab", QStringLiteral("a\tb") + base, 3000, 0, QStringLiteral("d"), true},
        {"a key before a tab", base + QStringLiteral("\tend"), 3000, 0, QStringLiteral("d"), false},
        {"a typed tab", base, 3000, 0, QStringLiteral("\t"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LXLongLineGeometry followed(c.text, font, tabs, 4);
        // Asked before the edit, as the view does while it draws.
        (void)followed.xAt(c.at);
        const bool done = followed.followEdit(c.at, c.removed, c.inserted);
        EXPECT_EQ(done, c.followed);
        if (!done)
            continue;
        QString edited = c.text;
        edited.replace(c.at, c.removed, c.inserted);
        const LXLongLineGeometry fresh(edited, font, tabs, 4);
        ASSERT_EQ(followed.text(), edited);
        // The tolerance is tighter than against the text system because both sides are measured by
        // the same class.
        EXPECT_NEAR(followed.width(), fresh.width(), 0.01);
        for (int i = 0; i <= edited.size(); i += 37) {
            // Places come from the fresh geometry, so a pair the edit joined or split must be
            // recognised anew in the followed one.
            const int at = fresh.characterStart(i);
            ASSERT_EQ(followed.characterStart(i), at);
            EXPECT_NEAR(followed.xAt(at), fresh.xAt(at), 0.01) << "at " << at;
            EXPECT_EQ(followed.indexAt(fresh.xAt(at) + 0.5), fresh.indexAt(fresh.xAt(at) + 0.5))
                << "at " << at;
        }
        // Another edit follows the first.
        ASSERT_TRUE(followed.followEdit(int(edited.size()) - 1, 0, QStringLiteral("q")));
        // Mirrors the edit just followed, whose place was counted before this string grew.
        edited.insert(edited.size() - 1, u'q');
        const LXLongLineGeometry again(edited, font, tabs, 4);
        EXPECT_NEAR(followed.width(), again.width(), 0.01);
        // The middle lies before this second edit, so its x must still be the one the first edit
        // left.
        EXPECT_NEAR(followed.xAt(int(edited.size()) / 2), again.xAt(int(edited.size()) / 2), 0.01);
    }
}

TEST(LXLongLineGeometry, KeepsTheLineItsEditsMadeWhereverTheyFall) {
    // Keys one after another, a jump back and forth along the line, deletions across the last
    // edit's place, and a paste larger than the room kept for keys: the text read back (whole,
    // in parts, and searched backward for a line separator) is the text edited alike.
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Each unit is 19 long, 28500 in all, and holds no tab, so every edit below must be followed.
    QString expected = QStringLiteral("value = call(a, b)\u2028").repeated(1500);
    LXLongLineGeometry geometry(expected, font, 32, 4);
    const struct {
        // Places count in the text as the earlier edits left it. The fourth edit removes the "c"
        // typed at 9002, and the removal of 20 at 8990 spans the "a" and "b", by then at 9001 and
        // 9002.
        int at;
        int removed;
        QString inserted;
    } edits[] = {
        {9000, 0, QStringLiteral("a")},
        {9001, 0, QStringLiteral("b")},
        {9002, 0, QStringLiteral("c")},
        {9002, 1, QString()},
        {100, 0, QStringLiteral("x")},
        {20000, 3, QStringLiteral("yz")},
        {8990, 20, QString()},
        {0, 0, QStringLiteral("\u2028")},
        {15000, 0, QStringLiteral("w = 1; ").repeated(570)},
        {15003, 0, QStringLiteral("v = 2; ").repeated(570)},
        {15010, 0, QStringLiteral("q")},
    };
    for (const auto& edit : edits) {
        ASSERT_TRUE(geometry.followEdit(edit.at, edit.removed, edit.inserted)) << edit.at;
        expected.replace(edit.at, edit.removed, edit.inserted);
        ASSERT_EQ(geometry.length(), expected.size()) << edit.at;
        ASSERT_EQ(geometry.text(), expected) << edit.at;
        // Reading 40 characters from 30 before the edit crosses its place. For the edit at 0 the
        // places before it are negative, hence the clamp.
        for (const int at : {0, edit.at - 30, edit.at - 1, edit.at, edit.at + 1, int(expected.size()) - 5}) {
            const int from = std::clamp(at, 0, int(expected.size()));
            EXPECT_EQ(geometry.mid(from, 40), expected.mid(from, 40)) << from;
            if (from < expected.size()) {
                EXPECT_EQ(geometry.at(from), expected.at(from)) << from;
            }
            // With from at 0 the start would be -1, which QString takes as its last character, so
            // the expectation below handles 0 apart. Where nothing is found, -1 + 1 gives the
            // line's start.
            const int separator = int(expected.lastIndexOf(QChar::LineSeparator, from - 1));
            EXPECT_EQ(geometry.startAfterLast(from, [](QChar c) { return c == QChar::LineSeparator; }),
                      from == 0 ? 0 : separator + 1)
                << from;
        }
    }
}
