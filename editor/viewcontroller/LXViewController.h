// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/gutter/LXGutterView.h"
#include "editor/highlighting/LXCleanLineStarts.h"
#include "editor/highlighting/LXHighlightRenderer.h"
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/support/LXLineEndKeeper.h"
#include "editor/textview/LXPlaceholderFlags.h"
#include "editor/textview/LXTextView.h"
#include "editor/textview/LXTextViewDelegate.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "editor/viewcontroller/LXSavedTextMark.h"
#include "editor/viewcontroller/LXTextPieceLoader.h"
#include "parsing/grammars/minicss/LXTextStyle.h"
#include "platform/NotificationCenter.h"

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One source editor: the text view beside its gutter, and the highlighter that re-styles the
// text after every change. Styles go onto the text's layout (per block), never into the
// document, so highlighting neither changes nor undoes what the user wrote.
class LXViewController : public QObject, public LXTextViewDelegate, private LXTextPieceLoader::Host {
    Q_OBJECT

public:
    explicit LXViewController(QObject* parent = nullptr);
    ~LXViewController() override;
    // The editor with its container, gutter and text view built.
    static std::unique_ptr<LXViewController> initWithDefaultNib() {
        return std::make_unique<LXViewController>();
    }

    // The editor's whole view (gutter and text); the owner places it.
    LXContainerView* view() const { return m_view; }
    LXTextView* textView() const { return m_textView; }
    LXGutterView* gutterView() const { return m_gutterView; }

    // Styles of the grammar, or the built-in ones without a grammar.
    LXTextStylePtr defaultAttributes();
    LXTextStylePtr selectionAttributes();
    LXTextStylePtr focusAttributes();

    QString grammarName() const override { return m_grammarName; }
    // The grammar's editing markers; none without a grammar.
    LXGrammarMarkers grammarMarkers() const override;

    void setGrammarNameAttributeProvider(const QString& grammarName,
                                         LXSyntaxHighlighterAttributesProvider* provider);
    void reloadStylesheets();

    // The text as it is to be saved: with the line ends the text was set with (line feeds, or
    // carriage return and line feed pairs when its first line ended so), and the byte-order
    // mark it began with. The mark marks the file's encoding and is no character to edit: the
    // view holds the text after it, so nothing can be typed in front of it.
    QString sourceString() const;
    std::uint64_t sourceStringEncoding() const { return m_sourceStringEncoding; }
    void setSourceString(const QString& text, std::uint64_t encoding) {
        setSourceString(text, encoding, true);
    }
    void setSourceString(const QString& text, std::uint64_t encoding, bool clearUndo);
    // A large text goes into the editor a piece per turn of the event loop, so the window keeps
    // answering while it opens. Meanwhile the text view shows what is in, the text reads as
    // read-only, the keys that would edit it or reach for its end (Ctrl+End, Select All) are
    // held and typed once the whole text is in, and sourceString() is the whole text.
    bool isLoadingText() const { return m_loader.isLoading(); }
    // Whether the text is being set (whole or a piece of it) rather than edited.
    bool isSettingText() const { return m_settingText; }
    // For a file whose text could not be read: the view shows no text but `notice`, and is
    // read-only, so that nothing typed can ever stand for the file's text. A click or a typed
    // key in the view asks for another try (textUnavailableActivated); setting a text ends it.
    void setTextUnavailable(const QString& notice);
    bool isTextUnavailable() const { return m_textUnavailable; }
    // Whether the text is the one its file holds: marked by whoever read it from the file or
    // wrote it there. Undo and redo back to that text make it so again; setting another text,
    // or an edit that leaves it for good, makes it not.
    void markTextAsSaved();
    bool isTextAsSaved();
    // Runs `block` once the whole text is in: at once when it is.
    void afterTextLoaded(std::function<void()> block);
    // Puts the rest of the text in now.
    void finishLoadingText();

    // The debugger's current line (1-based, 0 for none).
    void highlightLineNumber(std::uint64_t line) { highlightLineNumber(line, true); }
    void highlightLineNumber(std::uint64_t line, bool scrollToVisible);

