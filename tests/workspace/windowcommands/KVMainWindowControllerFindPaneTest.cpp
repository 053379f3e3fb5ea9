// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The find pane in a project window as the user meets it: Escape wherever the keyboard is in
// the pane.
#include "CommandsWindowFixture.h"

#include "workspace/find/KVFindViewController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using korvane::testing::CommandsWindowFixture;

namespace {

class FindPane : public CommandsWindowFixture {
protected:
    KVFindViewController* openFindPane()
    {
        m_window->findInProject(nullptr);
        KVFindViewController* find = m_window->findViewController();
        find->view()->resize(900, 300);
        return find;
    }
};

} // namespace

// Escape closes the pane as its close button does, wherever the keyboard is in it.
TEST_F(FindPane, EscapeClosesThePaneFromItsFieldsResultsAndControls)
{
    writeSource(QStringLiteral("lib.py"), "old = 1\n");
    openProject();
    addTab(QStringLiteral("lib.py"));
    QWidget* window = m_window->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), kWait);
    KVFindViewController* find = openFindPane();
    find->searchComboBox()->setEditText(QStringLiteral("old"));
    find->search();
    QTRY_VERIFY_WITH_TIMEOUT(!find->busy(), kWait);
    struct Place {
        const char* name;
        QWidget* widget;
    };
    const Place places[] = {
        {"search field", find->searchComboBox()}, {"replace field", find->replaceComboBox()},
        {"results", find->outlineView()},         {"match case box", find->matchCaseCheckBox()},
        {"search button", find->searchButton()},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        m_window->findInProject(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(find->view()->isVisible(), kWait);
        place.widget->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(place.widget->hasFocus(), kWait);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find->view()->isVisible(), kWait);
        // The editor has the keys again.
        EXPECT_EQ(QApplication::focusWidget(), textView());
    }
}
