// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVURLStrings.h"
#include "workspace/web/KVRecentURLController.h"

#include <gtest/gtest.h>

using namespace KVURLStrings;

namespace {

// Pins down how web addresses are handled as text: completing what was typed, recognising and
// trimming schemes, keeping a list of recent addresses, and building search addresses for the
// documentation. Each pair of an input and its expected result feeds one parameterised test, which
// passes the text through the scheme step and then the domain step. The tests of recent addresses
// start from a new controller each, so their counts do not depend on one another. The last test
// changes settings shared by the whole process and puts them back.
struct Typed {
    const char* typed;
    const char* loaded;
};

// What the location field loads for what the user typed: a scheme is ensured first, then a
// top-level domain, which lands at the very end of the text.
class TypedLocation : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedLocation, GainsSchemeAndTopLevelDomain) {
    const QString typed = QString::fromUtf8(GetParam().typed);
    EXPECT_EQ(stringByEnsuringTLDSuffix(stringByEnsuringURLSchemePrefix(typed)),
              QString::fromUtf8(GetParam().loaded));
}

INSTANTIATE_TEST_SUITE_P(Locations, TypedLocation,
                         ::testing::Values(Typed{"python", "http://python.com"},
                                           Typed{"localhost:8000", "http://localhost:8000.com"},
                                           Typed{"intranet/docs", "http://intranet/docs.com"},
                                           Typed{"docs.python.org/3/", "http://docs.python.org/3/"},
                                           Typed{"https://example.org", "https://example.org"},
                                           Typed{"file:///tmp/a.html", "file:///tmp/a.html"},
                                           Typed{"about:blank", "about:blank.com"},
                                           Typed{"HTTP://Example", "http://HTTP://Example.com"}));

TEST(URLStrings, SchemePrefixes) {
    EXPECT_TRUE(hasHTTPSchemePrefix(QStringLiteral("https://a")));
    EXPECT_FALSE(hasHTTPSchemePrefix(QStringLiteral("ftp://a")));
    EXPECT_TRUE(hasJavaScriptSchemePrefix(QStringLiteral("javascript:void(0)")));
    for (const char* supported :
         {"http://a", "https://a", "file://a", "file:a", "about:blank", "javascript:x"})
        EXPECT_TRUE(hasSupportedSchemePrefix(QString::fromUtf8(supported))) << supported;
    for (const char* unsupported : {"ftp://a", "mailto:x", "Http://a", "www.a.org", ""})
        EXPECT_FALSE(hasSupportedSchemePrefix(QString::fromUtf8(unsupported))) << unsupported;
}

TEST(URLStrings, TrimmingRemovesOnlyKnownLeadingSchemes) {
    EXPECT_EQ(stringByTrimmingURLSchemePrefix(QStringLiteral("http://a.org/x")), QStringLiteral("a.org/x"));
    EXPECT_EQ(stringByTrimmingURLSchemePrefix(QStringLiteral("https://a.org")), QStringLiteral("a.org"));
    EXPECT_EQ(stringByTrimmingURLSchemePrefix(QStringLiteral("file:///tmp/a")), QStringLiteral("/tmp/a"));
    EXPECT_EQ(stringByTrimmingURLSchemePrefix(QStringLiteral("javascript:go()")), QStringLiteral("go()"));
    // A text that starts with no known scheme in lower case comes back whole.
    EXPECT_EQ(stringByTrimmingURLSchemePrefix(QStringLiteral("HTTP://a.org")),
              QStringLiteral("HTTP://a.org"));
    EXPECT_EQ(stringByTrimmingURLSchemePrefix(QStringLiteral("ftp://a.org")), QStringLiteral("ftp://a.org"));
}

TEST(RecentURLs, StoresTheAddressTidiedAndItsHost) {
    KVRecentURLController recent;
    recent.addRecentURL(QStringLiteral("http://www.example.org/docs/#intro"));
    EXPECT_EQ(recent.recentURLs(),
              QStringList({QStringLiteral("example.org/docs"), QStringLiteral("example.org")}));

    // Already known, in either form: nothing is added.
    recent.addRecentURL(QStringLiteral("https://example.org/docs"));
    recent.addRecentURL(QStringLiteral("example.org"));
    // Both calls tidy to a text that is already in the list, so the size stays at two.
    EXPECT_EQ(recent.recentURLs().size(), 2);
}

TEST(RecentURLs, IgnoresEmptyAndDotlessAddresses) {
    KVRecentURLController recent;
    recent.addRecentURL(QString());
    recent.addRecentURL(QStringLiteral("localhost"));
    EXPECT_TRUE(recent.recentURLs().isEmpty());
    // A host before a first "/" that is empty is not stored on its own.
    recent.addRecentURL(QStringLiteral("file:///tmp/page.html"));
    // The address is trimmed to "/tmp/page.html", and the dot in the file name is enough for it to
    // be stored.
    EXPECT_EQ(recent.recentURLs(), QStringList({QStringLiteral("/tmp/page.html")}));
}

