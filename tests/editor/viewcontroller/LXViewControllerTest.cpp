// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/viewcontroller/LXViewController.h"
#include "editor/gutter/LXGutterView.h"
#include "editor/gutter/LXGutterViewDelegate.h"
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/support/LXEditorFunctions.h"
#include "editor/textview/LXTextView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "model/breakpoints/KVBreakpointCollection.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "platform/UndoManager.h"
#include "tests/editor/viewcontroller/ShownEditorFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kFile = QStringLiteral("/project/src/main.py");

// The owner of a file's breakpoints, as the workspace window is: every gutter change is first
// made undoable by putting a copy of the collection back.
class BreakpointOwner : public QObject, public LXGutterViewDelegate {
public:
    explicit BreakpointOwner(platform::UndoManager& undo) : undo(undo) {}

    void restore(const KVBreakpointCollection& previous) {
        const KVBreakpointCollection current = collection.copy();
        undo.registerUndo(this, [this, current] { restore(current); });
        collection = previous;
    }
    void captureBreakpointsForUndoInGutterView(LXGutterView&) override {
        const KVBreakpointCollection previous = collection.copy();
        undo.registerUndo(this, [this, previous] { restore(previous); });
    }
    void gutterViewDidAddBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override {
        captureBreakpointsForUndoInGutterView(gutter);
        collection.addBreakpoint(breakpoint);
    }
    void gutterViewDidRemoveBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override {
        captureBreakpointsForUndoInGutterView(gutter);
        collection.removeBreakpoint(breakpoint);
    }
    void gutterViewDidToggleBreakpoint(LXGutterView& gutter, const LXBreakpoint& breakpoint) override {
        captureBreakpointsForUndoInGutterView(gutter);
        collection.setBreakpointEnabled(breakpoint, !breakpoint.enabled());
    }
    QString filePathForGutterView(LXGutterView&) override { return kFile; }
    std::optional<QMap<quint64, LXBreakpoint>> breakpointsForGutterView(LXGutterView&) override {
        return collection.breakpointsDictionaryForFile(kFile);
    }
    bool breakpointsEnabledForGutterView(LXGutterView&) override { return true; }
    void gutterViewDidChangeLines(LXGutterView&, const LXLineChange& change) override {
        KVBreakpointCollection followed = collection.copy();
        if (!followed.followLineChange(kFile, change))
            return;
        restore(followed);
    }

    QList<quint64> lines() const { return collection.breakpointsDictionaryForFile(kFile).keys(); }

    platform::UndoManager& undo;
    KVBreakpointCollection collection;
};

class LXViewControllerTest : public ShownEditorFixture {};

} // namespace

TEST_F(LXViewControllerTest, TypingAPythonLineGivesTheHighlightersStylesWithoutTouchingTheText) {
    controller->setSourceString(QStringLiteral("import os\n\n"), 4);
    text().setSelectedRange({11, 0});
    const QString line = QStringLiteral("def f(x): return 'a' if x else None  # note");
    for (const QChar c : line)
        text().insertText(QString(c));
    const QString typed = text().string();
    const int undoSteps = text().document()->availableUndoSteps();
    expectStyledAsHighlighted();
    EXPECT_EQ(colourAt(typed.indexOf(QStringLiteral("def"))), QColor(0xff, 0, 0));

    // Restyling neither changes the text nor adds anything to undo.
    controller->setRefreshScope(LXRefreshScope::Whole);
    controller->refresh();
    EXPECT_EQ(text().string(), typed);
    EXPECT_EQ(text().document()->availableUndoSteps(), undoSteps);
    EXPECT_EQ(controller->sourceStringEncoding(), 4u);
}

TEST_F(LXViewControllerTest, ASelectedThemeChangeRestylesEveryEditor) {
    auto second = LXViewController::initWithDefaultNib();
    second->setGrammarNameAttributeProvider(QStringLiteral("py"), manager.get());
    const QString source = QStringLiteral("while True:\n    pass\n");
    controller->setSourceString(source, 4);
    second->setSourceString(source, 4);
    EXPECT_EQ(colourAt(0), QColor(0xff, 0, 0));

    manager->setSelectedTheme(manager->themeNamed(QStringLiteral("Night")));
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    EXPECT_EQ(colourAt(0), QColor(0, 0, 0xff));
    expectStyledAsHighlighted();
    for (const auto& range : second->textView()->document()->begin().layout()->formats()) {
        if (range.start == 0) {
            EXPECT_EQ(range.format.foreground().color(), QColor(0, 0, 0xff));
        }
    }
    EXPECT_EQ(text().string(), source);
    // The theme's background and selection become the text view's.
    EXPECT_EQ(text().palette().color(QPalette::Highlight), QColor(0xb4, 0xd5, 0xfe));
    // White background: the debugger's band is black at 0.1 and 0.3.
    QColor fill(Qt::black);
    fill.setAlphaF(0.1f);
    EXPECT_EQ(controller->highlightFillColor(), fill);
}

