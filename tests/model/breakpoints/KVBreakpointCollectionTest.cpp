// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/breakpoints/KVBreakpointCollection.h"

#include <gtest/gtest.h>

namespace {

LXBreakpoint at(const QString& file, quint64 line, bool enabled = true)
{
    return LXBreakpoint(0, file, QString(), line, enabled);
}

QList<quint64> lines(const KVBreakpointCollection& collection, const QString& file)
{
    QList<quint64> result;
    for (const LXBreakpoint& breakpoint : collection.sortedBreakpointsForFile(file))
        result.append(breakpoint.lineNumber());
    return result;
}

const QString a = QStringLiteral("a.py");

} // namespace

TEST(KVBreakpointCollection, NewCollectionWritesAnEmptyListAndReadsBackEmpty)
{
    const KVBreakpointCollection empty;
    const QVariantMap plist = empty.asPlist();
    EXPECT_EQ(plist, (QVariantMap{{QStringLiteral("all"), QVariantList()}}));
    EXPECT_TRUE(KVBreakpointCollection::fromPlist(plist).isEmpty());
    EXPECT_TRUE(KVBreakpointCollection::fromPlist({}).isEmpty());
}

TEST(KVBreakpointCollection, EqualBreakpointsAreKeptOnceAndTheLastOneTakesTheFileWithIt)
{
    KVBreakpointCollection collection;
    EXPECT_TRUE(collection.addBreakpoint(at(a, 3, true)));
    EXPECT_TRUE(collection.addBreakpoint(at(a, 3, false)));
    ASSERT_EQ(collection.allBreakpoints().size(), 1);
    EXPECT_TRUE(collection.allBreakpoints().first().enabled());

    EXPECT_FALSE(collection.removeBreakpoint(at(QStringLiteral("other.py"), 3)));
    EXPECT_EQ(collection.allFiles(), QStringList{a});

    EXPECT_TRUE(collection.removeBreakpoint(at(a, 3, false)));
    EXPECT_TRUE(collection.allFiles().isEmpty());
    EXPECT_TRUE(collection.breakpointsForFile(a).isEmpty());
    EXPECT_TRUE(collection.breakpointsDictionaryForFile(a).isEmpty());
    EXPECT_TRUE(collection.sortedBreakpointsForFile(a).isEmpty());
}

TEST(KVBreakpointCollection, QueriesByFile)
{
    KVBreakpointCollection collection;
    for (const char* file : {"b.py", "a.py", "B.py"})
        collection.addBreakpoint(at(QString::fromLatin1(file), 1));
    collection.addBreakpoint(at(a, 10));
    collection.addBreakpoint(at(a, 2, false));
    collection.addBreakpoint(LXBreakpoint(0, a, QStringLiteral("named"), 2, true));

    EXPECT_EQ(collection.allFiles(), (QStringList{"B.py", "a.py", "b.py"}));
    EXPECT_EQ(lines(collection, a), (QList<quint64>{1, 2, 2, 10}));
    EXPECT_EQ(collection.breakpointsForFile(a).size(), 4);

    const QMap<quint64, LXBreakpoint> byLine = collection.breakpointsDictionaryForFile(a);
    EXPECT_EQ(byLine.keys(), (QList<quint64>{1, 2, 10}));
    EXPECT_EQ(byLine.value(2).name(), QString("")) << "one of the two on line 2, the same each time";
    EXPECT_FALSE(byLine.value(2).enabled());
}

TEST(KVBreakpointCollection, ReadingSkipsEntriesThatCannotBeBreakpoints)
{
    const QVariantMap good{{"file", "a.py"}, {"lineNumber", 4}, {"enabled", true}};
    const QVariantMap plist{{"all", QVariantList{good, "not a dictionary", 17,
                                                 QVariantMap{{"lineNumber", 5}},
                                                 QVariantMap{{"file", QVariantList{}}, {"lineNumber", 6}},
                                                 QVariantMap{{"file", "x.py\nbreak y.py"}, {"lineNumber", 7}}}}};
    const KVBreakpointCollection collection = KVBreakpointCollection::fromPlist(plist);
    ASSERT_EQ(collection.allBreakpoints().size(), 1);
    EXPECT_EQ(collection.allBreakpoints().first(), at(a, 4));

    EXPECT_TRUE(KVBreakpointCollection::fromPlist({{"all", "a string"}}).isEmpty());
}

TEST(KVBreakpointCollection, RefusesBreakpointsWhoseFileWouldBreakADebuggerCommand)
{
    KVBreakpointCollection collection;
    EXPECT_FALSE(collection.addBreakpoint(at(QStringLiteral("a.py:1\nclear"), 3)));
    EXPECT_FALSE(collection.addBreakpoint(at(QStringLiteral("a\r.py"), 3)));
    EXPECT_FALSE(collection.addBreakpoint(at(QString(), 3)));
    EXPECT_TRUE(collection.isEmpty());
}

