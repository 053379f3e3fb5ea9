// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "debug/views/KVConsoleViewControllerDelegate.h"
#include "debug/views/KVShellViewController.h"
#include "toolkit/split/IDEUberView.h"

#include <QColor>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariantMap>

#include <optional>

// The debug console: the transcript of a run and its pdb conversation in a shell whose prompt
// the window gives ("(Pdb)"), a bar with the continue, next, step and up buttons and the
// variables toggle, and, left of the transcript, the local variables of the paused frame, one
// row per variable showing "name = value". Main thread only.
class KVConsoleViewController : public KVShellViewController {
    Q_OBJECT

public:
    explicit KVConsoleViewController(QObject* parent = nullptr);
    ~KVConsoleViewController() override;

    KVConsoleViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KVConsoleViewControllerDelegate* delegate) { m_delegate = delegate; }
    bool isRunning() const { return m_isRunning; }
    void setIsRunning(bool running);

    void viewDidLoad() override;
    // Empties the transcript; during a run a fresh prompt line follows unless the settings
    // suppress it.
    void clear() override;
    // Prints the selected variable's row followed by a fresh prompt line.
    void menuPrintValue();
    void debugLocalVariablesVisibleDidChange();
    void selectedThemeDidChange() override;
    void updateThemeInVarsOutlineView();
    // A lone prompt arriving while the caret already waits at one is dropped.
    void append(const QString& string) override;
    QStringList prompts() const override;
    void handleUserCommand(const QString& command) override;
    bool takesInputWithoutPrompt() const override;
    // The program reads, or the debugger waits at its prompt.
    bool takesEndOfInput() const override;
    void endChildInput() override;
    void interruptChild() override { Q_EMIT interruptRequested(); }

    // Rows of {"name", "value"}, in display order.
    void displayDebugInfo(const QList<QVariantMap>& rows);
    void clearDebugInfo();
    const std::optional<QList<QVariantMap>>& debugInfo() const { return m_debugInfo; }
    // The styled text of row `index`: the name in bold, no background from the theme.
    std::optional<KVStyledString> rowTextAtIndex(qsizetype index);
    // Reorders the rows themselves by "name" or "value", so printing takes the row shown.
    void sortDebugInfoByKey(const QString& key, bool ascending);

    // The variables' context menu; one of its items prints the selected row.
    QMenu* contextMenu() const { return m_contextMenu; }
    // A right click on the outline at `position` (viewport coordinates): off the rows the
    // selection is cleared, on a row that is not selected that row alone is selected.
    void selectForContextMenuAt(const QPoint& position);

    IDEUberView* uberView() const { return m_uberView; }
    QTreeWidget* varsOutlineView() const { return m_varsOutlineView; }
    QWidget* varsContainerView() const { return m_varsContainerView; }
    QToolButton* continueButton() const { return m_continueButton; }
    QToolButton* nextButton() const { return m_nextButton; }
    QToolButton* stepButton() const { return m_stepButton; }
    QToolButton* upButton() const { return m_upButton; }
    QToolButton* variablesButton() const;
    const QColor& selectionColor() const { return m_selectionColor; }

Q_SIGNALS:
    // The control bar's buttons; the window runs the debugger command.
    void continueRequested();
    void nextRequested();
    void stepRequested();
    void upRequested();
    void toggleLocalVariablesRequested();
    // Ctrl+C in the transcript with nothing selected.
    void interruptRequested();

private:
    void reloadOutline();

    KVConsoleViewControllerDelegate* m_delegate = nullptr;
    bool m_isRunning = false;
    std::optional<Qt::SortOrder> m_sortColumnOrder;
    std::optional<QList<QVariantMap>> m_debugInfo;
    QPointer<IDEUberView> m_uberView;
    QPointer<QTreeWidget> m_varsOutlineView;
    QPointer<QWidget> m_varsContainerView;
    QPointer<QToolButton> m_continueButton;
    QPointer<QToolButton> m_nextButton;
    QPointer<QToolButton> m_stepButton;
    QPointer<QToolButton> m_upButton;
    QPointer<QToolButton> m_varsButton;
    QColor m_selectionColor;
    QPointer<QMenu> m_contextMenu;
    platform::ObserverToken m_varsObserver;
};
