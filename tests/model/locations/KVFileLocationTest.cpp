// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/locations/KVFileLocation.h"

#include <gtest/gtest.h>

namespace {

// Checks KVFileLocation, a place in a file made of a URL string, a line number, a selected range
// and a visible range. Locations are built by the factories, sent through their property-list form
// and back, and then compared, ordered and turned into text. A range whose location is not-found
// stands for no range, which is different from {0, 0}; much of the reading and writing depends on
// that difference.
constexpr quint64 kNotFound = quint64(platform::NotFound);

// Adds nothing to its base, so a difference between the two in a comparison can come from the type
// alone.
class SpecialLocation : public KVFileLocation {
public:
    using KVFileLocation::KVFileLocation;
};

} // namespace

TEST(KVFileLocation, FactoriesSetLineAndRanges) {
    struct Case {
        const char* name;
        KVFileLocation location;
        quint64 line;
        bool hasSelected;
        bool hasVisible;
    };
    const Case cases[] = {
        {"URL string", KVFileLocation::fileLocationWithURLString("a.py"), 1, false, false},
        {"line", KVFileLocation::fileLocationWithURLStringLineNumber("a.py", 12), 12, false, false},
        {"selection", KVFileLocation::fileLocationWithURLStringSelectedRange("a.py", {3, 4}), 0, true, false},
        {"both", KVFileLocation::fileLocationWithURLStringSelectedRangeVisibleRange("a.py", {3, 4}, {0, 90}),
         0, true, true},
        {"plain", KVFileLocation(QStringLiteral("a.py")), 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.location.lineNumber(), c.line) << c.name;
        EXPECT_EQ(c.location.hasSelectedRange(), c.hasSelected) << c.name;
        EXPECT_EQ(c.location.hasVisibleRange(), c.hasVisible) << c.name;
        EXPECT_TRUE(c.location.selected()) << c.name;
    }
}

TEST(KVFileLocation, PropertyListFormRoundTrips) {
    const KVFileLocation location = KVFileLocation::fileLocationWithURLString(QStringLiteral("pkg/main.py"));
    const QVariantMap plist = location.asPlist();
    // Missing ranges are written out as not-found with length 0. Leaving the keys out would change
    // the meaning, because an absent key is read as {0, 0} and that counts as a selection.
    EXPECT_EQ(plist, (QVariantMap{{"URLString", "pkg/main.py"},
                                  {"lineNumber", QVariant::fromValue(qint64(1))},
                                  {"selectedRange", "{9223372036854775807, 0}"},
                                  {"visibleRange", "{9223372036854775807, 0}"}}));
    const KVFileLocation back = KVFileLocation::fromPlist(plist);
    EXPECT_EQ(back, location);
    EXPECT_FALSE(back.hasSelectedRange());
    // The selected flag is not among the four keys, so it is lost on the way. The equality above
    // still holds because comparison leaves the flag out.
    EXPECT_FALSE(back.selected()) << "a read location is not checked";

    const KVFileLocation ranged =
        KVFileLocation::fileLocationWithURLStringSelectedRangeVisibleRange("/abs/x.py", {120, 7}, {100, 400});
    const KVFileLocation rangedBack = KVFileLocation::fromPlist(ranged.asPlist());
    // The ranges are checked one by one, as comparing the whole locations would not notice a wrong
    // visible range.
    EXPECT_EQ(rangedBack.selectedRange(), (platform::Range{120, 7}));
    EXPECT_EQ(rangedBack.visibleRange(), (platform::Range{100, 400}));
}

