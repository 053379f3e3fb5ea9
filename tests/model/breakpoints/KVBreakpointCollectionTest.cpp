// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/breakpoints/KVBreakpointCollection.h"

#include <gtest/gtest.h>

namespace {

// Pins down how a set of breakpoints behaves: which ones count as equal, which are refused, how
// the set goes to and from a property list, and how line numbers follow edits to the text. The
// helpers carry the cases: at() builds an unnamed breakpoint that also serves as a lookup key,
// since the enabled flag plays no part in equality, and lines() reduces one file's breakpoints to
// line numbers in the collection's sorted order, duplicates included. Each case fills a collection
// of its own, so no order between cases is needed.
LXBreakpoint at(const QString& file, quint64 line, bool enabled = true) {
    return LXBreakpoint(0, file, QString(), line, enabled);
}

QList<quint64> lines(const KVBreakpointCollection& collection, const QString& file) {
    QList<quint64> result;
    for (const LXBreakpoint& breakpoint : collection.sortedBreakpointsForFile(file))
        result.append(breakpoint.lineNumber());
    return result;
}

const QString a = QStringLiteral("a.py");
const QString b = QStringLiteral("b.py");

} // namespace

TEST(KVBreakpointCollection, NewCollectionWritesAnEmptyListAndReadsBackEmpty) {
    const KVBreakpointCollection empty;
    const QVariantMap plist = empty.asPlist();
    EXPECT_EQ(plist, (QVariantMap{{QStringLiteral("all"), QVariantList()}}));
    EXPECT_TRUE(KVBreakpointCollection::fromPlist(plist).isEmpty());
    // A map without the "all" key reads as an empty collection too.
    EXPECT_TRUE(KVBreakpointCollection::fromPlist({}).isEmpty());
}

TEST(KVBreakpointCollection, EqualBreakpointsAreKeptOnceAndTheLastOneTakesTheFileWithIt) {
    KVBreakpointCollection collection;
    EXPECT_TRUE(collection.addBreakpoint(at(a, 3, true)));
    // An equal member is already there, so this add stores nothing and still reports true: the
    // result means accepted, not newly inserted. The flag checked below is the first one's.
    EXPECT_TRUE(collection.addBreakpoint(at(a, 3, false)));
    ASSERT_EQ(collection.allBreakpoints().size(), 1);
    EXPECT_TRUE(collection.allBreakpoints().first().enabled());

    EXPECT_FALSE(collection.removeBreakpoint(at(QStringLiteral("other.py"), 3)));
    EXPECT_EQ(collection.allFiles(), QStringList{a});

    // The key is disabled and the stored member enabled, yet they match. It was the file's last
    // breakpoint, so a.py must vanish from the queries below.
    EXPECT_TRUE(collection.removeBreakpoint(at(a, 3, false)));
    EXPECT_TRUE(collection.allFiles().isEmpty());
    EXPECT_TRUE(collection.breakpointsForFile(a).isEmpty());
    EXPECT_TRUE(collection.breakpointsDictionaryForFile(a).isEmpty());
    EXPECT_TRUE(collection.sortedBreakpointsForFile(a).isEmpty());
}

TEST(KVBreakpointCollection, QueriesByFile) {
    KVBreakpointCollection collection;
    for (const char* file : {"b.py", "a.py", "B.py"})
        collection.addBreakpoint(at(QString::fromLatin1(file), 1));
    collection.addBreakpoint(at(a, 10));
    collection.addBreakpoint(at(a, 2, false));
    // Same file and line as the one before, but the name makes it a distinct member: a.py now
    // holds four breakpoints on three lines.
    collection.addBreakpoint(LXBreakpoint(0, a, QStringLiteral("named"), 2, true));

    // Capitals sort before small letters, and B.py and b.py remain two files.
    EXPECT_EQ(collection.allFiles(), (QStringList{"B.py", "a.py", "b.py"}));
    // Lines sort as numbers; as text, 10 would come before 2.
    EXPECT_EQ(lines(collection, a), (QList<quint64>{1, 2, 2, 10}));
    EXPECT_EQ(collection.breakpointsForFile(a).size(), 4);

    const QMap<quint64, LXBreakpoint> byLine = collection.breakpointsDictionaryForFile(a);
    EXPECT_EQ(byLine.keys(), (QList<quint64>{1, 2, 10}));
    EXPECT_EQ(byLine.value(2).name(), QString("")) << "one of the two on line 2, the same each time";
    EXPECT_FALSE(byLine.value(2).enabled());
}

