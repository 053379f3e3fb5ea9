// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QTextDocument;

// Remembers which state of an editor's text is the one its file holds, so that undoing back to
// it makes the text unedited again: the place in the text's undo steps where it was read or
// written, and a fingerprint of that text, which tells the saved text from another one that a
// later edit left at the same place (an edit merged into the step below, or made after undoing
// past the mark). The fingerprint is compared only at the marked place, so typing costs nothing.
class LXSavedTextMark {
public:
    // The text of `document` now is the file's; `text` is it as it is written.
    void mark(QTextDocument& document, const QString& text);
    // The text is no longer known to be the file's (another text was set).
    void forget() { m_steps.reset(); }
    bool isSet() const { return m_steps.has_value(); }
    // Whether `document` holds the marked text again; `text` gives it as it is written and is
    // asked only at the marked place. A mark that can no longer be reached is forgotten.
    bool isAtMark(const QTextDocument& document, const std::function<QString()>& text);

private:
    std::optional<int> m_steps;
    std::size_t m_hash = 0;
    qsizetype m_length = 0;
};
