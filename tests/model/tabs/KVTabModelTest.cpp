// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/tabs/KVTabModel.h"

#include <gtest/gtest.h>

namespace {

// Checks how a tab model ties its URL, title and history of file locations together, how it goes
// to and from its saved form, and how tabs are ranked by their last change. Setting a URL adds a
// location to the history unless told otherwise. Reading a saved tab starts a history of one
// entry, which uses the saved location only if that names the tab's own file. The helper builds
// such a saved tab and leaves the fileLocation key out when given an invalid QVariant.
QVariantMap sourceTab(const QVariant& fileLocation = QVariant()) {
    QVariantMap plist{{"URLString", "pkg/a.py"},
                      {"type", "KVTabModelTypeSourceCodeFile"},
                      {"title", "a.py (edited)"},
                      {"index", 2},
                      {"selected", true}};
    if (fileLocation.isValid())
        plist.insert("fileLocation", fileLocation);
    return plist;
}

} // namespace

TEST(KVTabModel, EveryURLGoesIntoTheHistoryUnlessToldOtherwise) {
    KVTabModel tab;
    // There is no history object until a URL has been stored in it.
    EXPECT_EQ(tab.history(), nullptr);
    tab.setURLString(QStringLiteral("a.py"));
    tab.setURLString(QStringLiteral("dir/b.py"));
    tab.setURLStringStoreInHistory(QStringLiteral("c.py"), false);
    ASSERT_NE(tab.history(), nullptr);
    // The title follows the newest URL even though that one was kept out of the history, which
    // still ends at "dir/b.py".
    EXPECT_EQ(tab.title(), QStringLiteral("c.py"));
    EXPECT_EQ(tab.history()->list(),
              (QList<KVFileLocation>{KVFileLocation::fileLocationWithURLString("a.py"),
                                     KVFileLocation::fileLocationWithURLString("dir/b.py")}));
    EXPECT_EQ(tab.history()->current()->lineNumber(), 1u);
    EXPECT_FALSE(tab.history()->current()->hasSelectedRange());
}

TEST(KVTabModel, ReadingTakesTheSavedLocationOnlyWhenItNamesTheTabsFile) {
    struct Case {
        const char* name;
        QVariant fileLocation;
        quint64 expectedLine;
    };
    const QVariantMap other{{"URLString", "b.py"}, {"lineNumber", 7}};
    const QVariantMap same{{"URLString", "pkg/a.py"},
                           {"lineNumber", 7},
                           {"selectedRange", "{30, 2}"},
                           {"visibleRange", "{0, 400}"}};
    const Case cases[] = {
        {"no saved location", QVariant(), 1},
        {"another file", other, 1},
        {"the tab's file", same, 7},
        {"a location of the wrong kind", QStringLiteral("pkg/a.py:7"), 1},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<KVTabModel> tab = KVTabModel::fromPlist(sourceTab(c.fileLocation));
        EXPECT_EQ(tab->URLString(), QStringLiteral("pkg/a.py")) << c.name;
        EXPECT_EQ(tab->type(), QStringLiteral("KVTabModelTypeSourceCodeFile")) << c.name;
        // The saved title is kept as it is, not worked out again from the URL, which would give
        // "a.py".
        EXPECT_EQ(tab->title(), QStringLiteral("a.py (edited)")) << c.name;
        EXPECT_EQ(tab->index(), 2u) << c.name;
        EXPECT_TRUE(tab->isSelected()) << c.name;
        // One entry only: the saved location takes the place of the one made from the URL and is
        // not added beside it.
        ASSERT_EQ(tab->history()->list().size(), 1) << c.name;
        const KVFileLocation* current = tab->history()->current();
        EXPECT_EQ(current->URLString(), QStringLiteral("pkg/a.py")) << c.name;
        EXPECT_EQ(current->lineNumber(), c.expectedLine) << c.name;
    }
    // Read once more outside the loop, since only the matching location brings a visible range.
    const std::unique_ptr<KVTabModel> restored = KVTabModel::fromPlist(sourceTab(same));
    EXPECT_TRUE(restored->history()->current()->hasVisibleRange());
}

TEST(KVTabModel, WritesItsFormWithTheCurrentLocation) {
    KVTabModel tab;
    tab.initWithURLStringType(QStringLiteral("pkg/a.py"), QStringLiteral("KVTabModelTypeSourceCodeFile"));
    tab.setIndex(3);
    // current() gives the history's own entry, so this change shows up in the form written below.
    tab.history()->current()->setSelectedRange({5, 1});
    const QVariantMap plist = tab.asPlist();
    EXPECT_EQ(plist.value("URLString"), "pkg/a.py");
    // No title was set, so it comes from the last part of "pkg/a.py".
    EXPECT_EQ(plist.value("title"), "a.py");
    EXPECT_EQ(plist.value("index").toULongLong(), 3u);
    EXPECT_EQ(plist.value("selected"), false);
    EXPECT_EQ(plist.value("fileLocation").toMap().value("selectedRange"), "{5, 1}");

    const std::unique_ptr<KVTabModel> back = KVTabModel::fromPlist(plist);
    EXPECT_EQ(back->history()->current()->selectedRange(), (platform::Range{5, 1}));

    KVTabModel empty;
    const QVariantMap emptyForm = empty.asPlist();
    // QVariantMap keeps its keys sorted, so the order is fixed. With no history there is no
    // location to write, and the fileLocation key is left out.
    EXPECT_EQ(emptyForm.keys(), (QStringList{"URLString", "index", "selected", "title", "type"}));
    EXPECT_EQ(emptyForm.value("type"), "");
}

TEST(KVTabModel, LastModifiedAndRecency) {
    KVTabModel a, b, c;
    // Neither tab has been modified, and equal times make neither the more recent.
    EXPECT_FALSE(a.isMoreRecentlyModifiedThan(&b));
    EXPECT_FALSE(b.isMoreRecentlyModifiedThan(&a));
    EXPECT_TRUE(a.isMoreRecentlyModifiedThan(nullptr));
    EXPECT_EQ(KVTabModel::lastModified({}), nullptr);
    EXPECT_EQ(KVTabModel::lastModified({&a, &b}), &a) << "equal times: the earlier one";

    b.setLastModified(10);
    c.setLastModified(10);
    // b and c tie at 10, and b comes first in the list; a has no change yet.
    EXPECT_EQ(KVTabModel::lastModified({&a, &b, &c}), &b);
    a.modified();
    EXPECT_GT(a.lastModified(), 7e8) << "seconds since 2001";
    // modified() stamps the present time, far above the 10 set by hand, so a wins even from the
    // last place.
    EXPECT_EQ(KVTabModel::lastModified({&c, &b, &a}), &a);
    EXPECT_TRUE(a.isMoreRecentlyModifiedThan(&b));
}

TEST(KVTabModel, CopiesAreTabModelsWithTheirOwnHistory) {
    KVTabModel tab;
    tab.setURLString(QStringLiteral("a.py"));
    const std::unique_ptr<WTTabModel> copy = tab.copy();
    // copy() answers a pointer to the base class; the cast shows that the object behind it is
    // still a KVTabModel.
    auto* kvCopy = dynamic_cast<KVTabModel*>(copy.get());
    ASSERT_NE(kvCopy, nullptr);
    ASSERT_NE(kvCopy->history(), nullptr);
    // Equal contents in a separate object, so moving through one tab's history leaves the other
    // alone.
    EXPECT_NE(kvCopy->history(), tab.history());
    EXPECT_EQ(kvCopy->history()->current()->URLString(), QStringLiteral("a.py"));
}
