// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/viewcontroller/LXViewController.h"

#include "editor/completion/LXCompletionTextView.h"
#include "editor/gutter/LXGutterView.h"
#include "editor/support/LXEditorFunctions.h"
#include "editor/textview/LXLongLineDocumentLayout.h"
#include "editor/textview/LXTextView.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "editor/viewcontroller/LXTextPieceLoader.h"
#include "model/notifications/KVNotifications.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr auto kNotFound = std::uint64_t(platform::NotFound);
// A text's leading byte-order mark (U+FEFF), the mark of its encoding.
constexpr char16_t kByteOrderMark = 0xFEFF;
// Text parsed before the visible text, so the parser starts with some context.
constexpr std::uint64_t kBackOff = 800;
// A new text up to this length is styled whole at once; a longer one where it shows.
constexpr std::uint64_t kWholeTextStyleLimit = 200000;
// How long the typing pauses before a text coloured by stretches is coloured whole again.
constexpr int kSettleDelayMs = 300;
// The most characters one re-highlight styles.
constexpr std::uint64_t kLongestStretch = 20000;
constexpr std::uint64_t kLongLineStretch = 4000;

// Used while no grammar is set: the fixed-pitch font at 11 points, black on white, and the
// platform's selection colours.
const LXTextStylePtr& fallbackDefaultStyle() {
    static const LXTextStylePtr style = [] {
        auto s = std::make_shared<LXTextStyle>();
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(11);
        s->font = std::make_shared<const QFont>(font);
        s->foregroundColor = LXColorOf(QColor(Qt::black));
        s->backgroundColor = LXColorOf(QColor(Qt::white));
        return LXTextStylePtr(s);
    }();
    return style;
}

const LXTextStylePtr& fallbackSelectionStyle() {
    static const LXTextStylePtr style = [] {
        auto s = std::make_shared<LXTextStyle>();
        s->font = fallbackDefaultStyle()->font;
        const QPalette palette = QApplication::palette();
        s->foregroundColor = LXColorOf(palette.color(QPalette::HighlightedText));
        s->backgroundColor = LXColorOf(palette.color(QPalette::Highlight));
        return LXTextStylePtr(s);
    }();
    return style;
}

} // namespace

LXViewController::LXViewController(QObject* parent) : QObject(parent) {
    // The layout the editor's interface description would give: gutter at the left, the text
    // (its own scroll view) filling the rest.
    m_view = new LXContainerView();
    m_gutterView = new LXGutterView(m_view);
    m_textView = new LXCompletionTextView(m_view);
    m_view->setGutterView(m_gutterView);
    m_view->setScrollView(m_textView);
    m_view->resize(600, 400);
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(kSettleDelayMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &LXViewController::settleStyles);

    // Loading.
    m_textView->setViewController(this);
    m_textView->setEnableDefinitionLinking(m_enableDefinitionLinking);
    m_textView->document()->setDocumentMargin(4);
    m_textView->setCurrentCharFormat(LXCharFormatForStyle(defaultAttributes()));
    // An edit is restyled once the text system has laid out the edited line, not while it is
    // still telling of the edit: styles set meanwhile would join the edit, and the text system
    // would lay out and repaint every line from the first restyled one to the edit as changed
    // (the whole view, at every key).
    connect(m_textView->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                if (!m_settingText && (removed != 0 || added != 0))
                    notePendingTextChange(std::uint64_t(position), std::uint64_t(removed),
                                          std::uint64_t(added));
            });
    connect(m_textView->document(), &QTextDocument::contentsChanged, this, [this] {
        if (const std::optional<PendingTextChange> change = std::exchange(m_pendingTextChange, std::nullopt))
            textDidChange(change->position, change->removed, change->added);
    });
    // A new tab width shows at once: the tabs already in the text take the new stops.
    connect(&platform::SettingsStore::instance(), &platform::SettingsStore::valueChanged, this,
            [this](const QString& key) {
                if (key == QLatin1String("LXTabWidth"))
                    applyTabStops();
            });
    // Layout and scrolling of the text move the gutter's lines.
    connect(m_textView, &QPlainTextEdit::blockCountChanged, this, [this] { renderGutterLater(); });
    connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        renderGutterLater();
        styleUnstyledVisibleLinesLater();
        if (m_textView)
            m_textView->closeList();
    });
    // The text view also scrolls without a word to its scroll bar's listeners (to the caret
    // after a jump to the end of a large text): a move of its contents says so.
    connect(m_textView, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy == 0)
            return;
        renderGutterLater();
        styleUnstyledVisibleLinesLater();
    });
    connect(m_textView->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        renderGutterNow();
        // Shown or resized: more lines may be in view.
        styleUnstyledVisibleLinesLater();
    });
    m_textView->installEventFilter(this);
    m_textView->viewport()->installEventFilter(this);
    m_renderer = LXHighlightRenderer(m_textView->document());
    renderGutterNow();
    m_observers.add(platform::NotificationCenter::instance().addObserver(
        KVSelectedThemeDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { reloadStylesheets(); }));
}