    QString overrideFontFamily() const override {
        return m_highlighter ? m_highlighter->overrideFontFamily() : QString();
    }
    double overrideFontSize() const override {
        return m_highlighter ? m_highlighter->overrideFontSize() : -1;
    }
    QColor triggerBackgroundFlagColor() const override { return Qt::transparent; }
    // Read from the selectors the highlighting put on the text's layout.
    bool isInsideStringAtIndex(std::uint64_t index) const override;
    // The selector (a grammar rule name, ".text") of the style the character at `index` was
    // last highlighted with; empty where the text carries no highlighting.
    QString styleSelectorAtIndex(std::uint64_t index) const;
    // The property of a layout format that holds its style's selector.
    static constexpr int StyleSelectorProperty = LXHighlightRenderer::StyleSelectorProperty;
    // The pending placeholders carry the flag colour as their background.
    QList<LXBackgroundRun> backgroundRunsInRange(platform::Range range) const override;
    void setDefaultAttributesInRange(platform::Range range) override;
    // Placeholder flags and the styles of an edited line follow the edit until the next
    // re-highlight (which, while a snippet is being filled, may be a while).
    void textStorageDidEdit(std::uint64_t position, std::uint64_t removed, std::uint64_t added) override;
    const QList<platform::Range>& placeholderFlagRanges() const { return m_flags.ranges(); }
    QColor triggerBackgroundRenderColor();
    QColor highlightFillColor();
    QColor highlightStrokeColor();

    bool hasGutterView() const { return m_hasGutterView; }
    void setHasGutterView(bool has);
    bool useDefaultAttributes() const { return m_useDefaultAttributes; }
    void setUseDefaultAttributes(bool f) { m_useDefaultAttributes = f; }
    bool suppressHighlighting() const { return m_suppressHighlighting; }
    void setSuppressHighlighting(bool suppress) override { m_suppressHighlighting = suppress; }
    bool enableDefinitionLinking() const { return m_enableDefinitionLinking; }
    void setEnableDefinitionLinking(bool f);
    LXRefreshScope refreshScope() const { return m_refreshScope; }
    void setRefreshScope(LXRefreshScope scope) override { m_refreshScope = scope; }
    LXSyntaxHighlighter* highlighter() const { return m_highlighter.get(); }
    bool needsRenderGutter() const { return m_needsRenderGutter; }

    // Re-highlights the part of the text that refreshScope() names, then goes back to the
    // visible lines.
    void refresh() override;
    // Gives the pending placeholders of the text view's innermost snippet in `runs` (which
    // start at text offset `startOffset`) the placeholder text colour; stops further
    // re-highlighting until the text view clears its snippet rendering.
    void highlightTriggersInRuns(LXHighlightRuns& runs, std::uint64_t runsLength, std::uint64_t startOffset,
                                 platform::Range selectedRange);
    // Clears the snippet rendering, then marks `extra` ranges filled and `focus` ranges
    // outlined, with their text in the placeholder colour.
    void highlightRanges(const QList<platform::Range>& extra, const QList<platform::Range>& focus);
    // The style of placeholder text: ".default" on a clear background, in the inverse of the
    // capsule colour.
    LXTextStylePtr placeholderAttributes();

    // The range re-styled last (start and end, after any resynchronisation); for tests.
    platform::Range lastRefreshedRange() const { return m_lastRefreshedRange; }

    void renderGutterNow() override;
    void renderGutterLater() override;
    void textViewDidChangeLines(const LXLineChange& change) override;

