// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/views/KVConsoleViewController.h"

#include "debug/views/KVConsoleControlButton.h"
#include "debug/views/KVShellTextView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "toolkit/split/IDEUberView.h"
#include "toolkit/utils/ZRUtilities.h"
#include "toolkit/views/ZRBar.h"
#include "toolkit/views/ZRColorView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Height of the control bar above the transcript.
constexpr int controlBarHeight = 21;

// The title is set as text too, but the button's own painting for these tags draws no text, so the
// user reads it in the tooltip. The bar owns the button.
QToolButton* makeButton(QWidget* bar, const QString& title, int tag) {
    auto* button = new KVConsoleControlButton(tag, bar);
    button->setText(title);
    button->setToolTip(title);
    return button;
}

// Draws each variables row as its styled text, and a selected row filled with the theme's
// selection colour (fainter while the window is not key).
class KVConsoleRowDelegate : public QStyledItemDelegate {
public:
    // The console is the parent as well as the data source, so the delegate cannot outlive the
    // pointer it keeps. The tree does not take ownership of its delegate.
    explicit KVConsoleRowDelegate(KVConsoleViewController* console)
        : QStyledItemDelegate(console), m_console(console) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        if (option.state & QStyle::State_Selected) {
            // Until a theme has supplied a valid selection colour, the palette's highlight stands
            // in for it.
            QColor fill = m_console->selectionColor().isValid() ? m_console->selectionColor()
                                                                : option.palette.color(QPalette::Highlight);
            if (!(option.state & QStyle::State_Active))
                fill.setAlphaF(fill.alphaF() * 0.7);
            painter->fillRect(option.rect, fill);
        }
        // The model row is used directly as an index into the console's variables, which is why
        // the tree must list them in the same order. With no styled text, only the selection fill
        // is drawn.
        const std::optional<KVStyledString> styled = m_console->rowTextAtIndex(index.row());
        if (styled) {
            QTextLayout layout(styled->text, option.font);
            layout.setFormats(styled->formats);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            // A width far beyond any real row keeps the text on the single line created here; a
            // narrower one could break it, and the rest would not be laid out.
            line.setLineWidth(1e6);
            layout.endLayout();
            const qreal y = option.rect.top() + (option.rect.height() - line.height()) / 2;
            // The pen colours the parts of the text whose format sets no foreground.
            painter->setPen(option.palette.color(QPalette::Text));
            layout.draw(painter, QPointF(option.rect.left() + 4, y));
        }
        painter->restore();
    }

private:
    KVConsoleViewController* m_console;
};

} // namespace

KVConsoleViewController::KVConsoleViewController(QObject* parent)
    : KVShellViewController(QStringLiteral("KVConsoleView"), parent) {
    // The callback captures this, so the observer must not outlive the console; the destructor
    // resets it.
    m_varsObserver = platform::NotificationCenter::instance().addObserver(
        KVDebugLocalVariablesVisibleDidChangeNotification, nullptr, this,
        [this](const platform::Notification&) { debugLocalVariablesVisibleDidChange(); });
}

KVConsoleViewController::~KVConsoleViewController() {
    // The observer goes first so that no notification reaches a console being torn down. With the
    // delegate cleared, the methods that test it do nothing or return their empty result.
    m_varsObserver.reset();
    m_delegate = nullptr;
}

// May be called before the view is loaded: the buttons are still null then, the value is
// remembered, and viewDidLoad() applies it. The variables button is left out, so the pane can be
// toggled while nothing runs.
void KVConsoleViewController::setIsRunning(bool running) {
    m_isRunning = running;
    for (QToolButton* button :
         {m_continueButton.data(), m_nextButton.data(), m_stepButton.data(), m_upButton.data()}) {
        if (button)
            button->setEnabled(running);
    }
}

