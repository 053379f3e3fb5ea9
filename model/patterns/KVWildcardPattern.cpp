// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/patterns/KVWildcardPattern.h"

namespace {

// An optional extra label, then one of the top-level domains.
const char* const kTopLevelDomainExpression =
    "(\\.([a-z]+))?\\.(ac|ad|ae|aero|af|ag|ai|al|am|an|ao|aq|ar|arpa|as|asia|at|au|aw|ax|az|ba|bb|bd|be|bf|"
    "bg|bh|"
    "bi|biz|bj|bm|bn|bo|br|bs|bt|bv|bw|by|bz|ca|cat|cc|cd|cf|cg|ch|ci|ck|cl|cm|cn|co|com|coop|cr|cu|cv|cx|cy|"
    "cz|de|"
    "dj|dk|dm|do|dz|ec|edu|ee|eg|er|es|et|eu|fi|fj|fk|fm|fo|fr|ga|gb|gd|ge|gf|gg|gh|gi|gl|gm|gn|gov|gp|gq|gr|"
    "gs|gt|"
    "gu|gw|gy|hk|hm|hn|hr|ht|hu|id|ie|il|im|in|info|int|io|iq|ir|is|it|je|jm|jo|jobs|jp|ke|kg|kh|ki|km|kn|kp|"
    "kr|kw|"
    "ky|kz|la|lb|lc|li|lk|lr|ls|lt|lu|lv|ly|ma|mc|md|me|mg|mh|mil|mk|ml|mm|mn|mo|mobi|mp|mq|mr|ms|mt|mu|"
    "museum|mv|mw|"
    "mx|my|mz|na|name|nc|ne|net|nf|ng|ni|nl|no|np|nr|nu|nz|om|org|pa|pe|pf|pg|ph|pk|pl|pm|pn|pr|pro|ps|pt|pw|"
    "py|qa|"
    "re|ro|root|rs|ru|rw|sa|sb|sc|sd|se|sg|sh|si|sj|sk|sl|sm|sn|so|sr|st|su|sv|sy|sz|tc|td|tel|tf|tg|th|tj|"
    "tk|tl|tm|"
    "tn|to|tp|tr|travel|tt|tv|tw|tz|ua|ug|uk|um|us|uy|uz|va|vc|ve|vg|vi|vn|vu|wf|ws|ye|yt|yu|za|zm|zw)";

// The characters a wildcard escapes.
const QString& metaCharacters() {
    static const QString set = QStringLiteral(".*+?^$()[]{}");
    return set;
}

} // namespace

KVWildcardPattern::KVWildcardPattern(const QString& string) {
    setString(string);
}

KVWildcardPattern::~KVWildcardPattern() {
    releasePattern();
}

QString KVWildcardPattern::escapeRegexpMetaCharactors(const QString& text) {
    QString result;
    // At most two characters come out for each one read.
    result.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Tested before the set, which also holds "*"; otherwise the star would be escaped and
        // stand for itself.
        if (c == QLatin1Char('*')) {
            result += QStringLiteral(".*");
        } else if (metaCharacters().contains(c)) {
            result += QLatin1Char('\\');
            result += c;
        } else {
            result += c;
        }
    }
    return result;
}

QString KVWildcardPattern::regexpFromURIGlob(const QString& text) {
    QString result;
    qsizetype from = 0;
    for (;;) {
        // Searched in the raw text, since escaping would turn ".tld" into "\.tld". In "site.tld"
        // it is found at index 4: "site" is copied, the domain expression follows and the search
        // resumes at 8. The result accepts "site.com" and, through the optional label,
        // "site.co.uk".
        const qsizetype at = text.indexOf(QLatin1String(".tld"), from, Qt::CaseSensitive);
        if (at < 0) {
            result += escapeRegexpMetaCharactors(text.mid(from));
            return result;
        }
        result += escapeRegexpMetaCharactors(text.mid(from, at - from));
        result += QLatin1String(kTopLevelDomainExpression);
        from = at + 4;
    }
}

void KVWildcardPattern::releasePattern() {
    // m_compiled tells whether m_pattern holds memory from regcomp(), so that it is freed once and
    // not after a failed compilation.
    if (m_compiled)
        regfree(&m_pattern);
    m_compiled = false;
}

void KVWildcardPattern::stringDidChange() {
    // Released before regcomp() overwrites m_pattern, which would leak the old expression. Doing
    // it ahead of the null test also makes a null text end the old matches.
    releasePattern();
    if (string().isNull())
        return;
    // "*.pyc" becomes "^.*\.pyc$", which accepts "a.pyc" but not "a.pyco".
    const QByteArray expression = QStringLiteral("^%1$").arg(regexpFromURIGlob(string())).toUtf8();
    // REG_NOSUB fits isMatch(), which needs a yes or no and passes no match array.
    m_compiled = regcomp(&m_pattern, expression.constData(), REG_EXTENDED | REG_NOSUB) == 0;
}

bool KVWildcardPattern::isMatch(const QString& name) const {
    if (name.isEmpty() || !m_compiled)
        return false;
    const QByteArray bytes = name.toUtf8();
    return regexec(&m_pattern, bytes.constData(), 0, nullptr, 0) == 0;
}