LXViewController::~LXViewController() {
    m_observers.clear();
    if (m_gutterView)
        m_gutterView->setDelegate(nullptr);
    if (m_textView) {
        // The text view's own end passes through the filter no more: by then it is only a widget.
        m_textView->removeEventFilter(this);
        m_textView->setViewController(nullptr);
    }
    // The view may have been placed in a window; it goes with its editor all the same.
    delete m_view.data();
    m_highlighter.reset();
}

// --- Styles and grammar data ---

LXTextStylePtr LXViewController::defaultAttributes() {
    if (m_grammarName.isEmpty() || !m_highlighter)
        return fallbackDefaultStyle();
    if (auto style = m_highlighter->defaultAttributesForGrammarNamed(m_grammarName))
        return style;
    return fallbackDefaultStyle();
}

LXTextStylePtr LXViewController::selectionAttributes() {
    if (!m_grammarName.isEmpty() && m_highlighter)
        if (auto style = m_highlighter->selectionAttributesForGrammarNamed(m_grammarName))
            return style;
    return fallbackSelectionStyle();
}

LXTextStylePtr LXViewController::focusAttributes() {
    if (!m_grammarName.isEmpty() && m_highlighter)
        if (auto style = m_highlighter->focusAttributesForGrammarNamed(m_grammarName))
            return style;
    return fallbackSelectionStyle();
}

LXGrammarMarkers LXViewController::grammarMarkers() const {
    if (m_grammarName.isEmpty() || !m_highlighter)
        return {};
    return m_highlighter->markersForGrammarNamed(m_grammarName);
}

void LXViewController::setGrammarNameAttributeProvider(const QString& grammarName,
                                                       LXSyntaxHighlighterAttributesProvider* provider) {
    // A restyle of the whole text, no edit of it: the text, the caret and the undo steps stay.
    m_grammarName = grammarName;
    resetWithAttributeProvider(provider);
    restyleWhole();
    if (m_textView)
        m_textView->viewport()->update();
}

void LXViewController::restyleWhole() {
    // New styles reach every line, a pending snippet's too: its placeholders' look is worked
    // out anew by the restyle (which holds later restyles back again while the snippet lasts).
    m_suppressHighlighting = false;
    m_refreshScope = LXRefreshScope::Whole;
    refresh();
}

void LXViewController::reloadStylesheets() {
    resetWithAttributeProvider(m_provider);
    restyleWhole();
    if (m_textView)
        m_textView->viewport()->update();
    // A new font gives the lines new heights without a scroll or an edit to tell the gutter.
    renderGutterLater();
}

