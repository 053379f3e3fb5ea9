// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What a project window puts on a real X display: the pixels the screen shows, read back from
// the display, against what the window's widgets paint.
#include "../window/ProjectWindowFixture.h"

#include "editor/completion/LXCompletionTextView.h"
#include "workspace/web/KVWebTab.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QUrl>

using korvane::testing::ProjectWindow;

namespace {

constexpr int kWait = 60000;

// What the display shows in `rect` (screen coordinates), whichever window put it there.
QImage onScreen(const QRect& rect) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What `widget` itself paints in `rect` (screen coordinates).
QImage paintedBy(QWidget& widget, const QRect& rect) {
    return widget.grab(QRect(widget.mapFromGlobal(rect.topLeft()), rect.size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class WindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP()
                << "needs an X display: Xvfb is not installed, DISPLAY is not set, or QT_QPA_PLATFORM "
                   "names another platform";
    }
};

} // namespace

// Reopened with a documentation tab that is not the one selected, the window has that tab's
// page made but never shown. A completion list closed with Escape must leave the screen as the
// editor paints it; Escape with the list closed asks for it again, and it shows. A menu that
// closes over the editor leaves it as it was too.
TEST_F(WindowOnScreen, AClosedListOrMenuLeavesTheEditorsPixelsBesideAnUnshownDocumentationTab) {
    QTemporaryDir docs;
    ASSERT_TRUE(docs.isValid());
    const QString page = docs.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(
        ProjectWindow::writeFile(page, "<html><head><title>A page</title></head><body>Text</body></html>"));
    ProjectWindow project({{QStringLiteral("main.py"), "import os\n" + QByteArray(12, '\n')}},
                          {QStringLiteral("main.py"), QUrl::fromLocalFile(page).toString()}, 0);
    ASSERT_TRUE(project.open());
    QWidget* window = project.controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The documentation tab's page is in, unseen.
    WTTabModel* docsTab = project.controller->tabModelAtIndex(1);
    ASSERT_NE(docsTab, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(docsTab->title(), QStringLiteral("A page"), kWait);
    ASSERT_EQ(project.controller->selectedTabIndex(), 0u);

    auto* view = qobject_cast<LXCompletionTextView*>(project.editorAt(0)->textView());
    ASSERT_NE(view, nullptr);
    view->setFocus();
    view->setSelectedRange({10, 0}); // the start of line 2
    QTest::keyClicks(view, QStringLiteral("os.pa"));
    QTRY_VERIFY_WITH_TIMEOUT(view->isListShown(), kWait);
    // Where the list stands over the editor's empty lines.
    const QRect list = view->listWindow()->geometry().intersected(
        QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size()));
    ASSERT_FALSE(list.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(list) != paintedBy(*view->viewport(), list), kWait);

    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(view->isListShown()) << round;
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(list) == paintedBy(*view->viewport(), list), kWait);
        EXPECT_EQ(view->string(), QStringLiteral("import os\nos.pa") + QString(12, QLatin1Char('\n')));

        if (round == 0) {
            QTest::keyClick(view, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(view->isListShown(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(onScreen(list) != paintedBy(*view->viewport(), list), kWait);
        }
    }

    QMenu menu(window);
    for (const char* name : {"One", "Two", "Three", "Four"})
        menu.addAction(QString::fromLatin1(name));
    menu.popup(list.topLeft());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(list) != paintedBy(*view->viewport(), list), kWait);
    menu.hide();
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(list) == paintedBy(*view->viewport(), list), kWait);
}