// Builds the control bar on top and, under it, a split view with the variables on the left and the
// transcript in the middle. The last steps depend on the earlier ones: the list is emptied, the
// pane opened if the setting asks for it, and the theme applied once the widgets exist.
void KVConsoleViewController::viewDidLoad() {
    buildEditor();
    QWidget* container = view();
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new ZRBar(container);
    bar->setMainBgGradient(ZRGradientFromRGBValues(0xEFEFEF, 0xCCCCCC));
    bar->setMainBottomBevelColor(ZRColorFromRGBValue(0x999999));
    bar->setNonMainBgGradient(ZRGradientFromRGBValues(0xEFEFEF, 0xDFDFDF));
    bar->setNonMainBottomBevelColor(ZRColorFromRGBValue(0xAFAFAF));
    bar->setFixedHeight(controlBarHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 0, 4, 0);
    // Tag 100 is KVConsoleControlButton::variablesToggleTag, which selects the box and triangle;
    // tags 1 to 4 select the glyphs.
    m_varsButton = makeButton(bar, tr("Variables"), 100);
    m_continueButton = makeButton(bar, tr("Continue"), 1);
    m_nextButton = makeButton(bar, tr("Next"), 2);
    m_stepButton = makeButton(bar, tr("Step"), 3);
    m_upButton = makeButton(bar, tr("Up"), 4);
    for (QToolButton* button : {m_varsButton.data(), m_continueButton.data(), m_nextButton.data(),
                                m_stepButton.data(), m_upButton.data()})
        barLayout->addWidget(button);
    barLayout->addStretch(1);
    connect(m_continueButton, &QToolButton::clicked, this, &KVConsoleViewController::continueRequested);
    connect(m_nextButton, &QToolButton::clicked, this, &KVConsoleViewController::nextRequested);
    connect(m_stepButton, &QToolButton::clicked, this, &KVConsoleViewController::stepRequested);
    connect(m_upButton, &QToolButton::clicked, this, &KVConsoleViewController::upRequested);
    connect(m_varsButton, &QToolButton::clicked, this,
            &KVConsoleViewController::toggleLocalVariablesRequested);
    // Gives the new buttons the state that was set before they existed.
    setIsRunning(m_isRunning);
    layout->addWidget(bar);

    // The divider look of the user's setting, as the window's containers have it.
    m_uberView = new IDEUberView(
        QRect(0, controlBarHeight, container->width(), qMax(0, container->height() - controlBarHeight)),
        container);
    m_uberView->setAutosaveName(QStringLiteral("consoleUberView"));
    // The stretch gives the split view all the height that the fixed-height bar leaves.
    layout->addWidget(m_uberView, 1);

    m_varsContainerView = new QWidget;
    auto* varsLayout = new QVBoxLayout(m_varsContainerView);
    varsLayout->setContentsMargins(0, 0, 0, 0);
    m_varsOutlineView = new QTreeWidget(m_varsContainerView);
    m_varsOutlineView->setRootIsDecorated(false);
    m_varsOutlineView->setColumnCount(1);
    m_varsOutlineView->setHeaderLabels({tr("Name")});
    // A click on the header sorts the variables by name, and again the other way.
    m_varsOutlineView->header()->setSectionsClickable(true);
    m_varsOutlineView->header()->setSortIndicatorShown(true);
    // Section -1 means no sorted column, so no arrow shows before the first click.
    m_varsOutlineView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(m_varsOutlineView->header(), &QHeaderView::sectionClicked, this, [this](int) {
        // The order is unset before the first click, and an unset optional differs from any value,
        // so the first click sorts ascending, the second descending, the third ascending again.
        const bool ascending = m_sortColumnOrder != Qt::AscendingOrder;
        m_sortColumnOrder = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        m_varsOutlineView->header()->setSortIndicator(0, *m_sortColumnOrder);
        sortDebugInfoByKey(QStringLiteral("name"), ascending);
    });
    varsLayout->addWidget(m_varsOutlineView);
    m_varsOutlineView->setItemDelegate(new KVConsoleRowDelegate(this));
    m_contextMenu = new QMenu(m_varsOutlineView);
    QAction* print = m_contextMenu->addAction(tr("Print Value"));
    connect(print, &QAction::triggered, this, &KVConsoleViewController::menuPrintValue);
    // With this policy the tree emits customContextMenuRequested instead of handling the menu
    // itself.
    m_varsOutlineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_varsOutlineView, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                // The row is selected before the menu opens because menuPrintValue() works on the
                // current, selected row.
                selectForContextMenuAt(position);
                m_varsOutlineView->setFocus();
                m_contextMenu->popup(m_varsOutlineView->viewport()->mapToGlobal(position));
            });

    m_uberView->setMidView(sourceView());
    m_uberView->setLeftTopView(m_varsContainerView);
    // The preferred width yields to the share set below: 40% of an 800-wide view is 320, less than
    // 360, while from 900 upwards the full 360 fits.
    m_uberView->setPreferredLeftSplitWidth(360);
    // In a small window the variables give way: the transcript keeps at least 60% of the width.
    m_uberView->setMaxLeftShareOfWidth(0.4);

    // Starts in the state without variables: no rows and a disabled list.
    clearDebugInfo();
    if (KVUserDefaults::instance().debugLocalVariablesVisible())
        m_uberView->openLeftTopView();
    updateThemeInVarsOutlineView();
}