TEST_F(LXViewControllerTest, TheGutterFollowsALargerEditorFontAtOnce) {
    // A short text, so the new font brings no scroll bar that would move the gutter anyway.
    controller->setSourceString(QStringLiteral("a = 1\n\nb = 2\nc = 3\n"), 4);
    QCoreApplication::processEvents();
    auto& defaults = KVUserDefaults::instance();
    const double oldSize = defaults.selectedFontSize();
    // Each gutter row stands beside its text line: as far below the first row, as tall.
    const auto rowsMatchTheText = [&] {
        const QList<QRectF> rows = controller->gutterView()->lineNumberRects();
        if (rows.size() < 4)
            return false;
        const QRectF first = text().rectForLine(1);
        for (int line = 1; line <= 4; ++line) {
            const QRectF expected = text().rectForLine(std::uint64_t(line));
            if (std::abs((rows.at(line - 1).top() - rows.at(0).top()) - (expected.top() - first.top())) >
                    0.5 ||
                std::abs(rows.at(line - 1).height() - expected.height()) > 0.5)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(rowsMatchTheText());
    const double firstHeight = controller->gutterView()->lineNumberRects().at(0).height();

    defaults.setSelectedFontSize(oldSize * 2);
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    QTRY_VERIFY_WITH_TIMEOUT(text().rectForLine(1).height() > firstHeight * 1.5, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rowsMatchTheText(), 10000);
    defaults.setSelectedFontSize(oldSize);
}

// A font size edited by hand into no size a font can have shows the text at the default size,
// as readable as ever, and the settings keep what the user wrote until a font is chosen.
TEST_F(LXViewControllerTest, AFontSizeEditedIntoNoSizeShowsTheTextAtTheDefaultSize) {
    controller->setSourceString(QStringLiteral("a = 1\nb = 2\n"), 4);
    auto& defaults = KVUserDefaults::instance();
    auto& settings = platform::SettingsStore::instance();
    const QVariant before = settings.value(QStringLiteral("LXSelectedFontSize"));
    const auto shown = [&] {
        platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
        QCoreApplication::processEvents();
        return text().rectForLine(1).height();
    };
    defaults.setSelectedFontSize(defaults.defaultFontSize());
    const double atDefault = shown();
    ASSERT_GT(atDefault, 8);
    const QVariant edited[] = {QStringLiteral("big"), 0.0, -4.0, 1e7, QVariantList{14}};
    for (const QVariant& value : edited) {
        SCOPED_TRACE(value.toString().toStdString());
        settings.setValue(QStringLiteral("LXSelectedFontSize"), value);
        EXPECT_EQ(defaults.editorFontSize(), defaults.defaultFontSize());
        EXPECT_EQ(shown(), atDefault);
        EXPECT_EQ(settings.value(QStringLiteral("LXSelectedFontSize")), value);
    }
    // A size a font can have is shown as it is.
    settings.setValue(QStringLiteral("LXSelectedFontSize"), 24.0);
    EXPECT_EQ(defaults.editorFontSize(), 24.0);
    EXPECT_GT(shown(), atDefault * 1.5);
    settings.setValue(QStringLiteral("LXSelectedFontSize"), before);
    shown();
}

TEST_F(LXViewControllerTest, GutterClicksUndoInStepWithTyping) {
    platform::UndoManager undo;
    BreakpointOwner owner(undo);
    controller->gutterView()->setDelegate(&owner);
    const QString source = QStringLiteral("a = 1\nb = 2\nc = 3\n");
    controller->setSourceString(source, 4);
    text().setUndoManager(&undo);
    controller->renderGutterNow();

    text().setSelectedRange({5, 0});
    QTest::keyClick(&text(), Qt::Key_0, Qt::NoModifier);
    QCoreApplication::processEvents();
    const QString typed = text().string();
    ASSERT_EQ(typed, QStringLiteral("a = 10\nb = 2\nc = 3\n"));

    const auto rect = controller->gutterView()->rectForLineNumber(2);
    ASSERT_TRUE(rect);
    QTest::mouseClick(controller->gutterView(), Qt::LeftButton, {}, rect->center().toPoint());
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.lines(), QList<quint64>{2});
    // Typed right after the first digit: the text would merge it into the same step.
    QTest::keyClick(&text(), Qt::Key_1, Qt::NoModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(text().string(), QStringLiteral("a = 101\nb = 2\nc = 3\n"));

    QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier); // the second digit
    EXPECT_EQ(text().string(), typed);
    EXPECT_EQ(owner.lines(), QList<quint64>{2});
    QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier); // the click
    EXPECT_TRUE(owner.lines().isEmpty());
    EXPECT_EQ(text().string(), typed);
    QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier); // the first digit
    EXPECT_EQ(text().string(), source);
    EXPECT_FALSE(undo.canUndo());
    QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text().string(), typed);
    EXPECT_TRUE(owner.lines().isEmpty());
    QTest::keyClick(&text(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(owner.lines(), QList<quint64>{2});
    QTest::keyClick(&text(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(text().string(), QStringLiteral("a = 101\nb = 2\nc = 3\n"));
    controller->gutterView()->setDelegate(nullptr);
}

TEST_F(LXViewControllerTest, AReturnAboveABreakpointAndItsUndoMoveItAndBringItBack) {
    platform::UndoManager undo;
    BreakpointOwner owner(undo);
    controller->gutterView()->setDelegate(&owner);
    controller->setSourceString(QStringLiteral("a = 1\nb = 2\nc = 3\n"), 4);
    text().setUndoManager(&undo);
    owner.collection.addBreakpoint(LXBreakpoint(0, kFile, QString(), 3, true));

    text().setSelectedRange({5, 0});
    QTest::keyClick(&text(), Qt::Key_Return);
    EXPECT_EQ(owner.lines(), QList<quint64>{4});
    QCoreApplication::processEvents();
    text().undo();
    EXPECT_EQ(text().string(), QStringLiteral("a = 1\nb = 2\nc = 3\n"));
    EXPECT_EQ(owner.lines(), QList<quint64>{3}) << "one undo puts back the text and the breakpoint";
    EXPECT_FALSE(undo.canUndo());
    text().redo();
    EXPECT_EQ(owner.lines(), QList<quint64>{4});
    controller->gutterView()->setDelegate(nullptr);
}

TEST_F(LXViewControllerTest, TypingRestylesFromNearTheVisibleTextToTheEndOfTheCaretLine) {
    QString source;
    for (int i = 1; i <= 400; ++i)
        source += QStringLiteral("value_%1 = compute(%1, 'text')\n").arg(i);
    controller->setSourceString(source, 4);
    EXPECT_EQ(controller->lastRefreshedRange().location, 0u); // a new text is styled whole
    controller->highlightLineNumber(200);                     // scrolls line 200 into view
    const platform::Range line200 = text().rangeOfLine(200);
    text().setSelectedRange({line200.location + 3, 0});
    const platform::Range visible = text().visibleRange();
    ASSERT_GT(visible.location, 1000u);

    text().insertText(QStringLiteral("x"));
    const platform::Range restyled = controller->lastRefreshedRange();
    const std::uint64_t lineEnd = line200.location + line200.length; // the caret line, one longer
    // From the start of the line 800 characters above the visible text.
    EXPECT_EQ(std::uint64_t(text().document()->findBlock(int(visible.location - 800)).position()),
              restyled.location);
    EXPECT_LE(restyled.location + restyled.length,
              std::max<std::uint64_t>(lineEnd, visible.location + visible.length + 1));

    // A typed space beside a blank restyles nothing.
    const platform::Range before = controller->lastRefreshedRange();
    text().setSelectedRange({7, 0});
    text().insertText(QStringLiteral(" "));
    EXPECT_EQ(controller->lastRefreshedRange(), before);
    // Text changes clear the debugger's line.
    EXPECT_EQ(text().highlightedLineNumber(), 0u);
    EXPECT_EQ(controller->gutterView()->highlightedLineNumber(), 0u);
}

TEST_F(LXViewControllerTest, DebuggerLineIsShownAndClearedWithoutScrolling) {
    QString source;
    for (int i = 1; i <= 300; ++i)
        source += QStringLiteral("x = %1\n").arg(i);
    controller->setSourceString(source, 4);
    controller->highlightLineNumber(250);
    EXPECT_EQ(text().highlightedLineNumber(), 250u);
    EXPECT_EQ(controller->gutterView()->highlightedLineNumber(), 250u);
    const platform::Range visible = text().visibleRange();
    const platform::Range line = text().rangeOfLine(250);
    EXPECT_GE(line.location, visible.location);
    EXPECT_LE(line.location + line.length, visible.location + visible.length);
    const int scrolled = text().verticalScrollBar()->value();
    controller->highlightLineNumber(0, true);
    EXPECT_EQ(text().highlightedLineNumber(), 0u);
    EXPECT_EQ(controller->gutterView()->highlightedLineNumber(), 0u);
    EXPECT_EQ(text().verticalScrollBar()->value(), scrolled);
}

TEST_F(LXViewControllerTest, GrammarsWithoutParserAndPlainFilesKeepTheirText) {
    controller->setGrammarNameAttributeProvider(QStringLiteral("c"), manager.get());
    controller->setSourceString(QStringLiteral("int main() { return 0; }\n"), 4);
    EXPECT_TRUE(text().document()->begin().layout()->formats().isEmpty());
    EXPECT_EQ(controller->grammarMarkers().braces, QString());

    controller->setGrammarNameAttributeProvider(QStringLiteral("py"), manager.get());
    controller->setUseDefaultAttributes(true);
    controller->setSourceString(QStringLiteral("def f(): pass\n"), 4);
    const auto formats = text().document()->begin().layout()->formats();
    ASSERT_EQ(formats.size(), 1);
    // The default style's colours and font; its background is the view's own, painted beneath.
    QTextCharFormat expected = LXCharFormatForStyle(controller->defaultAttributes());
    expected.setBackground(QBrush(Qt::NoBrush));
    EXPECT_EQ(formats.first().format, expected);
    EXPECT_EQ(controller->grammarMarkers().braces, QStringLiteral("( ) [ ] { }"));
}

TEST(LXContainerView, GutterWidthFollowsTheDigitsOfTheLineCount) {
    struct Case {
        quint64 minimum;
        quint64 lines;
        quint64 columns;
    };
    const Case cases[] = {{2, 0, 2},
                          {2, 9, 2},
                          {2, 99, 2},
                          {2, 100, 3},
                          {3, 999, 3},
                          {3, 1000, 4},
                          {3, quint64(platform::NotFound), 3},
                          {2, 1, 2}};
    for (const Case& c : cases) {
        LXContainerView container;
        container.resize(400, 200);
        auto* gutter = new LXGutterView(&container);
        gutter->setMinimumNumberOfColumns(c.minimum);
        container.setGutterView(gutter);
        container.setNumberOfLines(c.lines);
        container.layoutSubviews();
        EXPECT_EQ(container.numberOfColumns(), c.columns) << c.minimum << " " << c.lines;
        EXPECT_EQ(container.gutterWidth(),
                  std::round(22 + double(c.columns) * LXGutterView::columnSize().width()));
        EXPECT_EQ(gutter->width(), int(container.gutterWidth()));
    }
    // Growing within the same number of digits lays nothing out again.
    LXContainerView container;
    auto* gutter = new LXGutterView(&container);
    container.setGutterView(gutter);
    container.setNumberOfLines(9);
    container.layoutSubviews();
    gutter->setGeometry(0, 0, 5, 5);
    container.setNumberOfLines(99);
    container.layoutSubviews();
    EXPECT_EQ(gutter->width(), 5);
}

TEST_F(LXViewControllerTest, WithoutGutterTheTextFillsTheView) {
    controller->setHasGutterView(false);
    EXPECT_EQ(controller->gutterView(), nullptr);
    controller->setSourceString(QStringLiteral("print(1)\n"), 4);
    EXPECT_EQ(controller->view()->gutterWidth(), 0);
    EXPECT_EQ(text().x(), 0);
    EXPECT_EQ(text().width(), controller->view()->width());
}

TEST_F(LXViewControllerTest, PendingSnippetPlaceholdersTakeThePlaceholderColour) {
    controller->setSourceString(QStringLiteral("x = foo(bar, baz)\n"), 4);
    const QColor placeholder = LXInvertedColor(controller->triggerBackgroundRenderColor());
    struct Case {
        const char* name;
        std::uint64_t index;         // 0: the snippet has not started
        platform::Range selection;   // where the caret is
        QList<std::uint64_t> marked; // offsets in the placeholder colour
        QList<std::uint64_t> plain;
    };
    const Case cases[] = {
        {"not started: the first placeholder is the selection", 0, {8, 3}, {13}, {8}},
        {"started: pending ones count from the caret", 1, {8, 3}, {13}, {8}},
    };
    for (const Case& c : cases) {
        LXTrigger trigger =
            LXTrigger::triggerWithStringRanges(QStringLiteral("foo(bar, baz)"), {{4, 3}, {2, 3}, {1, 0}});
        trigger.setOffset(4);
        if (c.index == 1) {
            // As the text view leaves it with "bar" selected: the next one counts from there.
            trigger.nextRange();
            trigger.setNextRangeLocation(5);
        }
        text().clearTriggerStack();
        text().pushTrigger(trigger);
        controller->setSuppressHighlighting(false);
        text().setSelectedRange(c.selection);
        controller->setRefreshScope(LXRefreshScope::Whole);
        controller->refresh();
        EXPECT_TRUE(controller->suppressHighlighting()) << c.name;
        for (const std::uint64_t offset : c.marked)
            EXPECT_EQ(colourAt(offset), placeholder) << c.name << " " << offset;
        for (const std::uint64_t offset : c.plain)
            EXPECT_NE(colourAt(offset), placeholder) << c.name << " " << offset;
        EXPECT_EQ(text().string(), QStringLiteral("x = foo(bar, baz)\n"));
    }
    // While suppressed, nothing is re-styled.
    const platform::Range before = controller->lastRefreshedRange();
    text().insertText(QStringLiteral("q"));
    EXPECT_EQ(controller->lastRefreshedRange(), before);

    // A snippet whose placeholders run past the text is dropped on the next turn.
    text().clearTriggerStack();
    text().pushTrigger(
        LXTrigger::triggerWithStringRanges(QStringLiteral("f(a)"), {{2, 1}, {500, 3}, {1, 0}}));
    text().triggerStack().last().setOffset(0);
    controller->setSuppressHighlighting(false);
    text().setSelectedRange({0, 0});
    controller->setRefreshScope(LXRefreshScope::Whole);
    controller->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(text().triggerStack().isEmpty(), 10000);

    // Extra and focus capsules: the text view draws them; the text of the filled ones takes the
    // placeholder colour, that inside an outline keeps its own.
    controller->highlightRanges({{4, 3}}, {{14, 3}});
    EXPECT_EQ(text().extraCapsuleRanges(), (QList<platform::Range>{{4, 3}}));
    EXPECT_EQ(text().focusCapsuleRanges(), (QList<platform::Range>{{14, 3}}));
    EXPECT_EQ(colourAt(5), placeholder);
    EXPECT_NE(colourAt(15), placeholder);
    EXPECT_TRUE(controller->placeholderFlagRanges().isEmpty()) << "capsules are no pending placeholders";
    EXPECT_NE(colourAt(0), placeholder);
}

TEST_F(LXViewControllerTest, NewTextInAnEditorNotYetShownIsStyledWhole) {
    // A tab's editor gets its file before its view is placed in the window, when only the first
    // line would count as visible.
    const auto fresh = LXViewController::initWithDefaultNib();
    fresh->setGrammarNameAttributeProvider(QStringLiteral("py"), manager.get());
    QFile f(QStringLiteral(KORVANE_SOURCE_DIR "/examples/Hello/source/main.py"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    fresh->setSourceString(QString::fromUtf8(f.readAll()), 4);
    int unstyled = 0;
    for (QTextBlock block = fresh->textView()->document()->begin(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty() && block.layout()->formats().isEmpty())
            ++unstyled;
    EXPECT_EQ(unstyled, 0);
}

namespace {

// The first column of the viewport's image with ink (darker than mid grey) in the rows of a
// text line, or -1 when none has.
int firstInkColumn(LXTextView& view, int blockNumber) {
    QTextCursor cursor(view.document()->findBlockByNumber(blockNumber));
    const QRect line = view.cursorRect(cursor);
    const QImage image = view.viewport()->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    for (int x = 0; x < image.width(); ++x)
        for (int y = int(line.top() * scale); y < int(line.bottom() * scale) && y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return int(x / scale);
    return -1;
}

} // namespace

TEST_F(LXViewControllerTest, ATabIsAsWideAsTheTabWidthsSpacesSoTabAndSpaceIndentsLineUp) {
    auto& settings = platform::SettingsStore::instance();
    settings.setValue(QStringLiteral("LXSelectedFontFamily"), QStringLiteral("DejaVu Sans Mono"));
    const struct {
        double fontSize;
        int tabWidth;
    } cases[] = {{12, 4}, {18, 4}, {13, 3}, {11, 8}};
    for (const auto& c : cases) {
        settings.setValue(QStringLiteral("LXSelectedFontSize"), c.fontSize);
        settings.setValue(QStringLiteral("LXTabWidth"), c.tabWidth);
        platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
        // A line indented with a tab, one with the tab width's spaces, and one with both twice.
        const QString spaces(c.tabWidth, u' ');
        controller->setSourceString(QStringLiteral("\tx = 1\n") + spaces + QStringLiteral("x = 1\n\t") +
                                        spaces + QStringLiteral("y = 2\n") + spaces + spaces +
                                        QStringLiteral("y = 2\n"),
                                    4);
        QCoreApplication::processEvents();
        const auto xAt = [this](int line, int column) {
            QTextCursor cursor(text().document()->findBlockByNumber(line));
            cursor.setPosition(cursor.position() + column);
            return text().cursorRect(cursor).left();
        };
        const QString where = QStringLiteral("%1 px, width %2").arg(c.fontSize).arg(c.tabWidth);
        EXPECT_EQ(xAt(0, 1), xAt(1, c.tabWidth)) << where.toStdString();
        EXPECT_EQ(xAt(2, 1 + c.tabWidth), xAt(3, 2 * c.tabWidth)) << where.toStdString();
        // What is drawn: the x of each line starts at the same pixel column (the caret is
        // put on the empty last line, out of the way).
        text().setSelectedRange({text().textLength(), 0});
        const int tabbed = firstInkColumn(text(), 0);
        EXPECT_GT(tabbed, 0);
        EXPECT_EQ(tabbed, firstInkColumn(text(), 1)) << where.toStdString();
        EXPECT_EQ(firstInkColumn(text(), 2), firstInkColumn(text(), 3)) << where.toStdString();
    }
    settings.setValue(QStringLiteral("LXSelectedFontFamily"), QVariant());
    settings.setValue(QStringLiteral("LXSelectedFontSize"), QVariant());
    settings.setValue(QStringLiteral("LXTabWidth"), 4);
}

TEST_F(LXViewControllerTest, LinesRewrittenByABlockCommandOrItsUndoAreStyledWhenScrolledIntoView) {
    QString source;
    for (int i = 0; i < 300; ++i)
        source += QStringLiteral("def f%1(x):\n    return 'a'  # note\n").arg(i);
    const auto unstyledVisibleLines = [&] {
        QCoreApplication::processEvents();
        int count = 0;
        const platform::Range visible = text().visibleRange();
        for (QTextBlock block = text().document()->findBlock(int(visible.location));
             block.isValid() && std::uint64_t(block.position()) <= visible.location + visible.length;
             block = block.next())
            if (!block.text().trimmed().isEmpty() && block.layout()->formats().isEmpty())
                ++count;
        return count;
    };
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"comment", Qt::Key_Slash, Qt::ControlModifier},
                          {"indent", Qt::Key_BracketRight, Qt::ControlModifier},
                          {"delete", Qt::Key_Backspace, Qt::NoModifier}};
    for (const Case& c : cases) {
        for (const bool undo : {false, true}) {
            controller->setSourceString(source, 4);
            text().selectAll();
            QTest::keyClick(&text(), c.key, c.modifiers);
            if (undo)
                QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(unstyledVisibleLines(), 0) << c.name << " undo " << undo;
            QScrollBar* bar = text().verticalScrollBar();
            for (const int value : {0, bar->maximum() / 2, bar->maximum()}) {
                bar->setValue(value);
                EXPECT_EQ(unstyledVisibleLines(), 0) << c.name << " undo " << undo << " at " << value;
            }
        }
    }
    EXPECT_EQ(text().string(), source);
}

TEST_F(LXViewControllerTest, TheTextComesBackWithTheLineEndsItWasSetWith) {
    struct Case {
        const char* name;
        QString text;
        QString typed; // after typing "x" at the start of the second line
    };
    const Case cases[] = {
        {"line feeds", QStringLiteral("a = 1\nb = 2\n"), QStringLiteral("a = 1\nxb = 2\n")},
        {"carriage returns and line feeds", QStringLiteral("a = 1\r\nb = 2\r\n"),
         QStringLiteral("a = 1\r\nxb = 2\r\n")},
        {"no line end", QStringLiteral("a = 1"), QStringLiteral("a = 1")},
    };
    for (const Case& c : cases) {
        controller->setSourceString(c.text, 4);
        EXPECT_EQ(controller->sourceString(), c.text) << c.name;
        // A new grammar sets the text again; its line ends stay.
        controller->setGrammarNameAttributeProvider(QStringLiteral("py"), manager.get());
        EXPECT_EQ(controller->sourceString(), c.text) << c.name;
        if (text().document()->blockCount() > 1) {
            text().setSelectedRange({std::uint64_t(text().document()->findBlockByNumber(1).position()), 0});
            text().insertText(QStringLiteral("x"));
        }
        EXPECT_EQ(controller->sourceString(), c.typed) << c.name;
    }
}

// A byte-order mark marks the file's encoding: the view leaves it out, so nothing can be typed
// in front of it, and the text to be saved begins with it again.
TEST_F(LXViewControllerTest, AByteOrderMarkStaysFirstWhateverIsTypedAtTheStart) {
    const QString mark(QChar(0xFEFF));
    controller->setSourceString(mark + QStringLiteral("print(1)\r\n"), 4);
    EXPECT_EQ(text().rawString(), QStringLiteral("print(1)\n"));
    text().setSelectedRange({0, 0});
    text().insertText(QStringLiteral("#"));
    EXPECT_EQ(controller->sourceString(), mark + QStringLiteral("#print(1)\r\n"));
    text().selectAll();
    text().insertText(QString());
    EXPECT_EQ(controller->sourceString(), mark);
    // A text without one gets none.
    controller->setSourceString(QStringLiteral("x\n"), 4);
    EXPECT_EQ(controller->sourceString(), QStringLiteral("x\n"));
}

// A file whose text could not be read shows none: the view says why, takes no typing and asks
// for another try when clicked or typed in; a text set later ends that.
TEST_F(LXViewControllerTest, AnUnavailableTextTakesNoTypingAndAsksForAnotherTry) {
    controller->setSourceString(QStringLiteral("old\n"), 4);
    int asked = 0;
    QObject::connect(controller.get(), &LXViewController::textUnavailableActivated, controller.get(),
                     [&] { ++asked; });
    controller->setTextUnavailable(QStringLiteral("w2.py is not open here."));
    EXPECT_TRUE(controller->isTextUnavailable());
    EXPECT_EQ(controller->sourceString(), QString());
    EXPECT_EQ(text().placeholderText(), QStringLiteral("w2.py is not open here."));
    text().setFocus();
    QTest::keyClick(&text(), Qt::Key_Y);
    QTest::mouseClick(text().viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(text().rawString(), QString());

    controller->setSourceString(QStringLiteral("read at last\n"), 4);
    EXPECT_FALSE(controller->isTextUnavailable());
    EXPECT_FALSE(text().isReadOnly());
    EXPECT_TRUE(text().placeholderText().isEmpty());
    text().setSelectedRange({0, 0});
    QTest::keyClick(&text(), Qt::Key_Y);
    EXPECT_EQ(controller->sourceString(), QStringLiteral("yread at last\n"));
    EXPECT_EQ(asked, 2);
}

namespace {
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        g_warnings << message;
}
} // namespace

TEST_F(LXViewControllerTest, UndoingABlockCommandOverAScrolledTextWarnsOfNothing) {
    QString source;
    for (int i = 0; i < 300; ++i)
        source += QStringLiteral("def f%1(x):\n    return 'a'  # note\n").arg(i);
    controller->setSourceString(source, 4);
    text().verticalScrollBar()->setValue(text().verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    text().selectAll();
    QTest::keyClick(&text(), Qt::Key_Slash, Qt::ControlModifier);
    QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_EQ(text().string(), source);
    EXPECT_TRUE(g_warnings.isEmpty()) << qPrintable(g_warnings.join(QLatin1Char('\n')));
}

TEST_F(LXViewControllerTest, ALargeTextIsStyledWhereItShowsWithTheColoursOfAWholeStyling) {
    // 30,000 lines, 1.2 million characters: styled where it shows, the rest as it comes into
    // view, each line as a styling of the whole text would style it.
    QString source;
    for (int i = 0; i < 30000; ++i)
        source +=
            QStringLiteral("while value_%1: call(%1, 'text')  # note\n").arg(i, 5, 10, QLatin1Char('0'));
    const QString line = source.left(source.indexOf(u'\n') + 1);
    controller->setSourceString(source, 4);
    QCoreApplication::processEvents();
    EXPECT_LT(controller->lastRefreshedRange().length, std::uint64_t(source.size()) / 10);
    const QTextBlock far = text().document()->findBlockByNumber(25000);
    EXPECT_TRUE(far.layout()->formats().isEmpty()) << "lines not yet seen are not styled";
    // Short lines: the width of a line, not of the whole text, sets the horizontal scroll bar.
    EXPECT_EQ(text().horizontalScrollBar()->maximum(), 0);

    // The styles of the first line, from a text of that line alone (styled whole).
    const auto small = LXViewController::initWithDefaultNib();
    small->setGrammarNameAttributeProvider(QStringLiteral("py"), manager.get());
    small->setSourceString(line, 4);
    const auto coloursOf = [](const QTextBlock& block) {
        QList<QColor> colours(block.length() - 1);
        for (const auto& range : block.layout()->formats())
            for (int k = range.start; k < range.start + range.length && k < colours.size(); ++k)
                colours[k] = range.format.foreground().color();
        return colours;
    };
    const QList<QColor> expected = coloursOf(small->textView()->document()->begin());
    ASSERT_EQ(expected.value(0), QColor(0xff, 0, 0)); // "while" in the keyword colour
    const auto visibleLinesColoured = [&](const QList<QColor>& colours) {
        const platform::Range visible = text().visibleRange();
        int lines = 0;
        for (QTextBlock block = text().document()->findBlock(int(visible.location));
             block.isValid() && std::uint64_t(block.position()) < visible.location + visible.length;
             block = block.next(), ++lines)
            if (coloursOf(block) != colours)
                return false;
        return lines > 5;
    };
    EXPECT_TRUE(visibleLinesColoured(expected));

    QScrollBar* bar = text().verticalScrollBar();
    for (const int value : {bar->maximum() / 2, bar->maximum(), bar->maximum() / 5}) {
        bar->setValue(value);
        QTRY_VERIFY_WITH_TIMEOUT(visibleLinesColoured(expected), 10000);
    }

    // A narrower view than a line: the scroll bar reaches the rest of it.
    controller->view()->resize(200, 300);
    QCoreApplication::processEvents();
    EXPECT_GT(text().horizontalScrollBar()->maximum(), 0);
    EXPECT_LT(text().horizontalScrollBar()->maximum(), 2000);

    // A new theme reaches every line, the ones styled before included, as they come into view.
    manager->setSelectedTheme(manager->themeNamed(QStringLiteral("Night")));
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    QList<QColor> night = expected;
    for (QColor& colour : night)
        if (colour == QColor(0xff, 0, 0))
            colour = QColor(0, 0, 0xff);
    QTRY_VERIFY_WITH_TIMEOUT(visibleLinesColoured(night), 10000);
    bar->setValue(bar->maximum() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(visibleLinesColoured(night), 10000);

    // Typing there keeps the text and styles the typed line.
    const platform::Range visible = text().visibleRange();
    text().setSelectedRange({visible.location, 0});
    text().insertText(QStringLiteral("x"));
    EXPECT_EQ(text().string(),
              source.left(qsizetype(visible.location)) + u'x' + source.mid(qsizetype(visible.location)));
    EXPECT_EQ(controller->sourceString(), text().string());
}

namespace {

// A text of `lines` lines ending in turn with CR LF, LF and CR, so that the pieces a large text
// is put in by must never cut a CR LF pair.
QString mixedLines(int lines) {
    static const char* const ends[] = {"\r\n", "\n", "\r"};
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("v%1 = (%1)").arg(i) + QLatin1String(ends[i % 3]);
    return text;
}

} // namespace

TEST_F(LXViewControllerTest, ALargeTextComesInOverLaterTurnsAndLosesNothingMeanwhile) {
    const int lines = 100000;
    const QString source = mixedLines(lines);
    controller->setSourceString(source, 4);

    // At once: the first lines show, the gutter is as wide as the whole text's line count needs,
    // and the text as it is to be saved is the whole of it.
    ASSERT_TRUE(controller->isLoadingText());
    EXPECT_LT(text().document()->blockCount(), lines);
    EXPECT_EQ(text().document()->firstBlock().text(), QStringLiteral("v0 = (0)"));
    EXPECT_EQ(controller->view()->numberOfLines(), std::uint64_t(lines + 1));
    EXPECT_EQ(controller->sourceString(), source);
    EXPECT_TRUE(text().isReadOnly());

    // A key typed meanwhile waits for the rest, a move does not.
    QTest::keyClick(&text(), Qt::Key_Down);
    EXPECT_EQ(text().selectedRange().location, 9u); // "v0 = (0)" and its one line end
    QTest::keyClick(&text(), Qt::Key_X);
    EXPECT_EQ(controller->sourceString(), source);

    QTRY_VERIFY_WITH_TIMEOUT(!controller->isLoadingText(), 60000);
    EXPECT_EQ(text().document()->blockCount(), lines + 1);
    EXPECT_FALSE(text().isReadOnly());
    // The held key was typed at the start of line 2, and every line kept its own end.
    const qsizetype second = source.indexOf(u'\n') + 1;
    EXPECT_EQ(controller->sourceString(), source.left(second) + u'x' + source.mid(second));
    // The pieces are no undo steps: one undo takes the typed key away and nothing else.
    text().undo();
    EXPECT_EQ(controller->sourceString(), source);
    EXPECT_FALSE(text().canUndo());
}

TEST_F(LXViewControllerTest, ANewTextOrTheEditorsEndStopsALoadingOne) {
    controller->setSourceString(mixedLines(100000), 4);
    ASSERT_TRUE(controller->isLoadingText());
    controller->setSourceString(QStringLiteral("a = 1\n"), 4);
    EXPECT_FALSE(controller->isLoadingText());
    EXPECT_FALSE(text().isReadOnly());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->sourceString(), QStringLiteral("a = 1\n"));

    // Work waiting for the rest of a text runs once it is in, or never when the editor goes.
    int ran = 0;
    controller->setSourceString(mixedLines(100000), 4);
    controller->afterTextLoaded([&ran] { ++ran; });
    EXPECT_EQ(ran, 0);
    controller->finishLoadingText();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(text().document()->blockCount(), 100001);

    controller->setSourceString(mixedLines(100000), 4);
    controller->afterTextLoaded([&ran] { ++ran; });
    controller.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}

TEST_F(LXViewControllerTest, TheGutterAndTheStylesFollowAJumpToTheEnd) {
    // The text view scrolls to the caret without telling its scroll bar's listeners.
    controller->setSourceString(QStringLiteral("x = 1\n").repeated(30000), 4);
    QCoreApplication::processEvents();
    text().moveToEndOfDocument();
    const auto firstVisibleLine = [&] {
        return std::uint64_t(
                   text().document()->findBlock(int(text().visibleRange().location)).blockNumber()) +
               1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(firstVisibleLine() > 29000, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(controller->gutterView()->startLineNumber(), firstVisibleLine(), 10000);
    const QTextBlock shown = text().document()->findBlockByNumber(int(firstVisibleLine()));
    QTRY_VERIFY_WITH_TIMEOUT(!shown.layout()->formats().isEmpty(), 10000);
}

// A quote or bracket typed in a string that began on an earlier line (a docstring, closed or
// still being written) is typed alone, as a quote typed in a string of its own line is; outside
// strings it still gets its partner.
TEST_F(LXViewControllerTest, AQuoteOrBracketTypedInsideAStringBegunOnAnEarlierLineIsTypedAlone) {
    const struct {
        const char* before; // "|" marks the caret
        const char* typed;
        const char* after;
    } cases[] = {
        {"def f():\n    \"\"\"Doc.\n\n    the |\n    \"\"\"\n", "\"",
         "def f():\n    \"\"\"Doc.\n\n    the \"|\n    \"\"\"\n"},
        {"'''\nit |\n'''\n", "'", "'''\nit '|\n'''\n"},
        {"s = \"\"\"one\n(|)\"\"\"\n", "'", "s = \"\"\"one\n('|)\"\"\"\n"},
        {"def f():\n    \"\"\"Doc.\n\n    call g|\n    \"\"\"\n", "(",
         "def f():\n    \"\"\"Doc.\n\n    call g(|\n    \"\"\"\n"},
        {"def f():\n    \"\"\"Doc.\n    call g|\n", "(", "def f():\n    \"\"\"Doc.\n    call g(|\n"},
        {"def f():\n    \"\"\"Doc.\n    the |\n", "\"", "def f():\n    \"\"\"Doc.\n    the \"|\n"},
        {"x = '''a\n[|\n", "{", "x = '''a\n[{|\n"},
        // Outside: after a closed docstring, and after a string that ends its line.
        {"\"\"\"a\nb\"\"\"\nx = |\n", "\"", "\"\"\"a\nb\"\"\"\nx = \"|\"\n"},
        {"x = 'a'\ny = |\n", "'", "x = 'a'\ny = '|'\n"},
        {"\"\"\"a\nb\"\"\"\nx = f|\n", "(", "\"\"\"a\nb\"\"\"\nx = f(|)\n"},
        {"s = '''a'''\nt = \"\"\"b\"\"\"\nx = |\n", "[", "s = '''a'''\nt = \"\"\"b\"\"\"\nx = [|]\n"},
    };
    for (const auto& c : cases) {
        QString before = QString::fromUtf8(c.before);
        const qsizetype caret = before.indexOf(u'|');
        before.remove(caret, 1);
        controller->setSourceString(before, 4);
        text().setSelectedRange({std::uint64_t(caret), 0});
        text().insertText(QString::fromUtf8(c.typed));
        QString after = text().string();
        after.insert(qsizetype(text().selectedRange().location), u'|');
        EXPECT_EQ(after, QString::fromUtf8(c.after)) << c.before;
    }
}

// A quote typed before a word opens a string that is not closed: only the rest of its line is
// string-coloured, the lines after it keep the colours of code, however much is restyled.
TEST_F(LXViewControllerTest, AnOpenQuoteColoursOnlyTheRestOfItsLine) {
    const QColor keyword(0xff, 0, 0);
    const QColor string(0, 0xaa, 0);
    controller->setSourceString(QStringLiteral("x = abc\nif y:\n    z = 'a'\n"), 4);
    text().setSelectedRange({4, 0});
    QTest::keyClick(&text(), '\'');
    ASSERT_EQ(text().string(), QStringLiteral("x = 'abc\nif y:\n    z = 'a'\n"));
    const QString typed = text().string();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as typed" : "restyled whole");
        EXPECT_EQ(colourAt(typed.indexOf(QStringLiteral("'abc"))), string);
        EXPECT_EQ(colourAt(typed.indexOf(QStringLiteral("abc"))), string);
        EXPECT_EQ(colourAt(typed.indexOf(QStringLiteral("if"))), keyword);
        EXPECT_NE(colourAt(typed.indexOf(QStringLiteral("y:"))), string);
        EXPECT_NE(colourAt(typed.indexOf(QStringLiteral("z ="))), string);
        EXPECT_EQ(colourAt(typed.indexOf(QStringLiteral("'a'"))), string);
        // Typing on the next line restyles it from above the quote, and then the whole text.
        if (pass == 0) {
            text().setSelectedRange({std::uint64_t(typed.indexOf(QStringLiteral(":"))), 0});
            QTest::keyClick(&text(), 'x');
            QTest::keyClick(&text(), Qt::Key_Backspace);
            ASSERT_EQ(text().string(), typed);
            EXPECT_EQ(colourAt(typed.indexOf(QStringLiteral("if"))), keyword);
            controller->setRefreshScope(LXRefreshScope::Whole);
            controller->refresh();
        }
    }
}

// A typed space that splits a word, ends a backslash's line join or follows a typed space with
// other keys colours the text at once, as any other key does; one that only widens a gap
// restyles nothing.
TEST_F(LXViewControllerTest, ATypedSpaceColoursTheTextAtOnceWhereItChangesIt) {
    const QColor keyword(0xff, 0, 0);
    const QColor string(0, 0xaa, 0);
    struct Case {
        const char* name;
        QString source;
        std::uint64_t caret;
        std::vector<int> keys;
        QString typed;
        QString probe; // a character whose colour the keys change
        QColor colour;
        bool isColour;
    };
    const Case cases[] = {
        {"a space inside ifx",
         QStringLiteral("ifx = 1\n"),
         2,
         {' '},
         QStringLiteral("if x = 1\n"),
         QStringLiteral("if"),
         keyword,
         true},
        {"backspaces after a space",
         QStringLiteral("if x:\n"),
         2,
         {' ', Qt::Key_Backspace, Qt::Key_Backspace},
         QStringLiteral("i x:\n"),
         QStringLiteral("i"),
         keyword,
         false},
        {"a space after a line-end backslash",
         QStringLiteral("s = 'a \\\nb' + c\n"),
         8,
         {' '},
         QStringLiteral("s = 'a \\ \nb' + c\n"),
         QStringLiteral("+"),
         string,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->setSourceString(c.source, 4);
        text().setSelectedRange({c.caret, 0});
        for (const int key : c.keys)
            QTest::keyClick(&text(), Qt::Key(key));
        ASSERT_EQ(text().string(), c.typed);
        const auto probe = std::uint64_t(c.typed.indexOf(c.probe));
        if (c.isColour)
            EXPECT_EQ(colourAt(probe), c.colour);
        else
            EXPECT_NE(colourAt(probe), c.colour);
        expectStyledAsHighlighted();
    }

    // Beside a blank, or at a line's end, a space changes no colour and nothing is restyled.
    controller->setSourceString(QStringLiteral("x = 'a'\nif y:\n"), 4);
    for (const std::uint64_t caret : {7, 3, 1}) {
        const platform::Range before = controller->lastRefreshedRange();
        text().setSelectedRange({caret, 0});
        QTest::keyClick(&text(), ' ');
        EXPECT_EQ(controller->lastRefreshedRange(), before) << caret;
    }
    ASSERT_EQ(text().string(), QStringLiteral("x  =  'a' \nif y:\n"));
    EXPECT_EQ(colourAt(6), string);
    EXPECT_EQ(colourAt(8), string);
    EXPECT_EQ(colourAt(11), keyword);
    EXPECT_NE(colourAt(14), string);
}

// Text Editing's tab width takes effect at once in an open editor: its tabs are drawn at the
// new stops, without a theme change or a restart.
TEST_F(LXViewControllerTest, ANewTabWidthWidensTheTabsOfAnOpenEditorAtOnce) {
    auto& settings = platform::SettingsStore::instance();
    settings.setValue(QStringLiteral("LXSelectedFontFamily"), QStringLiteral("DejaVu Sans Mono"));
    settings.setValue(QStringLiteral("LXSelectedFontSize"), 12.0);
    settings.setValue(QStringLiteral("LXTabWidth"), 4);
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
    controller->setSourceString(QStringLiteral("\tx = 1\n        x = 1\n"), 4);
    const auto drawnWidth = [this](int line, int characters) {
        QTextCursor before(text().document()->findBlockByNumber(line));
        QTextCursor after = before;
        after.setPosition(before.position() + characters);
        return text().cursorRect(after).left() - text().cursorRect(before).left();
    };
    EXPECT_EQ(drawnWidth(0, 1), drawnWidth(1, 4));
    settings.setValue(QStringLiteral("LXTabWidth"), 8);
    EXPECT_EQ(drawnWidth(0, 1), drawnWidth(1, 8));
    EXPECT_GT(drawnWidth(0, 1), drawnWidth(1, 4));
    settings.setValue(QStringLiteral("LXSelectedFontFamily"), QVariant());
    settings.setValue(QStringLiteral("LXSelectedFontSize"), QVariant());
    settings.setValue(QStringLiteral("LXTabWidth"), 4);
}

// Return inside a docstring that began lines before: the line's quote, bracket and colon are the
// string's text, so the new line keeps the line's indentation; after the string, code indents again.
TEST_F(LXViewControllerTest, ReturnInsideADocstringKeepsTheLinesIndentation) {
    const QString source = QStringLiteral("def f(x):\n    \"\"\"Summary.\n\n    Don't call g(x\n"
                                          "    Example:\n    \"\"\"\n    if x:\n");
    controller->setSourceString(source, 4);
    text().setFocus();
    for (const QString& after : {QStringLiteral("g(x"), QStringLiteral("Example:")}) {
        const QString shown = text().string();
        text().setSelectedRange({std::uint64_t(shown.indexOf(after) + after.size()), 0});
        QTest::keyClick(&text(), Qt::Key_Return);
        EXPECT_EQ(text().string(), QString(shown).insert(shown.indexOf(after) + after.size(), u"\n    "))
            << after.toStdString();
    }
    text().setSelectedRange({std::uint64_t(text().string().indexOf(u"if x:") + 5), 0});
    QTest::keyClick(&text(), Qt::Key_Return);
    EXPECT_TRUE(text().string().contains(u"    if x:\n        \n")) << text().string().toStdString();

    // A docstring still being written, its closing quotes not yet typed.
    const QString writing = QStringLiteral("def f(x):\n    \"\"\"Summary.\n    Don't call g(x");
    controller->setSourceString(writing, 4);
    text().setSelectedRange({std::uint64_t(writing.size()), 0});
    QTest::keyClick(&text(), Qt::Key_Return);
    EXPECT_EQ(text().string(), writing + QStringLiteral("\n    "));
}