TEST(KVBreakpointCollection, RoundTripAndCopiesAreIndependent)
{
    KVBreakpointCollection original;
    original.addBreakpoint(at(a, 3, false));
    original.addBreakpoint(at(a, 9, true));
    original.addBreakpoint(at(QStringLiteral("/abs/b.py"), 1, true));

    const KVBreakpointCollection back = KVBreakpointCollection::fromPlist(original.asPlist());
    EXPECT_EQ(back, original);
    EXPECT_EQ(back.breakpointEqualTo(at(a, 3))->enabled(), false);
    EXPECT_EQ(back.breakpointEqualTo(at(a, 9))->enabled(), true);

    KVBreakpointCollection copy = original.copy();
    EXPECT_TRUE(copy.setBreakpointEnabled(at(a, 3), true));
    copy.addBreakpoint(at(QStringLiteral("c.py"), 1));
    EXPECT_FALSE(original.breakpointEqualTo(at(a, 3))->enabled());
    EXPECT_TRUE(copy.breakpointEqualTo(at(a, 3))->enabled());
    EXPECT_EQ(original.allFiles().size(), 2);
    EXPECT_EQ(copy.allFiles().size(), 3);
}

TEST(KVBreakpointCollection, EnablingReplacesTheMemberSoTheSetStaysSound)
{
    KVBreakpointCollection collection;
    collection.addBreakpoint(at(a, 3, true));
    EXPECT_TRUE(collection.setBreakpointEnabled(at(a, 3), false));
    EXPECT_FALSE(collection.breakpointEqualTo(at(a, 3))->enabled());
    EXPECT_EQ(collection.breakpointsForFile(a).size(), 1);
    EXPECT_FALSE(collection.setBreakpointEnabled(at(a, 4), false));
}

TEST(KVBreakpointCollection, LineShiftsTakeMembersOutChangeThemAndPutThemBack)
{
    struct Case {
        const char* name;
        QList<quint64> before;
        quint64 after;
        qint64 delta;
        QList<quint64> expected;
        QList<quint64> removed;
    };
    const Case cases[] = {
        {"insert two lines after 4", {2, 5, 9}, 4, 2, {2, 7, 11}, {}},
        {"line 4 itself stays", {4, 5}, 4, 1, {4, 6}, {}},
        {"delete one line after 4", {2, 5, 9}, 4, -1, {2, 4, 8}, {}},
        {"merge into the breakpoint in place", {3, 6}, 4, -3, {3}, {}},
        {"lines not above the shift are removed", {1, 2, 3, 8}, 0, -2, {1, 6}, {1, 2}},
        {"zero moves nothing", {1, 2}, 0, 0, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        KVBreakpointCollection collection;
        for (quint64 line : c.before)
            collection.addBreakpoint(at(a, line, line % 2 == 0));
        QList<quint64> removed;
        for (const LXBreakpoint& breakpoint : collection.moveBreakpointsAfterLine(a, c.after, c.delta))
            removed.append(breakpoint.lineNumber());
        EXPECT_EQ(lines(collection, a), c.expected) << c.name;
        EXPECT_EQ(removed, c.removed) << c.name;
        // Every member can still be found through the hash: the set was not corrupted.
        for (const LXBreakpoint& breakpoint : collection.allBreakpoints())
            EXPECT_TRUE(collection.breakpointsForFile(a).contains(breakpoint)) << c.name;
    }
}

TEST(KVBreakpointCollection, MergedShiftKeepsTheBreakpointAlreadyThere)
{
    KVBreakpointCollection collection;
    collection.addBreakpoint(at(a, 3, false));
    collection.addBreakpoint(at(a, 6, true));
    collection.moveBreakpointsAfterLine(a, 4, -3);
    ASSERT_EQ(collection.allBreakpoints().size(), 1);
    EXPECT_FALSE(collection.allBreakpoints().first().enabled());
}

TEST(KVBreakpointCollection, DeletingLinesFiveToSevenThenShiftingMovesLineTenToSeven)
{
    KVBreakpointCollection collection;
    for (quint64 line : {4, 5, 6, 7, 10})
        collection.addBreakpoint(at(a, line));
    const QList<LXBreakpoint> removed = collection.deleteBreakpointsInLineRange(a, 5, 3);
    EXPECT_EQ(removed, (QList<LXBreakpoint>{at(a, 5), at(a, 6), at(a, 7)}));
    collection.moveBreakpointsAfterLine(a, 4, -3);
    EXPECT_EQ(lines(collection, a), (QList<quint64>{4, 7}));

    collection.deleteBreakpointsInLineRange(a, 1, 100);
    EXPECT_TRUE(collection.allFiles().isEmpty()) << "an emptied file leaves the collection";
    // A range reaching past the largest line does not wrap around.
    collection.addBreakpoint(at(a, 3));
    EXPECT_TRUE(collection.deleteBreakpointsInLineRange(a, 4, ~quint64(0)).isEmpty());
}