TEST(RecentURLs, DropsTheThirtyOldestAtTheLimit) {
    KVRecentURLController recent;
    // These addresses have no "/", so each adds one entry and no separate host.
    for (int i = 0; i < 801; ++i)
        recent.addRecentURL(QStringLiteral("site%1.org").arg(i));
    ASSERT_EQ(recent.recentURLs().size(), 801);
    recent.addRecentURL(QStringLiteral("new.org"));
    // The limit is tested before the new entry goes in: the 801st was added without a cut, and
    // this call finds 801, drops 30 and adds one, 801 - 30 + 1 = 772. The entries site0 to site29
    // are gone, so site30 comes first.
    ASSERT_EQ(recent.recentURLs().size(), 772);
    EXPECT_EQ(recent.recentURLs().first(), QStringLiteral("site30.org"));
    EXPECT_EQ(recent.recentURLs().last(), QStringLiteral("new.org"));
}

TEST(RecentURLs, MatchingListIsSortedCaseInsensitivelyWithoutDuplicates) {
    KVRecentURLController recent;
    for (const char* url : {"docs.b.org", "Docs.a.org", "docs.c.org", "docs.b.org", ""})
        recent.addMatchingRecentURL(QString::fromUtf8(url));
    // Five additions leave three entries: the second "docs.b.org" and the empty text are not kept.
    EXPECT_EQ(recent.matchingRecentURLs(),
              QStringList({QStringLiteral("Docs.a.org"), QStringLiteral("docs.b.org"),
                           QStringLiteral("docs.c.org")}));
    recent.resetMatchingRecentURLs();
    EXPECT_TRUE(recent.matchingRecentURLs().isEmpty());
}

} // namespace

#include "model/settings/KVUserDefaults.h"
#include "workspace/web/KVDocumentationURLs.h"

#include <QUrlQuery>

namespace {

// A looked-up word can hold anything the editor selected: it must stay the query term and
// never add keys, a fragment or a path to the address.
TEST(DocumentationURLs, SearchKeepsTheWordInsideTheQueryTerm) {
    const QString home = QStringLiteral("file:///usr/share/doc/python3/html");
    // Each word tries to break out in its own way: "&" could start another key, "#" a fragment,
    // and "../" with "?" could change the path or the query. "%41" looks already encoded, and the
    // accented word checks UTF-8 and spaces.
    for (const char* word :
         {"print", "a&area=evil", "x#frag", "../../etc/passwd?", "caf\xC3\xA9 au lait", "%41"}) {
        const QString w = QString::fromUtf8(word);
        const QUrl url(KVDocumentationURLs::documentationSearchURLString(home, w));
        ASSERT_TRUE(url.isValid()) << word;
        EXPECT_EQ(url.path(), QStringLiteral("/usr/share/doc/python3/html/search.html")) << word;
        // QUrl gives a null fragment only when the address has no "#" at all; an empty one would
        // mean that a bare "#" got in.
        EXPECT_TRUE(url.fragment().isNull()) << word;
        const QUrlQuery query(url);
        // Decoding once must give back the exact word. For "%41" this means that its percent sign
        // was encoded too, as "%2541"; otherwise the result would be "A".
        EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), w) << word;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("check_keywords")), QStringLiteral("yes")) << word;
        // Asks for all values of the key, because a second "area" brought in by "a&area=evil"
        // would go unnoticed if only the first were read.
        EXPECT_EQ(query.allQueryItemValues(QStringLiteral("area")), QStringList({QStringLiteral("default")}))
            << word;
    }
    EXPECT_EQ(KVDocumentationURLs::documentationSearchURLString(home, QStringLiteral("len")),
              home + QStringLiteral("/search.html?q=len&check_keywords=yes&area=default"));
}

// The search page joins the home with one "/", whatever the home ends with.
TEST(DocumentationURLs, TheSearchPageJoinsTheHomeWithOneSlash) {
    // A last part such as "3" is kept as a folder whether or not a slash follows, while
    // "index.html" is replaced by the search page beside it.
    const struct {
        const char* home;
        const char* search;
    } cases[] = {
        {"https://docs.python.org/3/", "https://docs.python.org/3/search.html"},
        {"https://docs.python.org/3", "https://docs.python.org/3/search.html"},
        {"file:///usr/share/doc/python3/html/index.html", "file:///usr/share/doc/python3/html/search.html"},
    };
    for (const auto& c : cases) {
        const QString address = KVDocumentationURLs::documentationSearchURLString(QString::fromLatin1(c.home),
                                                                                  QStringLiteral("len"));
        EXPECT_EQ(address,
                  QString::fromLatin1(c.search) + QStringLiteral("?q=len&check_keywords=yes&area=default"))
            << c.home;
    }
}

TEST(DocumentationURLs, ATabWithoutAnAddressOpensTheHome) {
    // The settings object is shared by the process, so the old home is kept here and written back
    // at the end. The checks between are EXPECT and not ASSERT, so a failing one does not return
    // before that.
    KVUserDefaults& defaults = KVUserDefaults::instance();
    const QString before = defaults.documentationHomeURLString();
    defaults.setDocumentationHomeURLString(QStringLiteral("file:///docs"));
    EXPECT_EQ(KVDocumentationURLs::initialURLStringForWebTab(QString()), QStringLiteral("file:///docs"));
    // A tab that has an address keeps it unchanged, whatever the home is set to.
    EXPECT_EQ(KVDocumentationURLs::initialURLStringForWebTab(QStringLiteral("file:///x.html")),
              QStringLiteral("file:///x.html"));
    defaults.setDocumentationHomeURLString(before);
}

} // namespace
