// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "debug/navigators/KVStackTraceViewController.h"

#include "debug/navigators/KVNavigatorContainerView.h"
#include "debug/navigators/KVTabBarStackTraceButtonCell.h"
#include "platform/MainQueue.h"
#include "toolkit/tabbar/KVNavTabBarItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <unicode/regex.h>

#include <memory>
#include <mutex>

namespace {

// Paths are cut at their head, so the file name stays readable in a narrow navigator.
class HeadTruncatingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The option arrives with the view's own elide mode, which newView sets to the right, so the
    // mode is replaced here for the one column that uses this delegate.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

// The position in this array is the column number: reloadOutline looks up kColumns[column] in each
// row. The order has to match the header labels in newView, and the names have to match the keys
// that displayDebugInfo inserts.
const QString kColumns[] = {QStringLiteral("index"), QStringLiteral("funcName"),
                            QStringLiteral("displayPath")};

// The frame-line pattern, made once: group 2 the path, 3 the line, 4 the function part. The
// path is the shortest that a line number in brackets and a function's name follow, so a
// folder or file with brackets in its name stays whole, and so does a return value after the
// function ("<listcomp>()->[(1)]").
const icu::RegexPattern* framePattern() {
    static std::unique_ptr<icu::RegexPattern> pattern;
    static std::once_flag once;
    // The compile runs a single time, even when several threads arrive together. A failed compile
    // is not tried again: the pointer stays null, and replaceAll then hands lines back unchanged.
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        const QString text = QStringLiteral("(?:(.*)\\n?>\\s+)?(.+?)\\((\\d+)\\)([<\\w].*)");
        // QString and ICU both hold UTF-16, so the text is passed without conversion.
        // UREGEX_DOTALL lets "." cross line breaks, so a frame text of several lines can still
        // match as a whole.
        pattern.reset(icu::RegexPattern::compile(
            icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size())),
            UREGEX_DOTALL, parseError, status));
        if (U_FAILURE(status))
            pattern.reset();
    });
    return pattern.get();
}

// Extracts a group by replacing the matched text with a template such as "$2". The last group runs
// to the end of the text, so nothing trails the result. A line that does not match comes back
// whole, as it does after an ICU error.
QString replaceAll(const QString& line, const char* replacement) {
    const icu::RegexPattern* pattern = framePattern();
    if (!pattern)
        return line;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input(reinterpret_cast<const UChar*>(line.utf16()), int32_t(line.size()));
    // The matcher refers to the input string instead of copying it, so `input` must be a named
    // local that outlives it. Each call makes its own matcher, because the shared pattern is
    // immutable but a matcher holds state.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status))
        return line;
    const icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString::fromUTF8(replacement), status);
    if (U_FAILURE(status))
        return line;
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

} // namespace

KVStackTraceViewController::KVStackTraceViewController(QObject* parent)
    : ZRViewController(QStringLiteral("KVStackTraceView"), parent) {
    const QString title = QCoreApplication::translate("KVStackTraceViewController", "Stack Trace");
    setTitle(title);
    setTabBarItem(
        KVNavTabBarItem::makeNavigatorItem(title, std::make_unique<KVTabBarStackTraceButtonCell>()));
}

KVStackTraceViewController::~KVStackTraceViewController() {
    // Queued jobs capture `this`, and one that ran after destruction would use a dead object. They
    // were queued with `this` as their key, so this call finds them.
    platform::cancelMainQueueJobs(this);
    m_delegate = nullptr;
}

// For "> /srv/app/run.py(12)main()" the parts are "/srv/app/run.py", "12" and "main()"; the
// leading "> " is matched but belongs to none of them. If the line does not match, all three parts
// are the entire line.
KVStackTraceViewController::FrameParts KVStackTraceViewController::framePartsOfLine(const QString& line) {
    return {replaceAll(line, "$2"), replaceAll(line, "$3"), replaceAll(line, "$4")};
}

QString KVStackTraceViewController::abbreviatingWithTildeInPath(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The added slash makes the match end at a folder boundary: with the home "/home/me",
    // "/home/me/a.py" becomes "~/a.py", while "/home/merge/a.py" stays as it is.
    if (!home.isEmpty() && home != QStringLiteral("/") && path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

std::unique_ptr<QWidget> KVStackTraceViewController::newView() {
    auto container = std::make_unique<KVNavigatorContainerView>(1);
    auto* outline = new QTreeWidget;
    outline->setColumnCount(3);
    outline->setHeaderLabels({QCoreApplication::translate("KVStackTraceViewController", "#"),
                              QCoreApplication::translate("KVStackTraceViewController", "Function"),
                              QCoreApplication::translate("KVStackTraceViewController", "File")});
    outline->setRootIsDecorated(false);
    outline->setUniformRowHeights(true);
    outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outline->setSelectionMode(QAbstractItemView::SingleSelection);
    outline->setTextElideMode(Qt::ElideRight);
    // A view does not take ownership of its delegate, so the outline is made the parent and
    // deletes it.
    outline->setItemDelegateForColumn(2, new HeadTruncatingDelegate(outline));
    QFont font = outline->font();
    font.setPixelSize(11);
    outline->setFont(font);
    outline->header()->setStretchLastSection(true);
    outline->setColumnWidth(0, 28);
    outline->setColumnWidth(1, 120);
    // The list starts disabled and is enabled once displayDebugInfo has rows for it.
    outline->setEnabled(false);
    m_outlineView = outline;
    // This signal also fires when code changes the current item, not just on a click. m_reloading
    // marks those changes, so that filling or restoring the list never activates a frame.
    connect(outline, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!current || m_reloading)
            return;
        // A refused row already has the highlight at this point, so the earlier row is selected
        // again. m_selectedFrame is read when the job runs, not now, and so follows a change made
        // in between.
        if (!outlineViewShouldSelectItem(m_outlineView->indexOfTopLevelItem(current))) {
            // Deferred: the view finishes its own selection change first.
            platform::runOnMainQueueAfterCancellable(0, this,
                                                     [this] { selectFrameAtIndex(m_selectedFrame); });
        }
    });
    container->setScrollView(outline);
    container->setStatusBar(new QWidget);
    return container;
}

