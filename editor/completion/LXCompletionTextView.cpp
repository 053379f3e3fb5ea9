// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/completion/LXCompletionTextView.h"

#include "editor/support/LXEditorFunctions.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/FontCatalog.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr auto kNotFound = std::uint64_t(platform::NotFound);
// The list grows with its rows up to this height, then scrolls.
constexpr int kMaxListHeight = 190;
} // namespace

LXCompletionTextView::LXCompletionTextView(QWidget* parent) : LXTextView(parent) {
    m_autocompletionTimer.setSingleShot(true);
    m_canAcceptCompletionTimer.setSingleShot(true);
    connect(&m_autocompletionTimer, &QTimer::timeout, this, [this] { autocompletionTimerFired(); });
    connect(&m_canAcceptCompletionTimer, &QTimer::timeout, this, [this] { m_canAcceptCompletion = true; });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { textChanged(position, removed, added); });
}

LXCompletionTextView::~LXCompletionTextView() {
    m_autocompletionTimer.stop();
    m_canAcceptCompletionTimer.stop();
    delete m_listWindow.data();
}

bool LXCompletionTextView::autocompletionEnabled() {
    return platform::SettingsStore::instance().boolValue(QStringLiteral("LXAutocompletionEnabled"));
}

bool LXCompletionTextView::isListShown() const {
    return autocompletionEnabled() && listDataSource() && m_listWindow && m_listWindow->isVisible();
}

// --- Text changes and timers ---

void LXCompletionTextView::textChanged(int, int removed, int added) {
    if (m_editingInline || (removed == 0 && added == 0))
        return;
    m_inlineUndoStep = -1; // the last undo step is no longer the inline suggestion's
    if (m_textChangesAreOutput)
        return;
    clearExtraCapsuleRendering();
    if (peekTrigger() && peekTrigger()->isLast())
        clearTriggerRendering();
    setIsSelectionFromTrigger(false);
    if (suppressNextListAppear()) {
        // A cut or paste never opens the list, and closes a shown one: its rows and its word's
        // range are of the text before.
        setSuppressNextListAppear(false);
        removeListWindow();
        return;
    }
    if (changeIsUndoOrRedo()) {
        removeListWindow();
        return;
    }
    if (!autocompletionEnabled())
        return;
    if (isListShown()) {
        autocomplete();
    } else if (m_typingDepth > 0) {
        m_awaitingCandidates = false; // asked again after the new pause
        startAutocompletionTimer();
    }
}

void LXCompletionTextView::startAutocompletionTimer() {
    const double delay = std::max(
        0.0, platform::SettingsStore::instance().doubleValue(QStringLiteral("LXAutocompletionDelay")));
    m_autocompletionTimer.start(int(delay * 1000));
}

void LXCompletionTextView::autocompletionTimerFired() {
    if (!isVisible())
        return; // typed, then another tab was chosen before the pause ended
    autocomplete();
    m_acceptanceWaitsForList = m_awaitingCandidates;
    startCanAcceptCompletionTimer();
}

void LXCompletionTextView::startCanAcceptCompletionTimer() {
    m_canAcceptCompletion = false;
    const double delay = std::max(
        0.0, platform::SettingsStore::instance().doubleValue(QStringLiteral("LXCanAcceptCompletionDelay")));
    m_canAcceptCompletionTimer.start(int(delay * 1000));
}

void LXCompletionTextView::completionCandidatesArrived() {
    if (!m_awaitingCandidates)
        return; // closed, or typed on, since
    m_awaitingCandidates = false;
    const bool restartAcceptance = m_acceptanceWaitsForList && !isListShown();
    m_acceptanceWaitsForList = false;
    autocomplete();
    if (restartAcceptance && m_listWindowNeedsResize)
        startCanAcceptCompletionTimer(); // the list appears only now
}

// --- The request ---