void KVConsoleViewController::clear() {
    if (!shellTextView())
        return;
    editAsOutput([this] { shellTextView()->document()->setPlainText(QString()); });
    // A fresh prompt follows only while the delegate reports a running console and the setting
    // does not suppress it; otherwise the transcript stays empty.
    if (m_delegate && m_delegate->isConsoleRunning(this) &&
        !KVUserDefaults::instance().suppressConsolePrompt())
        append(m_delegate->promptForConsole(this) + u' ');
}

// Prints the selected variable into the transcript as "name = value". It does nothing before the
// list is built, without variables or without a selected row.
void KVConsoleViewController::menuPrintValue() {
    if (!m_varsOutlineView || !m_debugInfo)
        return;
    const QTreeWidgetItem* item = m_varsOutlineView->currentItem();
    // An item can stay current after the selection is cleared, as after a right click on the empty
    // area, so being current is not enough.
    if (!item || !item->isSelected())
        return;
    // Tree rows and m_debugInfo share one order, so the item's position finds its entry. The cast
    // is needed because Qt's lookup takes a non-const pointer.
    const qsizetype row = m_varsOutlineView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    if (row < 0 || row >= m_debugInfo->size())
        return;
    const QVariantMap& entry = m_debugInfo->at(row);
    // The value is output, not a command: on a line of its own, never after the prompt. An
    // empty prompt line gives way to it; what was typed at the prompt is typed again at the
    // new one.
    const QString prompt = prompts().value(0);
    const QString mark = prompt + u' ';
    const QString tail = transcriptTail(mark.size() + 1);
    const QString lastLine = tail.mid(tail.lastIndexOf(u'\n') + 1);
    QString typed;
    // Equality means that nothing has been typed after the prompt and its space.
    if (!prompt.isEmpty() && lastLine == mark && textView()) {
        QTextCursor cursor = textView()->textCursor();
        cursor.movePosition(QTextCursor::End);
        textView()->setTextCursor(cursor);
        removePrompt();
    } else if (!prompt.isEmpty() && lastLine.startsWith(mark)) {
        typed = lastLine.mid(mark.size());
    }
    const QString before = transcriptTail(1);
    // A line break goes in front only when the transcript is neither empty nor at the start of a
    // line. Both values are passed to a single arg() call, which substitutes in one pass, so a
    // "%2" inside a variable's name is printed as it stands.
    append((before.isEmpty() || before.endsWith(u'\n') ? QString() : QStringLiteral("\n")) +
           QStringLiteral("%1 = %2\n")
               .arg(entry.value(QStringLiteral("name")).toString(),
                    entry.value(QStringLiteral("value")).toString()));
    append(prompt.isEmpty() ? typed : mark + typed);
}

// Makes the selection match the click before the menu appears. A click on the empty area clears
// it, so Print Value then does nothing; a click on a selected row leaves it alone.
void KVConsoleViewController::selectForContextMenuAt(const QPoint& position) {
    if (!m_varsOutlineView)
        return;
    QTreeWidgetItem* item = m_varsOutlineView->itemAt(position);
    if (!item) {
        m_varsOutlineView->clearSelection();
        return;
    }
    if (!item->isSelected()) {
        m_varsOutlineView->clearSelection();
        m_varsOutlineView->setCurrentItem(item);
        item->setSelected(true);
    }
}

// Before the view is loaded there is nothing to open or close, and viewDidLoad() reads the setting
// itself.
void KVConsoleViewController::debugLocalVariablesVisibleDidChange() {
    if (!m_uberView)
        return;
    if (KVUserDefaults::instance().debugLocalVariablesVisible())
        m_uberView->openLeftTopView();
    else
        m_uberView->closeLeftTopView();
    // The triangle's direction is read from the setting during painting, so the button must be
    // repainted to turn it.
    if (m_varsButton)
        m_varsButton->update();
}

// Null until viewDidLoad() has built the bar.
QToolButton* KVConsoleViewController::variablesButton() const {
    return m_varsButton;
}

void KVConsoleViewController::selectedThemeDidChange() {
    KVShellViewController::selectedThemeDidChange();
    updateThemeInVarsOutlineView();
}

