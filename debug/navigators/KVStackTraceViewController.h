// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/navigators/KVStackTraceViewControllerDelegate.h"
#include "toolkit/controllers/ZRViewController.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The navigator page that lists the paused program's frames, innermost first: index,
// function and file per row. Frames in the project's files are black and can be activated;
// selecting one tells the delegate, on the next main-queue turn, to show that frame. The
// selected row is always the frame the window shows (its line and its variables): a frame
// outside the project cannot be chosen, so clicking one leaves the selection where it was.
class KVStackTraceViewController : public ZRViewController {
    Q_OBJECT

public:
    explicit KVStackTraceViewController(QObject* parent = nullptr);
    ~KVStackTraceViewController() override;

    KVStackTraceViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KVStackTraceViewControllerDelegate* delegate) { m_delegate = delegate; }

    // Rows from the frame lines of the debugger's "w" answer; an empty list changes nothing.
    void displayDebugInfo(const QStringList& lines);
    // Shows nothing and disables the list.
    void clearDebugInfo();
    void displayContextMenu(QEvent* event) { Q_UNUSED(event); }

    // The rows in display order ("absPath", "displayPath", "lineNum", "funcName", "enabled",
    // "index"); none while nothing is shown.
    const std::optional<QVariantList>& debugInfo() const { return m_debugInfo; }
    QTreeWidget* outlineView();

    // Selecting the row at `index`: a project frame is activated and selected; any other row
    // is refused (false) and the selection stays.
    bool outlineViewShouldSelectItem(int index);
    // Selects the row of the frame the window shows, without activating it; -1 selects none.
    void selectFrameAtIndex(int index);
    // The selected row; -1 for none.
    int selectedFrameIndex() const { return m_selectedFrame; }

    // The path, line and function parts of one frame line.
    struct FrameParts {
        QString path;
        QString lineNumber;
        QString functionName;
    };
    static FrameParts framePartsOfLine(const QString& line);
    // The path with the home folder written as "~".
    static QString abbreviatingWithTildeInPath(const QString& path);

protected:
    std::unique_ptr<QWidget> newView() override;

private:
    void reloadOutline();

    KVStackTraceViewControllerDelegate* m_delegate = nullptr;
    QTreeWidget* m_outlineView = nullptr;
    std::optional<QVariantList> m_debugInfo;
    bool m_reloading = false;
    int m_selectedFrame = -1;
};
