// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/highlighting/LXGrammarMarkers.h"
#include "editor/triggers/LXTrigger.h"
#include "model/breakpoints/LXLineChange.h"
#include "platform/NotFound.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class LXTextView;

// A stretch of text whose style gives it a background colour of its own.
struct LXBackgroundRun {
    platform::Range range;
    QColor color;
};

// How much of the text the next re-highlight styles.
enum class LXRefreshScope {
    Visible,       // the visible lines, and the caret's lines below them
    Whole,         // the whole text (a large one where it shows, the rest as it comes into view)
    PaddedVisible, // the visible lines with a margin around them
};

// What the text view asks of the editor view controller that owns it: the grammar's editing
// markers, re-highlighting and breakpoint upkeep. Every answer has a harmless default, so a
// view without a controller (or a controller without a grammar) edits plain text.
class LXTextViewDelegate {
public:
    virtual ~LXTextViewDelegate() = default;

    virtual QString grammarName() const { return {}; }
    virtual LXGrammarMarkers grammarMarkers() const { return {}; }

    virtual void refresh() {}
    virtual void setRefreshScope(LXRefreshScope scope) { (void)scope; }
    virtual void setSuppressHighlighting(bool suppress) { (void)suppress; }
    virtual void renderGutterLater() {}
    virtual void renderGutterNow() {}
    // An edit the user made (not an undo or redo) renumbered the text's lines; the one place
    // breakpoints learn of edits.
    virtual void textViewDidChangeLines(const LXLineChange& change) { (void)change; }

    // The highlighter's font override (an empty family, a size below 0: none); the completion
    // list takes it before the selected-font settings.
    virtual QString overrideFontFamily() const { return {}; }
    virtual double overrideFontSize() const { return -1; }

    // Whether the caret position `index` (between two characters) lies inside a string as the
    // text was last highlighted: the characters on both sides of it belong to one string; or
    // after a triple quote never closed, in a string still being written. The highlighter sees a
    // string that began lines before; a scan of the caret's line does not.
    virtual bool isInsideStringAtIndex(std::uint64_t index) const {
        (void)index;
        return false;
    }

    // The style layer's part in snippet placeholders. The text of a pending placeholder carries
    // the flag colour as its background; the view finds placeholders by that colour alone.
    virtual QColor triggerBackgroundFlagColor() const { return QColor(Qt::transparent); }
    // The runs inside `range` that have a background colour, in text order.
    virtual QList<LXBackgroundRun> backgroundRunsInRange(platform::Range range) const {
        (void)range;
        return {};
    }
    // `range` loses any placeholder look and takes the default style.
    virtual void setDefaultAttributesInRange(platform::Range range) { (void)range; }
    // Every edit of the text, as it happens and before anyone reacts to it: `removed` characters
    // at `position` were replaced by `added` ones. Styles that live beside the text follow it.
    virtual void textStorageDidEdit(std::uint64_t position, std::uint64_t removed, std::uint64_t added) {
        (void)position, (void)removed, (void)added;
    }
};

// How a list data source answers a request for candidates.
enum class LXCompletionAnswer {
    Nothing,    // nothing to offer: the list closes
    Candidates, // the candidates are ready
    Later,      // they are being worked out; the list stays as it is until the source tells the
                // view they have arrived, and the view then asks again
};

// The completion pop-up's supplier of candidates and the receiver of its requests. The pop-up
// itself is built on top of these; the text view only keeps the two pointers.
class LXTextViewListDataSource {
public:
    virtual ~LXTextViewListDataSource() = default;
    // Recomputes the candidates for the typed `prefix`; false: nothing to offer.
    virtual bool textViewCompletedString(LXTextView* view, const QString& prefix) {
        (void)view, (void)prefix;
        return false;
    }
    // The request as the pop-up makes it, for a source that may answer later; a source that
    // always answers at once keeps this default.
    virtual LXCompletionAnswer textViewAnswerForPrefix(LXTextView* view, const QString& prefix) {
        return textViewCompletedString(view, prefix) ? LXCompletionAnswer::Candidates
                                                     : LXCompletionAnswer::Nothing;
    }
    virtual std::uint64_t numberOfItemsInTextView(LXTextView* view) {
        (void)view;
        return 0;
    }
    // The candidate of row `index` (below the count); the view copies it before use.
    virtual std::optional<LXTrigger> textViewObjectAtIndex(LXTextView* view, std::uint64_t index) {
        (void)view, (void)index;
        return std::nullopt;
    }
};

class LXTextViewListDelegate {
public:
    virtual ~LXTextViewListDelegate() = default;
    // Just before a shown completion list closes.
    virtual void textViewWillDismissPopUp(LXTextView* view) { (void)view; }
    // A Command+click on a word: go to its definition.
    virtual void textViewWantsHeaderSourceForStringInRange(LXTextView* view, const QString& word,
                                                           platform::Range range) {
        (void)view, (void)word, (void)range;
    }
    // An Option+click on a word: show its documentation.
    virtual void textViewWantsDocumentationForStringInRange(LXTextView* view, const QString& word,
                                                            platform::Range range) {
        (void)view, (void)word, (void)range;
    }
};
