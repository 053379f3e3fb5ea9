// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <memory>

// A file-name pattern of the exclude setting: a wildcard ("*.pyc", "build", "site.tld") or, when
// written between slashes, a regular expression with optional flags ("/\.o$/i"). A pattern is
// compiled when its text is set and is safe to match from several threads at once.
class KVPattern {
public:
    virtual ~KVPattern();
    KVPattern(const KVPattern&) = delete;
    KVPattern& operator=(const KVPattern&) = delete;

    // The pattern for one entry: none for an empty text; a regular-expression pattern for a text
    // of at least 3 characters that begins with "/" and whose last "/" stands at index 2 or later;
    // a wildcard pattern otherwise.
    static std::unique_ptr<KVPattern> patternWithString(const QString& string);

    // Debugging text "<KVWildcardPattern '*.pyc'>".
    QString description() const;
    virtual bool isMatch(const QString& name) const;

    const QString& string() const { return m_string; }
    // Stores a different text and recompiles.
    void setString(const QString& string);

protected:
    KVPattern() = default;
    virtual void stringDidChange() {}
    virtual const char* className() const { return "KVPattern"; }

private:
    QString m_string;
};