TEST(KVFileLocation, AbsentOrWrongKindsReadAsNothing) {
    const KVFileLocation noRanges = KVFileLocation::fromPlist({{"URLString", "a.py"}, {"lineNumber", 3}});
    EXPECT_EQ(noRanges.selectedRange(), (platform::Range{0, 0}));
    EXPECT_TRUE(noRanges.hasSelectedRange()) << "{0, 0} counts as a selection";

    // Each field falls back by itself when its value has the wrong kind: the URL string to null,
    // the line to 0 and the selection to {0, 0}. Nothing is converted, so the number 5 does not
    // become the text "5".
    const KVFileLocation wrong = KVFileLocation::fromPlist(
        {{"URLString", 5}, {"lineNumber", "x"}, {"selectedRange", QVariantList{1, 2}}, {"visibleRange", 4}});
    EXPECT_TRUE(wrong.URLString().isNull());
    EXPECT_EQ(wrong.lineNumber(), 0u);
    EXPECT_EQ(wrong.selectedRange(), (platform::Range{0, 0}));
    EXPECT_EQ(wrong.asPlist().value("URLString").toString(), QString(""));

    // The number does not fit in 64 bits. It is held at not-found instead of wrapping round to
    // some small location that would look real.
    const KVFileLocation huge =
        KVFileLocation::fromPlist({{"selectedRange", "{99999999999999999999999, 1}"}});
    EXPECT_EQ(huge.selectedRange().location, kNotFound);
}

TEST(KVFileLocation, EqualityIgnoresTheVisibleRangeAndSubclasses) {
    const KVFileLocation base = KVFileLocation::fileLocationWithURLStringSelectedRange("a.py", {3, 4});
    KVFileLocation otherView = base;
    otherView.setVisibleRange({50, 10});
    otherView.setSelected(false);
    EXPECT_EQ(base, otherView);

    KVFileLocation otherLength = base;
    // Same start, but length 5 instead of 4: the length counts for equality too.
    otherLength.setSelectedRange({3, 5});
    EXPECT_NE(base, otherLength);
    KVFileLocation otherLine = base;
    otherLine.setLineNumber(2);
    EXPECT_NE(base, otherLine);

    const SpecialLocation special(QStringLiteral("a.py"));
    KVFileLocation plain(QStringLiteral("a.py"));
    // Both operands are seen as the base class and hold the same values, so the comparison has to
    // look at the runtime type. Both directions are tried, because a check made from one side
    // could accept a subclass on the other.
    EXPECT_FALSE(static_cast<const KVFileLocation&>(special) == plain);
    EXPECT_FALSE(plain == static_cast<const KVFileLocation&>(special));
}

TEST(KVFileLocation, OrdersByURLStringThenSelectionAndNamesItself) {
    using R = platform::Range;
    const auto loc = [](const char* url, quint64 at) {
        return KVFileLocation::fileLocationWithURLStringSelectedRange(QString::fromLatin1(url), R{at, 1});
    };
    // Order goes by character code, where "B" (0x42) comes before "a" (0x61); ignoring case would
    // turn this round. The selection at 90 against 1 shows that the URL string is decided first.
    EXPECT_TRUE(loc("B.py", 90).compare(loc("a.py", 1)) < 0);
    EXPECT_TRUE(loc("a.py", 1).compare(loc("a.py", 2)) < 0);
    EXPECT_EQ(loc("a.py", 2).compare(loc("a.py", 2)), std::weak_ordering::equivalent);

    const KVFileLocation location =
        KVFileLocation::fileLocationWithURLStringLineNumber("src/pkg/main.py", 12);
    EXPECT_EQ(location.title(), QStringLiteral("main.py:12"));
    const QString description = location.description();
    EXPECT_TRUE(description.endsWith(
        QStringLiteral(" main.py:12 sel:{9223372036854775807, 0}  viz:{9223372036854775807, 0}>")))
        << description.toStdString();
    // A slash at the end does not yield an empty name, and the part after the scheme of a URL
    // counts as a component, space included.
    EXPECT_EQ(KVLastPathComponent(QStringLiteral("a/b/")), QStringLiteral("b"));
    EXPECT_EQ(KVLastPathComponent(QStringLiteral("korvane://Project Settings")),
              QStringLiteral("Project Settings"));
}
