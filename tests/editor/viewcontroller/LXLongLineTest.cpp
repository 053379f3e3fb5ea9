// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A file with one very long line (a minified bundle, a generated data line) in a shown editor:
// clicks, typing, copying, End and the horizontal scroll bar in that line, as the user sees them.
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/textview/LXLongLineDocumentLayout.h"
#include "editor/textview/LXTextView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "editor/viewcontroller/LXViewController.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DefaultTheme : public LXSyntaxHighlighterAttributesProvider {
public:
    LXThemeStyles syntaxHighlighterAttributesForGrammarNamed(LXSyntaxHighlighter&, const QString&) override {
        return styles;
    }
    LXThemeStyles styles =
        KVThemeManager::loadThemeAtPath(KVThemeManager::defaultThemeDirPath() + QStringLiteral("/Default.css"))
            ->attributes();
};

// A short line, a line of about 300,000 characters, and a short line, with CR LF line ends.
const QString kHead = QStringLiteral("a = 1\r\n");
const QString kLong = QStringLiteral("x = 1; ").repeated(43000);
const QString kTail = QStringLiteral("\r\nb = 2\r\n");

class LongLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SettingsStore::instance().setValue(QStringLiteral("LXTabWidth"), 4);
        platform::SettingsStore::instance().setValue(QStringLiteral("LXConvertTabsToSpaces"), true);
        ASSERT_GT(kLong.size(), LXLongLineDocumentLayout::kLongLineLength);
        ASSERT_TRUE(folder.isValid());
        // The file as it is on disk, read back as the editor is given it.
        path = folder.filePath(QStringLiteral("bundle.py"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((kHead + kLong + kTail).toUtf8());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
        controller = std::make_unique<LXViewController>();
        controller->setGrammarNameAttributeProvider(QStringLiteral("py"), &theme);
        controller->view()->resize(600, 300);
        controller->setSourceString(QString::fromUtf8(original), 4);
        controller->view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->view()));
        text().setFocus();
    }

    LXTextView& text() { return *controller->textView(); }
    QScrollBar& across() { return *text().horizontalScrollBar(); }
    // Where the long line starts in the text (the head's CR LF is one line end there).
    static std::uint64_t longStart() { return std::uint64_t(kHead.size() - 1); }
    // The caret's rectangle in the viewport.
    QRect caretRect() { return text().cursorRect(); }
    bool caretInView() { return text().viewport()->rect().contains(caretRect().center()); }

    // The editor's text saved to the file, and the file's bytes.
    QByteArray saved() {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(controller->sourceString().toUtf8());
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    DefaultTheme theme;
    QTemporaryDir folder;
    QString path;
    QByteArray original;
    std::unique_ptr<LXViewController> controller;
};

} // namespace

TEST_F(LongLineTest, AClickFarIntoTheLineLandsTheCaretUnderThePointer) {
    // Scrolled two thirds of the way along the line, a click in the middle of the view.
    across().setValue(across().maximum() * 2 / 3);
    QTextCursor lineStart(text().document());
    lineStart.setPosition(int(longStart()));
    const QPoint click(text().viewport()->width() / 2, text().cursorRect(lineStart).center().y());
    QTest::mouseClick(text().viewport(), Qt::LeftButton, Qt::NoModifier, click);
    const std::uint64_t caret = text().selectedRange().location;
    EXPECT_EQ(text().document()->findBlock(int(caret)).blockNumber(), 1);
    EXPECT_GT(caret, longStart() + std::uint64_t(kLong.size()) / 2);
    // The caret stands at the clicked point, within half a character.
    const qreal half = text().fontMetrics().horizontalAdvance(u'x') / 2.0 + 1;
    EXPECT_LE(std::abs(caretRect().center().x() - click.x()), half);
    EXPECT_EQ(text().selectedRange().length, 0u);
}

TEST_F(LongLineTest, TypingInTheLineShowsAtTheCaretAndSavesOnlyWhatWasTyped) {
    const std::uint64_t at = longStart() + 150001;
    text().setSelectedRange({at, 0});
    EXPECT_TRUE(caretInView()) << "the caret is scrolled into view";
    QTest::keyClicks(&text(), QStringLiteral("zz"));
    EXPECT_EQ(text().selectedRange().location, at + 2);
    EXPECT_EQ(text().textInRange({at, 2}), QStringLiteral("zz"));
    EXPECT_TRUE(caretInView());
    // The typed text stands just left of the caret, on the caret's line.
    QTextCursor before(text().document());
    before.setPosition(int(at));
    EXPECT_NEAR(text().cursorRect(before).x() + 2 * text().fontMetrics().horizontalAdvance(u'z'),
                caretRect().x(), 2);
    EXPECT_EQ(text().cursorRect(before).y(), caretRect().y());

    QByteArray expected = original;
    expected.insert(qsizetype(at) + 1, "zz"); // one byte more before it: the head's CR
    EXPECT_EQ(saved(), expected);
}

TEST_F(LongLineTest, ASelectionInTheLineIsCopiedAsItsText) {
    const std::uint64_t at = longStart() + 200000;
    text().setSelectedRange({at, 0});
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(&text(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(text().selectedRange().length, 9u);
    QTest::keyClick(&text(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kLong.mid(200000, 9));
}

TEST_F(LongLineTest, EndGoesToTheLineEndAndTheScrollBarReachesIt) {
    // A character typed first widens the line: the scroll range follows.
    text().setSelectedRange({longStart() + 10, 0});
    QTest::keyClick(&text(), Qt::Key_Q);
    QTest::keyClick(&text(), Qt::Key_End);
    const std::uint64_t end = longStart() + std::uint64_t(kLong.size()) + 1;
    EXPECT_EQ(text().selectedRange().location, end);
    EXPECT_TRUE(caretInView());
    EXPECT_EQ(across().value(), across().maximum()) << "the line's end is the farthest to scroll";
    // Scrolled all the way, the line's last character is in view, and nothing beyond it.
    QTextCursor last(text().document());
    last.setPosition(int(end - 1));
    EXPECT_TRUE(text().viewport()->rect().contains(text().cursorRect(last).center()));
    EXPECT_GT(across().maximum(), 300000 * text().fontMetrics().horizontalAdvance(u'x') / 2);

    QTest::keyClick(&text(), Qt::Key_Home);
    EXPECT_EQ(text().selectedRange().location, longStart());
    EXPECT_EQ(across().value(), 0);
}

TEST_F(LongLineTest, ACaretPlacedFarIntoTheLineAsTheTextIsSetIsScrolledIntoView) {
    // As a restored tab does: the text set, then its selection, in one turn.
    controller->setSourceString(QString::fromUtf8(original), 4);
    text().setSelectedRange({longStart() + 250000, 0});
    QTRY_VERIFY_WITH_TIMEOUT(across().value() > 0, 10000);
    EXPECT_TRUE(caretInView());
    EXPECT_EQ(saved(), original);
}

TEST_F(LongLineTest, CuttingTheLineDownToAFewCharactersLeavesNothingToScrollTo) {
    ASSERT_GT(across().maximum(), 0);
    text().setSelectedRange({longStart() + 5, std::uint64_t(kLong.size()) - 5});
    QTest::keyClick(&text(), Qt::Key_Backspace);
    EXPECT_EQ(text().textInRange({longStart(), 6}), QStringLiteral("x = 1\n"));
    QTRY_COMPARE_WITH_TIMEOUT(across().maximum(), 0, 10000);
    QByteArray expected = original;
    expected.remove(qsizetype(longStart()) + 1 + 5, kLong.size() - 5);
    EXPECT_EQ(saved(), expected);
}