TEST(KVBreakpointCollection, ReadingSkipsEntriesThatCannotBeBreakpoints) {
    const QVariantMap good{{"file", "a.py"}, {"lineNumber", 4}, {"enabled", true}};
    const QVariantMap plist{
        {"all", QVariantList{good, "not a dictionary", 17, QVariantMap{{"lineNumber", 5}},
                             QVariantMap{{"file", QVariantList{}}, {"lineNumber", 6}},
                             QVariantMap{{"file", "x.py\nbreak y.py"}, {"lineNumber", 7}}}}};
    const KVBreakpointCollection collection = KVBreakpointCollection::fromPlist(plist);
    ASSERT_EQ(collection.allBreakpoints().size(), 1);
    EXPECT_EQ(collection.allBreakpoints().first(), at(a, 4));

    EXPECT_TRUE(KVBreakpointCollection::fromPlist({{"all", "a string"}}).isEmpty());
}

TEST(KVBreakpointCollection, RefusesBreakpointsWhoseFileWouldBreakADebuggerCommand) {
    KVBreakpointCollection collection;
    // The line break would end a debugger command early and leave "clear" to be read as a command
    // of its own.
    EXPECT_FALSE(collection.addBreakpoint(at(QStringLiteral("a.py:1\nclear"), 3)));
    EXPECT_FALSE(collection.addBreakpoint(at(QStringLiteral("a\r.py"), 3)));
    EXPECT_FALSE(collection.addBreakpoint(at(QString(), 3)));
    EXPECT_TRUE(collection.isEmpty());
}

TEST(KVBreakpointCollection, RoundTripAndCopiesAreIndependent) {
    KVBreakpointCollection original;
    original.addBreakpoint(at(a, 3, false));
    original.addBreakpoint(at(a, 9, true));
    original.addBreakpoint(at(QStringLiteral("/abs/b.py"), 1, true));

    const KVBreakpointCollection back = KVBreakpointCollection::fromPlist(original.asPlist());
    EXPECT_EQ(back, original);
    // The flag is looked up separately because breakpoints that differ only in it compare equal.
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

TEST(KVBreakpointCollection, EnablingReplacesTheMemberSoTheSetStaysSound) {
    KVBreakpointCollection collection;
    collection.addBreakpoint(at(a, 3, true));
    EXPECT_TRUE(collection.setBreakpointEnabled(at(a, 3), false));
    EXPECT_FALSE(collection.breakpointEqualTo(at(a, 3))->enabled());
    EXPECT_EQ(collection.breakpointsForFile(a).size(), 1);
    EXPECT_FALSE(collection.setBreakpointEnabled(at(a, 4), false));
}

TEST(KVBreakpointCollection, AnEditRenumbersTheLinesItMovesAndDropsTheLinesItRemoves) {
    struct Case {
        const char* name;
        QList<quint64> before;
        LXLineChange change;
        QList<quint64> expected;
        // False when the edit leaves the breakpoints as they were, as when typing stays inside one
        // line.
        bool changed;
    };
    // {first line, removed line ends, added line ends, head kept, tail kept}
    const Case cases[] = {
        {"two lines typed in the middle of line 4", {2, 4, 5, 9}, {4, 0, 2, true, true}, {2, 4, 7, 11}, true},
        {"Return at the start of line 4 takes it down", {4, 5}, {4, 0, 1, false, true}, {5, 6}, true},
        {"lines 4 and 5 deleted whole", {3, 4, 5, 6}, {4, 2, 0, false, true}, {3, 4}, true},
        {"joining line 5 onto 4 merges them", {4, 5, 9}, {4, 1, 0, true, true}, {4, 8}, true},
        {"a selection from line 3 into 5 typed over",
         {2, 3, 4, 5, 6},
         {3, 2, 0, true, true},
         {2, 3, 4},
         true},
        {"an emptied line without its line end stays", {4}, {4, 0, 0, false, false}, {4}, false},
        {"typing inside a line moves nothing", {1, 2}, {1, 0, 0, true, true}, {1, 2}, false},
        {"every line of the file deleted", {1, 2, 3}, {1, 2, 0, false, false}, {}, true},
    };
    for (const Case& c : cases) {
        KVBreakpointCollection collection;
        for (quint64 line : c.before)
            collection.addBreakpoint(at(a, line, line % 2 == 0));
        collection.addBreakpoint(at(b, 4));
        EXPECT_EQ(collection.followLineChange(a, c.change), c.changed) << c.name;
        EXPECT_EQ(lines(collection, a), c.expected) << c.name;
        EXPECT_EQ(lines(collection, b), QList<quint64>{4}) << c.name << ": another file is left alone";
        // Every member can still be found through the hash: the set was not corrupted.
        for (const LXBreakpoint& breakpoint : collection.allBreakpoints())
            EXPECT_TRUE(collection.breakpointsForFile(breakpoint.file()).contains(breakpoint)) << c.name;
    }
}

TEST(KVBreakpointCollection, AMergeKeepsTheBreakpointAlreadyThere) {
    KVBreakpointCollection collection;
    collection.addBreakpoint(at(a, 3, false));
    collection.addBreakpoint(at(a, 4, true));
    EXPECT_TRUE(collection.followLineChange(a, {3, 1, 0, true, true}));
    ASSERT_EQ(collection.allBreakpoints().size(), 1);
    EXPECT_FALSE(collection.allBreakpoints().first().enabled());
}
