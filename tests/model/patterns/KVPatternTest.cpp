// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/patterns/KVPattern.h"
#include "model/patterns/KVRegexPattern.h"
#include "model/patterns/KVWildcardPattern.h"
#include "platform/SettingsStore.h"

#include "tests/model/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Checks KVPattern, which turns a text entry into a matcher for names. The factory
// patternWithString picks the kind: nothing for an empty entry, a regular expression for a text
// between slashes with optional flags after it, and a wildcard otherwise. Tables of entries with
// names to match and to miss run through checkTable. Whether a regular expression minds case also
// depends on a value in the shared SettingsStore, so tests that need that value set it through a
// guard object.
enum class Kind { None, Wildcard, Regex };

// The factory returns the base class, so the kind has to be found at run time. A null pointer and
// a pattern of neither class both give None.
Kind kindOf(const KVPattern* pattern) {
    if (!pattern)
        return Kind::None;
    if (dynamic_cast<const KVRegexPattern*>(pattern))
        return Kind::Regex;
    if (dynamic_cast<const KVWildcardPattern*>(pattern))
        return Kind::Wildcard;
    return Kind::None;
}

// Sets the case-sensitivity setting for one test and takes it away afterwards.
class CaseSensitivitySetting {
public:
    explicit CaseSensitivitySetting(const QVariant& value) {
        platform::SettingsStore::instance().setValue(KVRegexPattern::defaultCaseSensitiveKey(), value);
    }
    // The key is removed, not put back to an earlier value. Two guards alive together would not
    // nest: the end of the inner one would take away the outer one's value as well.
    ~CaseSensitivitySetting() {
        platform::SettingsStore::instance().remove(KVRegexPattern::defaultCaseSensitiveKey());
    }
};

struct PatternCase {
    // Read as UTF-8, hence the two bytes c3 a9 for an accented letter in the tables.
    const char* entry;
    Kind kind;
    QStringList matches;
    QStringList misses;
};

// The setting argument is a label for the messages and changes no setting; the caller has to do
// that first. A wrong kind leaves this function through the ASSERT, but the calling test goes on.
void checkTable(const QList<PatternCase>& table, const char* setting) {
    for (const PatternCase& c : table) {
        const std::unique_ptr<KVPattern> pattern = KVPattern::patternWithString(QString::fromUtf8(c.entry));
        ASSERT_EQ(kindOf(pattern.get()), c.kind) << c.entry << " " << setting;
        if (!pattern)
            continue;
        for (const QString& name : c.matches)
            EXPECT_TRUE(pattern->isMatch(name))
                << c.entry << " should match " << name.toStdString() << " " << setting;
        for (const QString& name : c.misses)
            EXPECT_FALSE(pattern->isMatch(name))
                << c.entry << " should miss " << name.toStdString() << " " << setting;
    }
}

} // namespace

TEST(KVPattern, EntriesChooseTheirKindAndMatchNames) {
    // A question mark is plain text, yet a bar still separates alternatives, and the anchors bind
    // to one side each: "a|b" means starting with a or ending with b, so "axe" and "crab" match
    // and "bad" does not. Entries such as "/x" and "//" lack an expression between two slashes and
    // stay wildcards, while in "/te/st/" the inner slash belongs to the expression.
    const QList<PatternCase> table = {
        {"", Kind::None, {}, {}},
        {"*.pyc", Kind::Wildcard, {"a.pyc", ".pyc"}, {"a.pyc~", "A.PYC", "a.py", ""}},
        {"build", Kind::Wildcard, {"build"}, {"Build", "build2", "rebuild"}},
        {"a?c", Kind::Wildcard, {"a?c"}, {"abc"}},
        {"a|b", Kind::Wildcard, {"a", "axe", "b", "crab", "ab"}, {"c", "bad"}},
        {"a+b(c)[d]{e}^$", Kind::Wildcard, {"a+b(c)[d]{e}^$"}, {"aab(c)de"}},
        {"site.tld",
         Kind::Wildcard,
         {"site.com", "site.co.uk", "site.org"},
         {"site.example", "site", "siteXcom"}},
        {"a.tld.tld", Kind::Wildcard, {"a.com.org", "a.co.uk.de"}, {"a.com"}},
        {"__pycache__", Kind::Wildcard, {"__pycache__"}, {"pycache"}},
        {"caf\xc3\xa9*", Kind::Wildcard, {"caf\xc3\xa9.py"}, {"cafe.py"}},
        {"/x", Kind::Wildcard, {"/x"}, {"x"}},
        {"//", Kind::Wildcard, {"//"}, {"x"}},
        {"/abc", Kind::Wildcard, {"/abc"}, {"abc"}},
        {"/ab/", Kind::Regex, {"ab", "cabd", "AB"}, {"a b"}},
        {"/te/st/", Kind::Regex, {"te/st", "xte/sty"}, {"test"}},
        {"/^b.*d$/", Kind::Regex, {"build"}, {"rebuild"}},
        {"/[a/", Kind::Regex, {}, {"[a", "a"}},
    };
    // With no guard, regular expressions ignore case, so "/ab/" matches "AB". Wildcards mind case:
    // "build" misses "Build".
    checkTable(table, "(setting absent)");
}