void LXViewController::resetWithAttributeProvider(LXSyntaxHighlighterAttributesProvider* provider) {
    m_provider = provider;
    if (m_grammarName.isEmpty() || !m_textView)
        return;
    m_highlighter = std::make_unique<LXSyntaxHighlighter>();
    m_highlighter->setCacheParsers(true);
    m_highlighter->setAttributesProvider(provider);

    QPalette palette = m_textView->palette();
    const LXTextStylePtr def = defaultAttributes();
    m_textView->setCurrentCharFormat(LXCharFormatForStyle(def));
    if (def->font) {
        m_textView->setFont(*def->font);
        if (m_gutterView) {
            const double before = m_gutterView->numberFontSize();
            m_gutterView->setEditorFont(*def->font);
            if (m_view && m_gutterView->numberFontSize() != before)
                m_view->gutterDidChangeFont();
        }
    }
    applyTabStops();
    if (def->backgroundColor)
        palette.setColor(QPalette::Base, LXQColorOf(*def->backgroundColor));
    if (def->foregroundColor)
        palette.setColor(QPalette::Text, LXQColorOf(*def->foregroundColor));
    const LXTextStylePtr selection = selectionAttributes();
    if (selection->backgroundColor)
        palette.setColor(QPalette::Highlight, LXQColorOf(*selection->backgroundColor));
    m_textView->setPalette(palette);
    if (m_gutterView)
        m_gutterView->setThemeColors(palette.color(QPalette::Base), palette.color(QPalette::Text));
    // The debugger's line band and the placeholder capsules in the inverse of the background.
    m_textView->setHighlightColors(highlightFillColor(), highlightStrokeColor());
    const LXTextStylePtr focus = focusAttributes();
    m_textView->setCapsuleColors(triggerBackgroundRenderColor(),
                                 LXQColorOf(focus->foregroundColor).value_or(QColor(60, 60, 60)));
}

// --- Text ---

QString LXViewController::sourceString() const {
    if (!m_textView)
        return QString();
    // Nothing can be edited while the text loads: it is still the text that was set.
    // Otherwise every character as the text holds it (no-break spaces and line separators
    // too), and each line with the end it had in the text that was set, unless the user made it.
    const QString text =
        m_loader.isLoading() ? m_loader.wholeText() : m_lineEnds.textWithOwnLineEnds(m_textView->rawString());
    return m_byteOrderMark ? QChar(kByteOrderMark) + text : text;
}

void LXViewController::setTextUnavailable(const QString& notice) {
    if (!m_textView)
        return;
    setSourceString(QString(), 0, true);
    m_textUnavailable = true;
    m_textView->setReadOnly(true);
    m_textView->setPlaceholderText(notice);
}

void LXViewController::markTextAsSaved() {
    if (!m_textView || m_textUnavailable)
        return;
    const QString saved = sourceString();
    m_savedText.mark(*m_textView->document(), saved);
    // The line ends are kept from the text on disk now: a later edit's lines are told from
    // these, so the ends a save gave the lines an edit made stay as they were written.
    if (!m_loader.isLoading())
        m_lineEnds = LXLineEndKeeper(m_byteOrderMark ? saved.mid(1) : saved);
}

bool LXViewController::isTextAsSaved() {
    if (!m_textView || m_textUnavailable)
        return false;
    return m_savedText.isAtMark(*m_textView->document(), [this] { return sourceString(); });
}

void LXViewController::setSourceString(const QString& given, std::uint64_t encoding, bool clearUndo) {
    if (!m_textView)
        return;
    m_savedText.forget();
    m_loader.stop();
    if (m_textUnavailable) {
        m_textUnavailable = false;
        m_textView->setReadOnly(false);
        m_textView->setPlaceholderText(QString());
    }
    m_byteOrderMark = given.startsWith(QChar(kByteOrderMark));
    const QString text = m_byteOrderMark ? given.mid(1) : given;
    m_sourceStringEncoding = encoding;
    m_lineEnds = LXLineEndKeeper(text);
    m_refreshScope = LXRefreshScope::Whole;
    m_textView->clearDefTokenRange();
    // A large text: its first piece now, the rest on later turns. The pieces are no undo steps,
    // so the text replaces the old one without undo.
    const qsizetype firstPiece = LXTextPieceLoader::pieceEnd(text, 0);
    const bool inPieces = firstPiece < text.size();
    {
        const bool wasSetting = m_settingText;
        m_settingText = true;
        QTextDocument* document = m_textView->document();
        if (clearUndo || inPieces) {
            m_textView->removeAllUndoActions();
            const bool undoEnabled = document->isUndoRedoEnabled();
            document->setUndoRedoEnabled(false); // drops every registered step
            m_textView->setWholeText(inPieces ? text.first(firstPiece) : text);
            document->setUndoRedoEnabled(undoEnabled);
        } else {
            // One undoable replacement of the whole text.
            QTextCursor cursor(document);
            cursor.select(QTextCursor::Document);
            cursor.insertText(text);
        }
        m_settingText = wasSetting;
    }
    if (inPieces)
        m_loader.start(m_textView, text, firstPiece);
    m_blockCount = m_textView->document()->blockCount();
    m_textView->setSelectedRange({0, 0});
    refresh();
    renderGutterNow();
}