void LXCompletionTextView::autocomplete() {
    if (!listDataSource())
        return;
    const platform::Range selection = selectedRange();
    platform::Range word{kNotFound, 0};
    const QString token = getTokenRangeInRange(&word, selection);
    if (token.isEmpty() || word.location == kNotFound || selection.location < word.location + 2 ||
        word.location + word.length != selection.location + selection.length || selection.length != 0) {
        removeListWindow();
        return;
    }
    const QString prefix =
        textInRange({std::uint64_t(word.location), std::uint64_t(selection.location - word.location)});
    const bool suppressed = suppressCompletion();
    setSuppressCompletion(false);
    m_currentCompletionRange = {word.location, std::uint64_t(prefix.size()) + selection.length};
    m_awaitingCandidates = false;
    const LXCompletionAnswer answer = listDataSource()->textViewAnswerForPrefix(this, prefix);
    if (answer == LXCompletionAnswer::Later && !suppressed) {
        m_awaitingCandidates = true; // the list stays as it is meanwhile
        return;
    }
    if (answer != LXCompletionAnswer::Candidates || suppressed) {
        m_currentCompletionRange = {word.location, std::uint64_t(prefix.size())};
        removeListWindow();
        return;
    }
    // The rows the list has are given the new candidates' texts, and only the difference in
    // number is added or taken away: a key typed with the list shown changes a few rows.
    QListWidget* list = listView();
    const int count = int(std::min<std::uint64_t>(listDataSource()->numberOfItemsInTextView(this), INT_MAX));
    while (list->count() > count)
        delete list->takeItem(list->count() - 1);
    const QSize rowSize(0, listRowHeight());
    for (int i = 0; i < count; ++i) {
        const QString text = stringAtListRow(i);
        if (QListWidgetItem* item = list->item(i)) {
            if (item->text() != text)
                item->setText(text);
            if (item->sizeHint() != rowSize)
                item->setSizeHint(rowSize);
        } else {
            (new QListWidgetItem(text, list))->setSizeHint(rowSize);
        }
    }
    if (count > 0) {
        list->setCurrentRow(0);
        list->scrollToTop();
    }
    setListWindowNeedsResize();
}

QString LXCompletionTextView::stringAtListRow(int row) {
    if (!listDataSource() || row < 0)
        return {};
    const auto trigger = listDataSource()->textViewObjectAtIndex(this, std::uint64_t(row));
    return trigger ? trigger->string() : QString();
}

// --- The list window ---

double LXCompletionTextView::selectedFontSize() const {
    const double overrideSize = viewController() ? viewController()->overrideFontSize() : -1;
    const double size = overrideSize >= 0 ? overrideSize : KVUserDefaults::instance().editorFontSize();
    return size > 0 ? size : 11;
}

QFont LXCompletionTextView::selectedFont() const {
    const QString overrideFamily = viewController() ? viewController()->overrideFontFamily() : QString();
    const QString family =
        overrideFamily.isEmpty()
            ? platform::SettingsStore::instance().value(QStringLiteral("LXSelectedFontFamily")).toString()
            : overrideFamily;
    const double size = selectedFontSize();
    if (size == m_listFontSize && family == m_listFontFamily)
        return m_listFont;
    // Sized as the editor's own text is, a point being a pixel, so the list reads like the text.
    if (const auto font = platform::FontCatalog::font(family, QString(), size)) {
        m_listFont = *font;
    } else {
        m_listFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        m_listFont.setPixelSize(qMax(1, qRound(size)));
    }
    m_listFontFamily = family;
    m_listFontSize = size;
    return m_listFont;
}