// Applies the selected theme, or the fallback styles when there is none, to the variables list.
// Each colour is used only if its style provides it, so a partial theme leaves the other palette
// entries as they were.
void KVConsoleViewController::updateThemeInVarsOutlineView() {
    if (!m_varsOutlineView)
        return;
    // Rows are one and a half times the font size: 12 gives 18 pixels, and 11 gives 16.5, rounded
    // to 17. A size of zero or less counts as 12.
    const double fontSize = KVUserDefaults::instance().editorFontSize();
    const KVThemePtr theme = KVThemeManager::instance().selectedTheme();
    const LXThemeStyles styles = theme ? theme->attributes() : KVThemeManager::fallbackStyles();
    const LXTextStylePtr base = styles.value(QStringLiteral(".default"));
    const LXTextStylePtr selection = styles.value(QStringLiteral(".selection"));
    // A widget with a style sheet paints its background from the sheet, not its palette, so
    // the theme's colours go in the sheet too.
    QString sheet =
        QStringLiteral("QTreeView::item { height: %1px; }").arg(qRound(1.5 * (fontSize > 0 ? fontSize : 12)));
    // HexArgb keeps the colour's alpha, which the plain name() form would drop.
    if (base && base->backgroundColor)
        sheet += QStringLiteral(" QTreeView { background-color: %1; }")
                     .arg(LXQColorOf(*base->backgroundColor).name(QColor::HexArgb));
    // The column header in the theme's colours, readable whether or not the list has rows (an
    // empty list is disabled, and a disabled header would take the faint disabled text).
    if (base && base->backgroundColor && base->foregroundColor) {
        const QColor background = LXQColorOf(*base->backgroundColor);
        const QColor text = LXQColorOf(*base->foregroundColor);
        // Both header tones are mixed from the same two theme colours, 0.1 for the fill and 0.3
        // for the border lines, so they follow light and dark themes alike.
        const auto shade = [&](double amount) { return LXMixedColor(background, text, amount); };
        sheet +=
            QStringLiteral(" QHeaderView::section { background-color: %1; color: %2; border: none;"
                           " border-bottom: 1px solid %3; border-right: 1px solid %3; padding: 1px 4px; }")
                .arg(shade(0.1).name(), text.name(), shade(0.3).name());
    }
    m_varsOutlineView->setStyleSheet(sheet);
    QPalette palette = m_varsOutlineView->palette();
    if (base && base->backgroundColor) {
        palette.setColor(QPalette::Base, LXQColorOf(*base->backgroundColor));
        // The cast gives null when the container is of another type, and its colour is then left
        // alone.
        if (auto* colorView = qobject_cast<ZRColorView*>(view()))
            colorView->setColor(LXQColorOf(*base->backgroundColor));
    }
    if (base && base->foregroundColor)
        palette.setColor(QPalette::Text, LXQColorOf(*base->foregroundColor));
    if (selection && selection->backgroundColor) {
        // Kept as a member because the row delegate fills selected rows itself.
        m_selectionColor = LXQColorOf(*selection->backgroundColor);
        palette.setColor(QPalette::Highlight, m_selectionColor);
    }
    m_varsOutlineView->setPalette(palette);
    // Repaints the visible rows, whose styled text is fetched anew on each paint.
    m_varsOutlineView->viewport()->update();
}

// Drops a prompt that would repeat the one the transcript already ends at. With the prompt
// "(gdb)", the string "(gdb) " is trimmed to the same text and skipped; "(gdb) run" differs and is
// passed on to the base class.
void KVConsoleViewController::append(const QString& string) {
    const QStringList all = prompts();
    const QString trimmed = string.trimmed();
    QString prompt;
    if (!all.isEmpty() && trimmed == all.first() && isAtPrompt(&prompt) && prompt == all.first())
        return;
    KVShellViewController::append(string);
}

// The list holds the delegate's single prompt, or nothing without a delegate, so callers must
// allow for an empty list. The cast is there because this method is const and the delegate is
// handed a mutable console.
QStringList KVConsoleViewController::prompts() const {
    if (!m_delegate)
        return {};
    return {m_delegate->promptForConsole(const_cast<KVConsoleViewController*>(this))};
}

bool KVConsoleViewController::takesInputWithoutPrompt() const {
    return m_delegate && m_delegate->consoleTakesProgramInput(const_cast<KVConsoleViewController*>(this));
}

// Wider than takesInputWithoutPrompt(): end of input is also accepted while the console is
// running, even if the program is not taking input.
bool KVConsoleViewController::takesEndOfInput() const {
    auto* self = const_cast<KVConsoleViewController*>(this);
    return m_delegate && (m_delegate->consoleTakesProgramInput(self) || m_delegate->isConsoleRunning(self));
}

void KVConsoleViewController::endChildInput() {
    if (m_delegate)
        m_delegate->consoleUserEndedInput(this);
}

// The base class handles the command first, and only then does the delegate hear of it.
void KVConsoleViewController::handleUserCommand(const QString& command) {
    KVShellViewController::handleUserCommand(command);
    if (m_delegate)
        m_delegate->consoleUserIssuedCommand(this, command);
}