void LXViewController::finishLoadingText() {
    m_loader.finish();
}

void LXViewController::afterTextLoaded(std::function<void()> block) {
    m_loader.afterLoaded(std::move(block));
}

void LXViewController::textPieceLoaderAppends(const std::function<void()>& append) {
    whileSettingText(append);
}

void LXViewController::textPieceLoaderDidAppendPiece() {
    m_blockCount = m_textView->document()->blockCount();
    renderGutterLater();
}

void LXViewController::textPieceLoaderDidLoadWholeText() {
    renderGutterNow();
    styleUnstyledVisibleLinesLater();
}

bool LXViewController::eventFilter(QObject* watched, QEvent* event) {
    // Only clicks and typing are looked at, and before the text view is touched: a text view
    // being destroyed sends its filter other events while it is no longer an LXTextView.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::InputMethod && type != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    if (m_textUnavailable && m_textView) {
        const bool click = type == QEvent::MouseButtonPress && watched == m_textView->viewport();
        const bool typed = type == QEvent::KeyPress && watched == m_textView.data() &&
                           !static_cast<QKeyEvent*>(event)->text().isEmpty();
        if (click || typed) {
            Q_EMIT textUnavailableActivated();
            return true;
        }
    }
    // While a large text loads, the keys that would edit it wait for the whole of it.
    const bool typing = type == QEvent::KeyPress || type == QEvent::InputMethod;
    if (typing && watched == m_textView.data() && m_loader.holdsTypedEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

void LXViewController::setEnableDefinitionLinking(bool f) {
    m_enableDefinitionLinking = f;
    if (m_textView)
        m_textView->setEnableDefinitionLinking(f);
}

void LXViewController::setHasGutterView(bool has) {
    m_hasGutterView = has;
    if (has || !m_gutterView)
        return;
    m_gutterView->setDelegate(nullptr);
    m_view->setGutterView(nullptr);
    delete m_gutterView.data();
    m_view->layoutSubviews();
}

// --- The debugger's line ---

void LXViewController::highlightLineNumber(std::uint64_t line, bool scrollToVisible) {
    if (m_gutterView && m_gutterView->highlightedLineNumber() != line)
        m_gutterView->setHighlightedLineNumber(line);
    if (!m_textView)
        return;
    if (m_textView->highlightedLineNumber() != line)
        m_textView->setHighlightedLineNumber(line);
    if (!scrollToVisible || line == 0 || line == kNotFound)
        return;
    const QTextBlock block = m_textView->document()->findBlockByNumber(int(line - 1));
    if (!block.isValid()) {
        // A line the loading text has not reached yet is scrolled to once it is in.
        if (m_loader.isLoading()) {
            QPointer<LXViewController> self(this);
            afterTextLoaded([self, line] {
                if (self && self->m_textView && self->m_textView->highlightedLineNumber() == line)
                    self->highlightLineNumber(line, true);
            });
        }
        return;
    }
    const platform::Range lineRange = m_textView->rangeOfLine(line);
    const platform::Range visible = m_textView->visibleRange();
    if (lineRange.location >= visible.location &&
        lineRange.location + lineRange.length <= visible.location + visible.length)
        return;
    // Scrolled so the line stands about a third from the top.
    QScrollBar* bar = m_textView->verticalScrollBar();
    const int lineHeight = std::max(1, m_textView->fontMetrics().lineSpacing());
    const int visibleLines = std::max(1, m_textView->viewport()->height() / lineHeight);
    bar->setValue(std::max(0, block.firstLineNumber() - visibleLines / 3));
}

QColor LXViewController::invertedDefaultBackground(double alpha) {
    const LXTextStylePtr def = defaultAttributes();
    QColor colour = LXInvertedColor(LXQColorOf(def->backgroundColor).value_or(QColor(Qt::white)));
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor LXViewController::triggerBackgroundRenderColor() {
    return invertedDefaultBackground(0.7);
}
QColor LXViewController::highlightFillColor() {
    return invertedDefaultBackground(0.1);
}
QColor LXViewController::highlightStrokeColor() {
    return invertedDefaultBackground(0.3);
}

// --- Highlighting ---

void LXViewController::refresh() {
    if (m_suppressHighlighting || m_grammarName.isEmpty() || !m_textView || !m_highlighter)
        return;
    // Only the stretch being restyled is read out of the text.
    const std::uint64_t n = m_textView->textLength();
    if (n == 0)
        return;
    if (m_useDefaultAttributes) {
        m_refreshScope = LXRefreshScope::Visible;
        applyStyleToAll(defaultAttributes());
        return;
    }
    const platform::Range selection = m_textView->selectedRange();
    if (selection.location == kNotFound || selection.location + selection.length > n)
        return;

    QTextDocument* document = m_textView->document();
    // The content end of the lines the selection touches, without their line end.
    const std::uint64_t selectionEnd =
        selection.length > 0 ? selection.location + selection.length - 1 : selection.location;
    const QTextBlock firstCaretBlock = document->findBlock(int(selection.location));
    const QTextBlock lastCaretBlock = document->findBlock(int(selectionEnd));
    const auto caretLineStart = std::uint64_t(firstCaretBlock.position());
    const auto contentEnd = std::uint64_t(lastCaretBlock.position() + lastCaretBlock.length() - 1);

    std::uint64_t start = 0;
    std::uint64_t end = n;
    const auto lineStartBefore = [&](std::uint64_t location) {
        const std::uint64_t back = location - std::min(location, kBackOff);
        return std::uint64_t(document->findBlock(int(back)).position());
    };
    if (m_refreshScope == LXRefreshScope::Whole) {
        // Styles of every line are new: lines styled before are styled again when next seen.
        ++m_styleGeneration;
        // A large text is styled where it shows, the rest as it comes into view, so opening it
        // never waits for the whole of it.
        if (n > kWholeTextStyleLimit)
            m_refreshScope = LXRefreshScope::PaddedVisible;
    }
    if (m_refreshScope == LXRefreshScope::Visible) {
        const platform::Range visible = m_textView->visibleRange();
        start = lineStartBefore(visible.location);
        end = caretLineStart > visible.location ? contentEnd : visible.location + visible.length;
    } else if (m_refreshScope == LXRefreshScope::PaddedVisible) {
        const platform::Range visible = m_textView->paddedVisibleRange();
        start = lineStartBefore(visible.location);
        end = visible.location + visible.length;
    }
    m_refreshScope = LXRefreshScope::Visible;
    end = std::min(end, n);
    // The edit itself is restyled wherever it lies (an undo out of view).
    if (const std::optional<platform::Range> edit = std::exchange(m_lastEdit, std::nullopt);
        edit && edit->location <= n) {
        start = std::min(start, std::uint64_t(document->findBlock(int(edit->location)).position()));
        end = std::max(end, std::min(edit->location + edit->length, n));
    }
    bool marksLineStates = true;
    bool fromCleanStart = false; // begun where a highlight of the whole text is outside everything
    // In a very long line a few screens' width around the caret is all the view can show.
    const std::uint64_t stretch =
        LXLongLineDocumentLayout::isLongLine(firstCaretBlock) ? kLongLineStretch : kLongestStretch;
    if (end - std::min(start, end) > stretch && (n > kWholeTextStyleLimit || stretch == kLongLineStretch)) {
        // Visible lines longer than a stretch: the part around the caret (or the first visible
        // character) is styled, so one key costs the same whatever the line's length.
        const std::uint64_t anchor =
            selection.location >= start && selection.location < end ? selection.location : start;
        start = std::max(start, anchor - std::min(anchor, stretch / 2));
        end = std::min(end, start + stretch);
        marksLineStates = false;
    } else if (start > 0 || end < n) {
        // From and to line starts where a highlight of the whole text is outside strings and
        // brackets too: a stretch begun or ended inside a docstring would colour it as code.
        // Not further back than a text styled whole: a bracket left open far above (in a
        // console's long output) costs no restyle of everything after it.
        const std::uint64_t clean = m_cleanLineStarts.atOrBefore(start, textReader(), n);
        if (start - clean <= kWholeTextStyleLimit) {
            start = clean;
            fromCleanStart = true;
        }
        end = restyleEnd(end, n, n <= kWholeTextStyleLimit);
    }
    if (start >= end)
        return;

    const auto runs = m_highlighter->highlightedStringForStringOfGrammar(
        m_textView->textInRange({start, end - start}), m_grammarName);
    if (!runs)
        return;
    LXHighlightRuns styled = *runs;
    // The stretch's placeholder flags are found anew; without a snippet there are none at all.
    if (m_textView->peekTrigger())
        m_flags.removeTouching(start, end);
    else
        m_flags.clear();
    highlightTriggersInRuns(styled, end - start, start, selection);
    // A parse begun inside a construct that had to resynchronise styles reliably only from that
    // point: the text before it keeps the styles it had. One begun outside everything meets what
    // a highlight of the whole text meets there.
    std::uint64_t skip = 0;
    if (start > 0 && !fromCleanStart && m_highlighter->advance() > 0)
        skip = std::min(m_highlighter->advance(), end - start);
    m_lastRefreshedRange = {start + skip, end - (start + skip)};
    const std::optional<QColor> viewBackground = LXQColorOf(defaultAttributes()->backgroundColor);
    whileSettingText(
        [&] { m_renderer.render(start, start + skip, end, styled, viewBackground, m_styleGeneration); });
    if (marksLineStates)
        markLineStates(start + skip, end);
    m_textView->setTokenizer(m_highlighter->tokenizer());
    if (start + skip == 0 && end == n)
        m_settleTimer.stop();
    else if (marksLineStates && n <= kWholeTextStyleLimit)
        m_settleTimer.start(); // again from now, while keys keep coming
}

void LXViewController::settleStyles() {
    m_settleTimer.stop();
    if (m_suppressHighlighting || !m_textView || m_textView->textLength() > kWholeTextStyleLimit)
        return;
    m_refreshScope = LXRefreshScope::Whole;
    refresh();
}

namespace {

// `runs` with [from, to) given `style` instead, still ordered and covering once.
LXHighlightRuns overlaidRuns(const LXHighlightRuns& runs, std::uint64_t from, std::uint64_t to,
                             const LXTextStylePtr& style) {
    LXHighlightRuns result;
    bool placed = false;
    const auto place = [&] {
        if (!placed)
            result.append(LXHighlightRun{from, to - from, QStringLiteral(".default"), style});
        placed = true;
    };
    for (const LXHighlightRun& run : runs) {
        const std::uint64_t end = run.offset + run.length;
        if (end <= from || run.offset >= to) {
            if (run.offset >= to)
                place();
            result.append(run);
            continue;
        }
        if (run.offset < from) {
            LXHighlightRun head = run;
            head.length = from - run.offset;
            result.append(head);
        }
        place();
        if (end > to) {
            LXHighlightRun tail = run;
            tail.offset = to;
            tail.length = end - to;
            result.append(tail);
        }
    }
    place();
    return result;
}

} // namespace

LXTextStylePtr LXViewController::placeholderAttributes() {
    auto style = std::make_shared<LXTextStyle>(*defaultAttributes());
    style->backgroundColor = LXColorOf(QColor(Qt::transparent));
    style->foregroundColor = LXColorOf(LXInvertedColor(triggerBackgroundRenderColor()));
    return style;
}

void LXViewController::highlightTriggersInRuns(LXHighlightRuns& runs, std::uint64_t runsLength,
                                               std::uint64_t startOffset, platform::Range selectedRange) {
    if (!m_textView || !m_textView->peekTrigger())
        return;
    LXTrigger trigger = m_textView->peekTrigger()->copy();
    m_suppressHighlighting = true;
    const bool started = !trigger.isFirst();
    std::int64_t p = std::int64_t(started ? selectedRange.location : trigger.offset());
    if (!trigger.hasMoreRanges() || (!started && trigger.offset() == kNotFound))
        return;
    p -= std::int64_t(startOffset);
    const LXTextStylePtr style = placeholderAttributes();
    while (trigger.hasMoreRanges() && !trigger.isLast()) {
        const bool skip = !started && trigger.isFirst();
        const platform::Range range = trigger.nextRange();
        const std::int64_t position = p + std::int64_t(range.location);
        p = position + std::int64_t(range.length);
        if (p > std::int64_t(runsLength)) {
            // The snippet no longer fits its text: it is dropped.
            QPointer<LXTextView> view = m_textView;
            LXPerformOnMainQueueAfterDelay(
                [view] {
                    if (view)
                        view->clearTriggerStack();
                },
                0);
            return;
        }
        if (!skip && position >= 0 && range.length > 0) {
            runs = overlaidRuns(runs, std::uint64_t(position), std::uint64_t(p), style);
            m_flags.add({std::uint64_t(position) + startOffset, range.length});
        }
    }
}

QList<LXBackgroundRun> LXViewController::backgroundRunsInRange(platform::Range range) const {
    return m_flags.runsInRange(range, triggerBackgroundFlagColor());
}

void LXViewController::setDefaultAttributesInRange(platform::Range range) {
    if (range.location == kNotFound || range.length == 0 || !m_textView)
        return;
    m_flags.subtract(range);
    overlayFormats(range, LXCharFormatForStyle(defaultAttributes()));
}

void LXViewController::textStorageDidEdit(std::uint64_t position, std::uint64_t removed,
                                          std::uint64_t added) {
    // Told before anyone reacts to the edit (a restyle among them), setting the text included.
    m_cleanLineStarts.textChangedAt(position);
    if (m_settingText || !m_textView)
        return;
    m_flags.followEdit(position, removed, added);
    QTextDocument* document = m_textView->document();
    const int blocks = document->blockCount();
    // An edit inside one line: that line's styles move with its text.
    if (blocks == m_blockCount)
        m_renderer.followEditInLine(position, removed, added);
    m_blockCount = blocks;
}

void LXViewController::highlightRanges(const QList<platform::Range>& extra,
                                       const QList<platform::Range>& focus) {
    if (!m_textView)
        return;
    m_textView->clearExtraCapsuleRendering();
    m_textView->setExtraCapsuleRanges(extra);
    m_textView->setFocusCapsuleRanges(focus);
    // The filled capsules' text takes the placeholder colour so it reads on them; focus capsules
    // are outlines around text that keeps its colour. Neither gets the placeholder flag.
    QTextCharFormat format = LXCharFormatForStyle(placeholderAttributes());
    format.clearBackground();
    for (const platform::Range& range : extra)
        overlayFormats(range, format);
    m_textView->viewport()->update();
}

void LXViewController::overlayFormats(platform::Range range, const QTextCharFormat& format) {
    whileSettingText([&] { m_renderer.overlay(range, format); });
}

void LXViewController::whileSettingText(const std::function<void()>& change) {
    const bool wasSetting = std::exchange(m_settingText, true); // no edit of the text
    change();
    m_settingText = wasSetting;
}

void LXViewController::applyTabStops() {
    // Tabs in the text are as wide as the styles say, not the text view's own default.
    if (!m_highlighter || !m_textView || m_grammarName.isEmpty())
        return;
    if (const double interval = m_highlighter->defaultTabIntervalForGrammarNamed(m_grammarName); interval > 0)
        m_textView->setTabStopDistance(interval);
}

QString LXViewController::styleSelectorAtIndex(std::uint64_t index) const {
    return m_renderer.selectorAt(index);
}

bool LXViewController::isInsideStringAtIndex(std::uint64_t index) const {
    static const QString string = QStringLiteral("string");
    if (index > 0 && styleSelectorAtIndex(index - 1) == string && styleSelectorAtIndex(index) == string)
        return true;
    return grammarName() == u"py" &&
           m_cleanLineStarts.followsUnclosedTripleQuote(index, textReader(), m_textView->textLength());
}

void LXViewController::applyStyleToAll(const LXTextStylePtr& style) {
    const QTextCharFormat format =
        LXLayoutFormatForStyle(style, LXQColorOf(defaultAttributes()->backgroundColor));
    whileSettingText([&] { m_renderer.renderEverywhere(format); });
    m_lastRefreshedRange = {0, std::uint64_t(m_textView->document()->characterCount())};
}

// --- Text changes ---

void LXViewController::notePendingTextChange(std::uint64_t position, std::uint64_t removed,
                                             std::uint64_t added) {
    // Several edits told of before the text is laid out are restyled as one change that can be
    // no lone typed space.
    if (m_pendingTextChange)
        m_pendingTextChange = PendingTextChange{std::min(position, m_pendingTextChange->position), 1, 0};
    else
        m_pendingTextChange = PendingTextChange{position, removed, added};
}

void LXViewController::textDidChange(std::uint64_t position, std::uint64_t removed, std::uint64_t added) {
    highlightLineNumber(0, false);
    if (isSpaceThatChangesNoColour(position, removed, added))
        return;
    m_lastEdit = platform::Range{position, added};
    refresh();
    renderGutterLater();
    styleUnstyledVisibleLinesLater();
}

bool LXViewController::isSpaceThatChangesNoColour(std::uint64_t position, std::uint64_t removed,
                                                  std::uint64_t added) const {
    // The text view's flag outlives its key (a later backspace or paste), so the change itself
    // must be that one space too.
    if (!m_textView || !m_textView->wasJustSpace() || removed != 0 || added != 1 ||
        m_textView->characterAtIndex(position) != u' ')
        return false;
    // A space beside a blank only widens a gap, and one at a line's end only lengthens it. One
    // between two other characters may split a word (`ifx` to `if x`), a number or a string's
    // opener, and one at a line's start moves what a line begins with; after a backslash at a
    // line's end it ends the line's join to the next.
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const QChar before = position > 0 ? m_textView->characterAtIndex(position - 1) : QChar(u'\n');
    const QChar after = m_textView->characterAtIndex(position + 1);
    const bool lineEndAfter =
        after.isNull() || after == u'\n' || after == u'\r' || after == QChar::LineSeparator;
    return isBlank(before) || isBlank(after) || (lineEndAfter && before != u'\\');
}

// --- Gutter ---

void LXViewController::renderGutterNow() {
    m_needsRenderGutter = false;
    if (!m_textView || !m_view)
        return;
    QList<QRectF> rects;
    std::uint64_t first = 0;
    const std::uint64_t lines = m_textView->getRectsOfVisibleLines(&rects, &first);
    if (m_gutterView) {
        // Viewport rectangles into the gutter's coordinates.
        const int dy = m_textView->viewport()->mapTo(m_view, QPoint(0, 0)).y() - m_gutterView->y();
        for (QRectF& rect : rects)
            rect = QRectF(0, rect.y() + dy, m_gutterView->width(), rect.height());
        // Unchanged line places (a key typed inside a line) leave the gutter as it is drawn.
        if (rects != m_gutterView->lineNumberRects() || first != m_gutterView->startLineNumber()) {
            m_gutterView->setLineNumberRects(rects);
            m_gutterView->setStartLineNumber(first);
            m_gutterView->update();
        }
    }
    // While the text loads the gutter is sized for all of its lines at once.
    m_view->setNumberOfLines(std::max(lines, m_loader.lineCount()));
    m_view->layoutSubviews();
}

void LXViewController::renderGutterLater() {
    m_needsRenderGutter = true;
    QPointer<LXViewController> self(this);
    LXPerformOnMainQueueAfterDelay(
        [self] {
            if (self && self->m_needsRenderGutter)
                self->renderGutterNow();
        },
        0);
}

void LXViewController::textViewDidChangeLines(const LXLineChange& change) {
    // Setting the text and restyling it are no edits of its lines.
    if (!m_settingText && m_gutterView)
        m_gutterView->followLineChange(change);
}