QListWidget* LXCompletionTextView::listView() {
    if (!m_listWindow) {
        m_listWindow = new QWidget(window(), Qt::ToolTip | Qt::FramelessWindowHint);
        m_listWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        m_listWindow->setFocusPolicy(Qt::NoFocus);
        // The list closes when its window resizes or stops being the active one.
        window()->installEventFilter(this);
        auto* layout = new QVBoxLayout(m_listWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is as high as its rows (listWindowRect()), even one row: neither the layout
        // nor the list's own least height keeps it taller.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        m_listView = new QListWidget(m_listWindow);
        m_listView->setMinimumSize(1, 1);
        m_listView->setFocusPolicy(Qt::NoFocus);
        m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
        m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_listView->setUniformItemSizes(true); // every row is listRowHeight() high
        layout->addWidget(m_listView);
        connect(m_listView, &QListWidget::itemClicked, this, [this] {
            m_canAcceptCompletion = true; // a click accepts at once
            acceptCompletion();
        });
    }
    const QFont font = selectedFont();
    m_listView->setFont(font);
    return m_listView;
}

QRect LXCompletionTextView::listViewRectForBounds() const {
    const double size = selectedFontSize();
    const int rows = m_listView ? m_listView->count() : 0;
    double width = 0.7 * size * double(std::max<std::uint64_t>(m_maxListStringLength, 1));
    const double height = rows * listRowHeight() + 4;
    if (m_listView) {
        // Never narrower than the longest candidate needs, frame, row margins and, when the
        // list is cut to its highest, the scroller included: a candidate is never cut short.
        const QFontMetricsF metrics(selectedFont());
        double longest = 0;
        for (int i = 0; i < rows; ++i)
            longest = std::max(longest, metrics.horizontalAdvance(m_listView->item(i)->text()));
        double needed = std::ceil(longest) + 2 * m_listView->frameWidth() + 2 * metrics.averageCharWidth();
        if (height > kMaxListHeight)
            needed += m_listView->verticalScrollBar()->sizeHint().width();
        width = std::max(width, needed);
    }
    return QRect(0, 0, int(std::ceil(width)), int(height));
}

int LXCompletionTextView::listRowHeight() const {
    return int(std::lround(2 * selectedFontSize()));
}

QRect LXCompletionTextView::listWindowRect() const {
    if ((textLength() == 0) || m_currentCompletionRange.location == kNotFound)
        return {};
    QRect rect = listViewRectForBounds();
    rect.setHeight(std::min(rect.height(), kMaxListHeight));
    QTextCursor cursor(document());
    cursor.setPosition(int(std::min<std::uint64_t>(m_currentCompletionRange.location, textLength())));
    const QRect caret = cursorRect(cursor);
    rect.moveTopLeft(viewport()->mapToGlobal(QPoint(caret.left(), caret.bottom() + 2)));
    return rect;
}

void LXCompletionTextView::setListWindowNeedsResize() {
    m_listWindowNeedsResize = true;
    QPointer<LXCompletionTextView> self(this);
    LXPerformOnMainQueueAfterDelay(
        [self] {
            if (self && self->m_listWindowNeedsResize) {
                self->m_listWindowNeedsResize = false;
                self->resizeListWindow();
            }
        },
        0);
}

void LXCompletionTextView::resizeListWindow() {
    if ((textLength() == 0)) {
        removeListWindow();
        return;
    }
    QListWidget* list = listView();
    m_maxListStringLength = 0;
    for (int i = 0; i < list->count(); ++i)
        m_maxListStringLength = std::max<std::uint64_t>(m_maxListStringLength, list->item(i)->text().size());
    if (list->count() == 0)
        return;
    m_listWindow->setGeometry(listWindowRect());
    addListWindow();
}

void LXCompletionTextView::addListWindow() {
    if (m_listWindow && !m_listWindow->isVisible())
        m_listWindow->show();
}

void LXCompletionTextView::removeListWindow() {
    m_awaitingCandidates = false; // an answer still on its way opens nothing
    if (!m_listWindow || !m_listWindow->isVisible())
        return;
    if (listDelegate())
        listDelegate()->textViewWillDismissPopUp(this);
    m_listWindow->hide();
}

void LXCompletionTextView::escape() {
    if (!autocompletionEnabled())
        return;
    if (isListShown())
        removeListWindow();
    else
        autocomplete();
}

// --- Choosing ---

void LXCompletionTextView::movedToIndex(int row) {
    QListWidget* list = listView();
    if (row < 0 || row >= list->count())
        return;
    m_awaitingCandidates = false; // the user chooses from the list as it stands
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
    addTextFieldSelectionFromListSelection();
    addListWindow();
}

LXTrigger LXCompletionTextView::fittedToTheTextAfter(const LXTrigger& candidate) const {
    // A call's name typed before the brackets it has already: its own brackets and
    // placeholders would stand before those.
    const QString& text = candidate.string();
    const qsizetype open = text.indexOf(u'(');
    const std::uint64_t end = m_currentCompletionRange.location + m_currentCompletionRange.length;
    if (open <= 0 || !text.endsWith(u')') || textInRange({end, 1}) != u"(")
        return candidate;
    LXTrigger name = candidate;
    name.setString(text.left(open));
    name.setRanges({});
    return name;
}

void LXCompletionTextView::addTextFieldSelectionFromListSelection() {
    const int row = listView()->currentRow();
    const auto candidate = listDataSource() && row >= 0
                               ? listDataSource()->textViewObjectAtIndex(this, std::uint64_t(row))
                               : std::nullopt;
    if (!candidate || m_currentCompletionRange.location == kNotFound)
        return;
    const QString text = fittedToTheTextAfter(*candidate).string();
    if (text.isEmpty())
        return;
    const std::uint64_t caret = selectedRange().location;
    // Written inline: the part beyond what was typed becomes the selection. A row written
    // over the one before joins that one's undo step, so the rows passed over leave no steps
    // and one undo gives back what was typed.
    m_editingInline = true;
    QTextCursor cursor(document());
    if (m_inlineUndoStep > 0 && m_inlineUndoStep == document()->availableUndoSteps())
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.setPosition(int(m_currentCompletionRange.location));
    cursor.setPosition(int(m_currentCompletionRange.location + m_currentCompletionRange.length),
                       QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.endEditBlock();
    m_editingInline = false;
    m_inlineUndoStep = document()->availableUndoSteps();
    const std::uint64_t end = m_currentCompletionRange.location + std::uint64_t(text.size());
    setSelectedRange({std::min(caret, end), end - std::min(caret, end)});
    m_currentCompletionRange = {m_currentCompletionRange.location, std::uint64_t(text.size())};
}

bool LXCompletionTextView::acceptCompletion() {
    if (!isListShown() || listView()->currentRow() < 0)
        return false;
    if (!m_canAcceptCompletion) {
        m_canAcceptCompletionTimer.stop();
        removeListWindow();
        return false;
    }
    const auto candidate =
        listDataSource()->textViewObjectAtIndex(this, std::uint64_t(listView()->currentRow()));
    if (!candidate) {
        removeListWindow();
        return false;
    }
    if (m_awaitingCandidates) {
        // The rows are still those of the word before the last keys: one that does not begin
        // with what is typed now was never the user's choice for it.
        const std::uint64_t caret = selectedRange().location;
        const std::uint64_t start = m_currentCompletionRange.location;
        const QString typed = caret >= start ? textInRange({start, caret - start}) : QString();
        if (!candidate->string().startsWith(typed, Qt::CaseInsensitive)) {
            removeListWindow();
            return false;
        }
    }
    LXTrigger trigger = fittedToTheTextAfter(*candidate);
    trigger.setOffset(m_currentCompletionRange.location);
    trigger.reset();
    QList<LXTrigger> stack = triggerStack();
    if (!stack.isEmpty()) {
        // Accepted inside a placeholder: the outer snippet goes on at its next placeholder once
        // this one is done.
        const platform::Range next = recalculateNextTriggerLocation({0, 0});
        if (!next.isNotFound())
            stack.last().setNextRangeLocation(next.location);
    }
    stack.append(trigger);
    const std::uint64_t end = m_currentCompletionRange.location + std::uint64_t(trigger.string().size());
    const QString current = textInRange(
        {std::uint64_t(m_currentCompletionRange.location), std::uint64_t(m_currentCompletionRange.length)});
    if (current == trigger.string() && m_inlineUndoStep > 0 &&
        m_inlineUndoStep == document()->availableUndoSteps()) {
        // The candidate is written inline already: its writing is the acceptance's undo step,
        // so undo goes back to what was typed, with the stack before.
        setTriggerStackInUndoStep(stack, m_inlineUndoStep);
        setSelectedRange({end, 0});
    } else {
        // One undo step: the new stack goes with the replacement, so undo restores both.
        setTriggerStack(stack);
        m_editingInline = true;
        lxReplaceCharactersInRangeWithStringAndSelectRange(m_currentCompletionRange, trigger.string(),
                                                           {end, 0});
        m_editingInline = false;
    }
    m_inlineUndoStep = -1;
    if (viewController())
        viewController()->renderGutterLater();
    clearTriggerRendering();
    fireCurrentTrigger();
    removeListWindow();
    return true;
}

// --- Events ---

void LXCompletionTextView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        escape();
        return;
    }
    if (isListShown() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QListWidget* list = listView();
        if (event->key() == Qt::Key_Up) {
            if (list->currentRow() > 0)
                movedToIndex(list->currentRow() - 1);
            return;
        }
        const platform::Range selection = selectedRange();
        const platform::Range completion = m_currentCompletionRange;
        if (event->key() == Qt::Key_Backspace && selection.length > 0 &&
            selection.location > completion.location &&
            selection.location + selection.length == completion.location + completion.length) {
            // Backspace over an inline suggestion takes the last typed character with it, and
            // the list stays closed: the pause that follows asks nothing.
            removeListWindow();
            setSuppressCompletion(true);
            lxReplaceCharactersInRangeWithStringAndSelectRange({selection.location - 1, selection.length + 1},
                                                               QString(), {selection.location - 1, 0});
            return;
        }
        if (event->key() == Qt::Key_Down) {
            movedToIndex(list->currentRow() < 0 ? 0 : std::min(list->currentRow() + 1, list->count() - 1));
            return;
        }
    }
    ++m_typingDepth;
    LXTextView::keyPressEvent(event);
    --m_typingDepth;
}

void LXCompletionTextView::inputMethodEvent(QInputMethodEvent* event) {
    ++m_typingDepth;
    LXTextView::inputMethodEvent(event);
    --m_typingDepth;
}

void LXCompletionTextView::focusOutEvent(QFocusEvent* event) {
    removeListWindow();
    LXTextView::focusOutEvent(event);
}

void LXCompletionTextView::resizeEvent(QResizeEvent* event) {
    removeListWindow();
    LXTextView::resizeEvent(event);
    if (viewController())
        viewController()->renderGutterNow();
}

bool LXCompletionTextView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && watched != m_listWindow &&
        (event->type() == QEvent::Resize || event->type() == QEvent::WindowDeactivate))
        removeListWindow();
    return LXTextView::eventFilter(watched, event);
}

void LXCompletionTextView::mousePressEvent(QMouseEvent* event) {
    removeListWindow();
    LXTextView::mousePressEvent(event);
}