    // The text changed (`added` characters at `position` in place of `removed`): the debugger's
    // line mark goes and the text is styled again, unless the change was a typed space that
    // changes no colour.
    void textDidChange(std::uint64_t position, std::uint64_t removed, std::uint64_t added);
    // Restyles the text around the visible lines when one of them shows without styles.
    void styleUnstyledVisibleLines();
    // Colours the whole text again, as an edit coloured from a stretch of it is left once the
    // typing pauses: where the text cannot be read as Python, how the highlighter recovers
    // depends on everything before, which a stretch alone cannot show. Only the lines whose
    // colours differ are laid out again.
    void settleStyles();
    // An edit was coloured from a stretch and the whole text is yet to be coloured again.
    bool stylesSettlePending() const { return m_settleTimer.isActive(); }

Q_SIGNALS:
    // The user clicked or typed in a view whose text is unavailable.
    void textUnavailableActivated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textPieceLoaderAppends(const std::function<void()>& append) override;
    void textPieceLoaderDidAppendPiece() override;
    void textPieceLoaderDidLoadWholeText() override;
    void styleUnstyledVisibleLinesLater();
    void notePendingTextChange(std::uint64_t position, std::uint64_t removed, std::uint64_t added);
    bool isSpaceThatChangesNoColour(std::uint64_t position, std::uint64_t removed, std::uint64_t added) const;
    // A restyle of the whole text with styles that changed (a theme, a grammar).
    void restyleWhole();
    void resetWithAttributeProvider(LXSyntaxHighlighterAttributesProvider* provider);
    // The text view's tab stops from the styles and the tab width setting.
    void applyTabStops();
    // Runs `change`, which sets the text or restyles it: no edit of the text.
    void whileSettingText(const std::function<void()>& change);
    void overlayFormats(platform::Range range, const QTextCharFormat& format);
    void applyStyleToAll(const LXTextStylePtr& style);
    QColor invertedDefaultBackground(double alpha);
    // Restyles end at a line start where the text is outside strings and brackets, and from
    // which the lines after it were styled (or are yet to be).
    LXCleanLineStarts::Reader textReader() const;
    // With `throughWholeText` NO (a large text) no further than the end of the visible lines:
    // the lines after them are checked as they come into view.
    std::uint64_t restyleEnd(std::uint64_t end, std::uint64_t n, bool throughWholeText);
    // Each line restyled in [from, to) keeps the state it was styled from.
    void markLineStates(std::uint64_t from, std::uint64_t to);
    bool isStyledFromAnotherState(const QTextBlock& block);

    QPointer<LXContainerView> m_view;
    QPointer<LXTextView> m_textView;
    QPointer<LXGutterView> m_gutterView;
    LXSyntaxHighlighterAttributesProvider* m_provider = nullptr;
    std::unique_ptr<LXSyntaxHighlighter> m_highlighter;
    QString m_grammarName;
    std::uint64_t m_sourceStringEncoding = 0;
    bool m_hasGutterView = true;
    bool m_useDefaultAttributes = false;
    bool m_suppressHighlighting = false;
    bool m_enableDefinitionLinking = false;
    bool m_needsRenderGutter = false;
    bool m_needsStyleCheck = false;
    // An edit told of, restyled once it is laid out.
    struct PendingTextChange {
        std::uint64_t position = 0;
        std::uint64_t removed = 0;
        std::uint64_t added = 0;
    };
    std::optional<PendingTextChange> m_pendingTextChange;
    LXLineEndKeeper m_lineEnds;   // the text as set or last saved, for writing it back with its own line ends
    bool m_byteOrderMark = false; // the text as it was set began with U+FEFF, which the view leaves out
    bool m_textUnavailable = false;
    bool m_settingText = false;
    LXSavedTextMark m_savedText;
    LXTextPieceLoader m_loader{*this}; // a large text, while it goes in by pieces
    LXRefreshScope m_refreshScope = LXRefreshScope::Visible;
    platform::Range m_lastRefreshedRange{std::uint64_t(platform::NotFound), 0};
    LXPlaceholderFlags m_flags;
    mutable LXCleanLineStarts m_cleanLineStarts; // where a restyle may begin and end (a cache)
    std::optional<platform::Range> m_lastEdit;   // the text the next restyle follows an edit of
    LXHighlightRenderer m_renderer{nullptr};     // the text view's document, once there is one
    int m_blockCount = 1;
    // Counts the restyles of the whole text; each line keeps the count it was styled in.
    int m_styleGeneration = 0;
    QTimer m_settleTimer; // runs from each stretch's restyle until the typing pauses
    platform::ObserverTokens m_observers;
};
