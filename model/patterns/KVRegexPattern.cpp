// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/patterns/KVRegexPattern.h"

#include "model/support/ModelLog.h"
#include "platform/SettingsStore.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// Compiles the text between the slashes into an ICU expression and searches names with it. Setting
// the text leads through KVPattern::setString() to stringDidChange(), which splits off the flags,
// reads the case setting and replaces m_regex; isMatch() then works from m_regex alone. A failed
// compilation leaves m_regex null, and names are then not matched.
icu::UnicodeString toUnicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

} // namespace

KVRegexPattern::KVRegexPattern(const QString& string) {
    // Called here and not from the base constructor, where the virtual stringDidChange() would not
    // yet reach this class.
    setString(string);
}

KVRegexPattern::~KVRegexPattern() = default;

const QString& KVRegexPattern::defaultCaseSensitiveKey() {
    static const QString key = QStringLiteral("KVRegexPatternsDefaultCaseSensitive");
    return key;
}

void KVRegexPattern::setRegex(std::unique_ptr<icu::RegexPattern> regex) {
    m_regex = std::move(regex);
}

void KVRegexPattern::stringDidChange() {
    const QString& text = string();
    if (text.isEmpty()) {
        m_regex.reset();
        return;
    }
    const qsizetype lastSlash = text.lastIndexOf(QLatin1Char('/'));
    if (!text.startsWith(QLatin1Char('/')) || lastSlash < 2)
        return;

    // For "/\.o$/i" the last slash is at index 5, so the expression is "\.o$" and the flags are
    // "i".
    const QString expression = text.mid(1, lastSlash - 1);
    const QString flags = text.mid(lastSlash + 1).toLower();
    // A later change of the setting has no effect until a different text is set, since setString()
    // returns early for the same one.
    const bool caseSensitiveByDefault =
        platform::SettingsStore::instance().boolValue(defaultCaseSensitiveKey());

    uint32_t options = 0;
    // The setting can be overridden in one direction: "i" forces insensitive matching, but no flag
    // asks for sensitive matching.
    if (flags.contains(QLatin1Char('i')) || !caseSensitiveByDefault)
        options |= UREGEX_CASE_INSENSITIVE;
    if (flags.contains(QLatin1Char('m')))
        options |= UREGEX_MULTILINE;
    if (flags.contains(QLatin1Char('x')))
        options |= UREGEX_COMMENTS;
    if (flags.contains(QLatin1Char('s')))
        options |= UREGEX_DOTALL;
    if (flags.contains(QLatin1Char('u')))
        options |= UREGEX_UWORD;

    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> regex(
        icu::RegexPattern::compile(toUnicode(expression), options, parseError, status));
    if (U_FAILURE(status)) {
        qCWarning(korvaneModelLog, "could not create Regex from pattern '%s'", qUtf8Printable(text));
        qCWarning(korvaneModelLog, "%s",
                  qUtf8Printable(QStringLiteral("%1 at line %2, offset %3")
                                     .arg(QString::fromLatin1(u_errorName(status)))
                                     .arg(parseError.line)
                                     .arg(parseError.offset)));
        m_regex.reset();
        return;
    }
    m_regex = std::move(regex);
}

bool KVRegexPattern::isMatch(const QString& name) const {
    if (name.isEmpty() || !m_regex)
        return false;
    // A matcher of one's own per call: the compiled pattern is shared between threads, matchers are not.
    UErrorCode status = U_ZERO_ERROR;
    // Kept in a named variable because an ICU matcher refers to its input instead of copying it.
    const icu::UnicodeString input = toUnicode(name);
    std::unique_ptr<icu::RegexMatcher> matcher(m_regex->matcher(input, status));
    if (U_FAILURE(status))
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}