// Replaces all the variables. New rows come in the caller's order, so the order chosen on the
// header is applied again. An empty list still leaves the view enabled, unlike clearDebugInfo().
void KVConsoleViewController::displayDebugInfo(const QList<QVariantMap>& rows) {
    m_debugInfo = rows;
    if (m_sortColumnOrder)
        sortDebugInfoByKey(QStringLiteral("name"), *m_sortColumnOrder == Qt::AscendingOrder);
    // Needed when no sort order has been chosen, since only sorting would otherwise rebuild the
    // rows.
    reloadOutline();
    if (m_varsOutlineView)
        m_varsOutlineView->setEnabled(true);
}

// Resetting the optional marks that there are no variables at all, which makes printing, sorting
// and row text return early.
void KVConsoleViewController::clearDebugInfo() {
    m_debugInfo.reset();
    reloadOutline();
    if (m_varsOutlineView)
        m_varsOutlineView->setEnabled(false);
}

// Called by the row delegate for each row it paints. The delegate of the console styles the "name
// = value" text, and the name is then made bold; an index out of range, a missing delegate or a
// refused highlight gives nullopt.
std::optional<KVStyledString> KVConsoleViewController::rowTextAtIndex(qsizetype index) {
    if (!m_debugInfo || index < 0 || index >= m_debugInfo->size())
        return std::nullopt;
    const QVariantMap& entry = m_debugInfo->at(index);
    const QString name = entry.value(QStringLiteral("name")).toString();
    const QString text = QStringLiteral("%1 = %2").arg(name, entry.value(QStringLiteral("value")).toString());
    if (!m_delegate)
        return std::nullopt;
    std::optional<KVStyledString> styled = m_delegate->consoleHighlightedStringForString(this, text);
    if (!styled)
        return std::nullopt;
    // The outline's own background shows behind every row.
    for (QTextLayout::FormatRange& range : styled->formats)
        range.format.clearBackground();
    // The bold format starts as a copy of the first non-empty range at position 0, so the name
    // keeps its highlight colour. Without such a range it is a default format with only the weight
    // changed.
    QTextCharFormat bold;
    for (const QTextLayout::FormatRange& range : std::as_const(styled->formats)) {
        if (range.start == 0 && range.length > 0) {
            bold = range.format;
            break;
        }
    }
    QFont font = bold.font();
    font.setBold(true);
    bold.setFont(font);
    bold.setFontWeight(QFont::Bold);
    // The added range covers just the name: for "count = 3" it starts at 0 and is 5 long. An empty
    // name adds none.
    if (!name.isEmpty())
        styled->formats.append({0, int(name.size()), bold});
    return styled;
}

// Sorts the variables themselves, not the tree items, so that rows and entries stay matched. Rows
// with equal keys keep their order in either direction, and an entry without the key compares as
// an empty string.
void KVConsoleViewController::sortDebugInfoByKey(const QString& key, bool ascending) {
    if (!m_debugInfo)
        return;
    std::stable_sort(m_debugInfo->begin(), m_debugInfo->end(),
                     [&](const QVariantMap& a, const QVariantMap& b) {
                         // Values compare as case-sensitive text, so "i10" comes before "i2" and
                         // "B" before "a".
                         const int order = QString::compare(a.value(key).toString(), b.value(key).toString());
                         // Both directions must use a strict comparison: std::stable_sort requires
                         // that equal elements are not ordered before each other.
                         return ascending ? order < 0 : order > 0;
                     });
    reloadOutline();
    if (m_varsOutlineView)
        m_varsOutlineView->clearSelection();
}

// Rebuilds the rows from scratch so that row i shows entry i, which painting and printing both
// rely on. Without variables the tree is left empty.
void KVConsoleViewController::reloadOutline() {
    if (!m_varsOutlineView)
        return;
    m_varsOutlineView->clear();
    if (!m_debugInfo)
        return;
    for (qsizetype i = 0; i < m_debugInfo->size(); ++i) {
        const QVariantMap& entry = m_debugInfo->at(i);
        // Constructing the item with the tree as parent appends it and gives the tree ownership.
        auto* item = new QTreeWidgetItem(m_varsOutlineView);
        // The row delegate paints its own styled text, but this plain text still serves Qt's size
        // hints and keyboard search.
        item->setText(0, QStringLiteral("%1 = %2").arg(entry.value(QStringLiteral("name")).toString(),
                                                       entry.value(QStringLiteral("value")).toString()));
    }
}
