// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/breakpoints/LXBreakpoint.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks how LXBreakpoint compares, hashes and sorts, how it converts to and from a property list,
// and which texts and file names it yields. The tests share no state; several build their values
// through at(), which fixes the type at 0 and leaves the name null, so two results can differ only
// by file, line and enabled flag. A test that needs another type or a name calls the constructor
// directly.
LXBreakpoint at(const char* file, quint64 line, bool enabled = true) {
    return LXBreakpoint(0, QString::fromUtf8(file), QString(), line, enabled);
}

} // namespace

TEST(LXBreakpoint, EqualityAndHashIgnoreTheEnabledFlag) {
    const LXBreakpoint on = at("a.py", 3, true);
    const LXBreakpoint off = at("a.py", 3, false);
    EXPECT_EQ(on, off);
    // If the hash took in the flag, equal values could be filed apart and a QSet would hold both.
    EXPECT_EQ(qHash(on), qHash(off));
    QSet<LXBreakpoint> set{on};
    set.insert(off);
    EXPECT_EQ(set.size(), 1);
    // QSet::insert leaves an equal member alone, so changing a stored flag takes a removal first.
    EXPECT_TRUE(set.begin()->enabled()) << "the member already there stays";

    struct Case {
        LXBreakpoint other;
        const char* why;
    };
    // Each row differs from "on" in one field, so a failure names the field that equality leaves
    // out.
    const Case different[] = {
        {LXBreakpoint(1, QStringLiteral("a.py"), QString(), 3, true), "type"},
        {at("a.py", 4), "line"},
        {at("b.py", 3), "file"},
        {at("A.py", 3), "file case"},
        {LXBreakpoint(0, QStringLiteral("a.py"), QStringLiteral("n"), 3, true), "name"},
    };
    for (const Case& c : different)
        EXPECT_NE(on, c.other) << c.why;
}

TEST(LXBreakpoint, SortsByFileCaseSensitivelyThenByLine) {
    QList<LXBreakpoint> list{at("b.py", 3), at("a.py", 10), at("a.py", 2), at("B.py", 50)};
    std::sort(list.begin(), list.end());
    const QList<LXBreakpoint> expected{at("B.py", 50), at("a.py", 2), at("a.py", 10), at("b.py", 3)};
    EXPECT_EQ(list, expected);
    EXPECT_EQ(at("a.py", 2).compare(at("a.py", 2, false)), std::weak_ordering::equivalent);
}

TEST(LXBreakpoint, PropertyListRoundTripKeepsEveryValue) {
    const LXBreakpoint original(0, QStringLiteral("pkg/mod.py"), QString(), 12, false);
    const QVariantMap plist = original.asPlist();
    // QVariantMap keeps its keys sorted, so this order holds however asPlist() inserts them.
    EXPECT_EQ(plist.keys(), (QStringList{"enabled", "file", "lineNumber", "name", "type"}));
    EXPECT_EQ(plist.value(QStringLiteral("name")).toString(), QString(""));
    // Qt treats null and empty strings as equal, so only this check shows that the null name was
    // written as an empty one.
    EXPECT_FALSE(plist.value(QStringLiteral("name")).toString().isNull());
    EXPECT_EQ(plist.value(QStringLiteral("enabled")).typeId(), QMetaType::Bool);

    const std::optional<LXBreakpoint> back = LXBreakpoint::fromPlist(plist);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, original);
    // Equality skips the flag, so the comparison above would pass even if it were lost.
    EXPECT_FALSE(back->enabled());
    EXPECT_EQ(back->file(), QStringLiteral("pkg/mod.py"));
}

TEST(LXBreakpoint, ReadingToleratesMissingAndWrongKindsButDropsUnusableFiles) {
    struct Case {
        const char* name;
        QVariantMap plist;
        bool made;
        quint64 line;
        bool enabled;
    };
    // A bad line or flag falls back to 0 or false, while a bad file yields no breakpoint. A line
    // of -1 becomes 0 instead of wrapping to a huge quint64.
    const Case cases[] = {
        {"only a file", {{"file", "a.py"}}, true, 0, false},
        {"numbers as reals and booleans",
         {{"file", "a.py"}, {"lineNumber", 7.0}, {"enabled", 1}},
         true,
         7,
         true},
        {"wrong kinds read as absent",
         {{"file", "a.py"}, {"lineNumber", "seven"}, {"enabled", QVariantList{}}, {"name", 3}},
         true,
         0,
         false},
        {"numbers and yes written as text read as what they say",
         {{"file", "a.py"}, {"lineNumber", " 7 "}, {"enabled", "YES"}},
         true,
         7,
         true},
        {"no written as text", {{"file", "a.py"}, {"lineNumber", "3"}, {"enabled", "false"}}, true, 3, false},
        {"negative line", {{"file", "a.py"}, {"lineNumber", -1}}, true, 0, false},
        {"no file", {{"lineNumber", 3}}, false, 0, false},
        {"file of the wrong kind", {{"file", 5}, {"lineNumber", 3}}, false, 0, false},
        {"line feed in the file", {{"file", "a.py:1\nclear"}, {"lineNumber", 3}}, false, 0, false},
        {"carriage return in the file", {{"file", "a.py\rc"}, {"lineNumber", 3}}, false, 0, false},
    };
    for (const Case& c : cases) {
        const std::optional<LXBreakpoint> breakpoint = LXBreakpoint::fromPlist(c.plist);
        ASSERT_EQ(breakpoint.has_value(), c.made) << c.name;
        if (!breakpoint)
            continue;
        EXPECT_EQ(breakpoint->lineNumber(), c.line) << c.name;
        EXPECT_EQ(breakpoint->enabled(), c.enabled) << c.name;
        EXPECT_EQ(breakpoint->name(), QString("")) << c.name;
        EXPECT_FALSE(breakpoint->name().isNull()) << c.name;
    }
}

TEST(LXBreakpoint, TextsForTheNavigatorAndForDebugging) {
    const LXBreakpoint breakpoint(0, QStringLiteral("/abs/path/main.py"), QString(), 12, true);
    EXPECT_EQ(breakpoint.displayString(), QStringLiteral("line 12"));
    const QString description = breakpoint.description();
    EXPECT_TRUE(description.startsWith(QStringLiteral("<LXBreakpoint 0x"))) << description.toStdString();
    // The space before main.py shows that the folders were dropped.
    EXPECT_TRUE(description.endsWith(QStringLiteral(" main.py 12 enabled>"))) << description.toStdString();
    EXPECT_TRUE(at("a.py", 1, false).description().endsWith(QStringLiteral("disabled>")));
}

TEST(LXBreakpoint, FileNamesAreRelativeInsideTheSourceFolderOnly) {
    const QString source = QStringLiteral("/home/u/Demo/source/");
    EXPECT_EQ(LXBreakpoint::fileForPath(QStringLiteral("/home/u/Demo/source/pkg/a.py"), source),
              QStringLiteral("pkg/a.py"));
    // "sourcery" starts with "source", so only the trailing slash keeps this sibling folder from
    // matching.
    EXPECT_EQ(LXBreakpoint::fileForPath(QStringLiteral("/home/u/Demo/sourcery/a.py"), source),
              QStringLiteral("/home/u/Demo/sourcery/a.py"));
    EXPECT_EQ(LXBreakpoint::fileForPath(QStringLiteral("/usr/lib/x.py"), source),
              QStringLiteral("/usr/lib/x.py"));
}