TEST(KVPattern, RegexCaseFollowsTheFlagThenTheSetting) {
    struct Case {
        const char* entry;
        QVariant setting; // invalid: absent
        bool matchesUpperCase;
    };
    // An i flag in either case wins over the setting. Without it an absent or false setting
    // ignores case and a true one minds it; the flags x and m have no say in this.
    const Case cases[] = {
        {"/\\.pyc$/", QVariant(), true}, {"/\\.pyc$/", false, true}, {"/\\.pyc$/", true, false},
        {"/\\.pyc$/i", true, true},      {"/\\.pyc$/I", true, true}, {"/\\.pyc$/xm", true, false},
    };
    for (const Case& c : cases) {
        // Set before the pattern is made and kept until the matching is over, so the value is
        // there whenever it is looked up.
        CaseSensitivitySetting setting(c.setting);
        const std::unique_ptr<KVPattern> pattern = KVPattern::patternWithString(QString::fromLatin1(c.entry));
        EXPECT_EQ(pattern->isMatch(QStringLiteral("x.PYC")), c.matchesUpperCase) << c.entry;
        // The lower-case name has to match in each row, so a pattern that matches nothing cannot
        // pass for a case-sensitive one.
        EXPECT_TRUE(pattern->isMatch(QStringLiteral("x.pyc"))) << c.entry;
    }
}

TEST(KVPattern, RegexFlagsSwitchTheirOptions) {
    CaseSensitivitySetting setting(true);
    // The rows come in pairs, with and without a flag. With m the anchors also match at line
    // breaks, with s the dot matches a newline, and with x blanks and comments are dropped, so "a
    // b # comment" looks for "ab".
    const QList<PatternCase> table = {
        {"/^b$/m", Kind::Regex, {"a\nb"}, {"ab"}},
        {"/^b$/", Kind::Regex, {"b"}, {"a\nb"}},
        {"/a.b/s", Kind::Regex, {"a\nb"}, {}},
        {"/a.b/", Kind::Regex, {"axb"}, {"a\nb"}},
        {"/a b # comment/x", Kind::Regex, {"ab"}, {"a b"}},
        {"/a b/", Kind::Regex, {"a b"}, {"ab"}},
    };
    checkTable(table, "(case-sensitive)");
}

TEST(KVPattern, ARegexThatDoesNotCompileIsLoggedAndMatchesNothing) {
    // Has to exist before the pattern, since compiling and logging happen while the pattern is
    // being made.
    LogCapture log;
    const std::unique_ptr<KVPattern> pattern = KVPattern::patternWithString(QStringLiteral("/[a/"));
    ASSERT_EQ(kindOf(pattern.get()), Kind::Regex);
    // A failed compilation still yields a pattern object, just without an expression. Callers of
    // regex() have to expect null.
    EXPECT_EQ(static_cast<const KVRegexPattern*>(pattern.get())->regex(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("could not create Regex from pattern '/[a/'")));
    EXPECT_EQ(log.lines().size(), 2) << "the pattern line, then the error";
}

TEST(KVPattern, TranslationEscapesTheMetaCharacters) {
    EXPECT_EQ(KVWildcardPattern::escapeRegexpMetaCharactors(QStringLiteral("*.py?")),
              QStringLiteral(".*\\.py\\?"));
    // The bar and the backslash pass through untouched; that is what keeps "a|b" an alternation.
    EXPECT_EQ(KVWildcardPattern::escapeRegexpMetaCharactors(QStringLiteral("a|b\\c")),
              QStringLiteral("a|b\\c"));
    // The optional group before the list of endings is what lets "site.co.uk" match: it takes
    // ".co" and the list takes ".uk".
    EXPECT_TRUE(KVWildcardPattern::regexpFromURIGlob(QStringLiteral("x.tld"))
                    .startsWith(QStringLiteral("x(\\.([a-z]+))?\\.(ac|")));
    const std::unique_ptr<KVPattern> pattern = KVPattern::patternWithString(QStringLiteral("*.pyc"));
    EXPECT_EQ(pattern->description(), QStringLiteral("<KVWildcardPattern '*.pyc'>"));
}

TEST(KVPattern, ChangingTheTextRecompiles) {
    KVWildcardPattern pattern(QStringLiteral("*.pyc"));
    pattern.setString(QStringLiteral("*.txt"));
    EXPECT_TRUE(pattern.isMatch(QStringLiteral("a.txt")));
    EXPECT_FALSE(pattern.isMatch(QStringLiteral("a.pyc")));

    KVRegexPattern regex(QStringLiteral("/a/"));
    regex.setString(QStringLiteral("/b/"));
    EXPECT_TRUE(regex.isMatch(QStringLiteral("b")));
    EXPECT_FALSE(regex.isMatch(QStringLiteral("a")));
    // There are no slashes round this text, so it is no expression and the one compiled from "/b/"
    // stays in use.
    regex.setString(QStringLiteral("nope"));
    EXPECT_TRUE(regex.isMatch(QStringLiteral("b"))) << "a text that is no expression keeps the old one";
}