QTreeWidget* KVStackTraceViewController::outlineView() {
    // Called for its effect: m_outlineView is set nowhere but in newView, so the view has to exist
    // before the pointer is returned.
    view();
    return m_outlineView;
}

void KVStackTraceViewController::displayDebugInfo(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    const QString sourceDir =
        m_delegate ? m_delegate->sourceDirPathForStackTraceViewController(this) : QString();
    QVariantList rows;
    quint64 index = 0;
    for (const QString& line : lines) {
        const FrameParts parts = framePartsOfLine(line);
        QVariantMap row;
        row.insert(QStringLiteral("absPath"), parts.path);
        row.insert(QStringLiteral("displayPath"), abbreviatingWithTildeInPath(parts.path));
        row.insert(QStringLiteral("lineNum"), parts.lineNumber);
        row.insert(QStringLiteral("funcName"), parts.functionName);
        // Every string starts with an empty one, so without the first test a missing delegate or
        // folder would turn all frames into project frames.
        row.insert(QStringLiteral("enabled"), !sourceDir.isEmpty() && parts.path.startsWith(sourceDir));
        // Numbering starts at 0 and follows the input order, so the stored index equals the row
        // number. It is kept as text for display and parsed back when the frame is activated.
        row.insert(QStringLiteral("index"), QString::number(index++));
        rows.append(row);
    }
    m_debugInfo = rows;
    // The old row number means nothing in the new list, so the selection is dropped before the
    // rows are rebuilt from m_debugInfo.
    m_selectedFrame = -1;
    reloadOutline();
    outlineView()->setEnabled(true);
}

void KVStackTraceViewController::clearDebugInfo() {
    m_debugInfo.reset();
    m_selectedFrame = -1;
    reloadOutline();
    outlineView()->setEnabled(false);
}

void KVStackTraceViewController::reloadOutline() {
    QTreeWidget* outline = outlineView();
    // Clearing and refilling the tree can change its current item, and the handler must not take
    // that for a user's choice.
    m_reloading = true;
    outline->clear();
    for (const QVariant& value : m_debugInfo.value_or(QVariantList())) {
        const QVariantMap row = value.toMap();
        auto* item = new QTreeWidgetItem;
        // The flag sets just the colour here. Grey rows can still be clicked, and
        // outlineViewShouldSelectItem is what refuses them.
        const bool project = row.value(QStringLiteral("enabled")).toBool();
        for (int column = 0; column < 3; ++column) {
            item->setText(column, row.value(kColumns[column]).toString());
            item->setForeground(column, project ? QColor(Qt::black) : QColor(Qt::gray));
        }
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(2, row.value(QStringLiteral("absPath")).toString());
        outline->addTopLevelItem(item);
    }
    m_reloading = false;
}

void KVStackTraceViewController::selectFrameAtIndex(int index) {
    QTreeWidget* outline = outlineView();
    // An index outside the list counts as no selection: with 5 rows, 4 is kept, but 5 and -2 both
    // become -1.
    m_selectedFrame = index >= 0 && index < outline->topLevelItemCount() ? index : -1;
    m_reloading = true;
    if (m_selectedFrame >= 0) {
        outline->setCurrentItem(outline->topLevelItem(m_selectedFrame));
    } else {
        // Qt keeps the current item and the selection separately, so both are cleared.
        outline->setCurrentItem(nullptr);
        outline->clearSelection();
    }
    m_reloading = false;
}

// More than a query: on success it records the row and queues the delegate call. Each refusal
// returns before m_selectedFrame changes, which lets the caller restore the former row.
bool KVStackTraceViewController::outlineViewShouldSelectItem(int index) {
    const QVariantList rows = m_debugInfo.value_or(QVariantList());
    if (index < 0 || index >= rows.size())
        return false;
    const QVariantMap row = rows.at(index).toMap();
    if (!row.value(QStringLiteral("enabled")).toBool())
        return false;
    const QString path = row.value(QStringLiteral("absPath")).toString();
    if (path.isEmpty())
        return false;
    m_selectedFrame = index;
    const KVFileLocation location = KVFileLocation::fileLocationWithURLStringLineNumber(
        path, row.value(QStringLiteral("lineNum")).toString().toULongLong());
    const quint64 frame = row.value(QStringLiteral("index")).toString().toULongLong();
    // The location and frame are captured by value, so the job does not depend on m_debugInfo,
    // which may be replaced before it runs. The delegate is checked at that later moment because
    // it may have been unset.
    platform::runOnMainQueueAfterCancellable(0, this, [this, location, frame] {
        if (m_delegate)
            m_delegate->stackTraceViewControllerDidActivateFileLocationStackFrameIndex(this, location, frame);
    });
    return true;
}
