// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/editor/textview/TextViewFixture.h"

#include "tests/harness/MainQueueTurns.h"

#include <QMouseEvent>
#include <QTest>

namespace {

// Drives a text view with synthetic mouse and key events and checks its word links, its snippet
// stack and its capsule rendering. For links, a hover with a modifier marks the word, a click on
// it selects it and queues a request, and the delegate records that request here once the delay
// has passed. So a test must hover before it clicks, and must let the event loop run before it
// judges what was recorded.
struct Request {
    // True for a header source request, false for a documentation request; both callbacks fill the
    // same list, so arrival order is kept across the two kinds.
    bool definition;
    QString word;
    // Start of the requested range only; the range's length is not recorded.
    std::uint64_t location;
};

class RecordingListDelegate : public LXTextViewListDelegate {
public:
    void textViewWantsHeaderSourceForStringInRange(LXTextView*, const QString& word,
                                                   platform::Range range) override {
        requests.push_back({true, word, range.location});
    }
    void textViewWantsDocumentationForStringInRange(LXTextView*, const QString& word,
                                                    platform::Range range) override {
        requests.push_back({false, word, range.location});
    }
    std::vector<Request> requests;
};

class DefinitionLinks : public TextViewTest {
protected:
    // The base set-up runs before view is touched. Linking is switched on explicitly, and the text
    // puts foo at 0 to 2, bar_baz at 6 to 12 and "(" at 13, which the tests' indexes rely on.
    void SetUp() override {
        TextViewTest::SetUp();
        view->setListDelegate(&delegate);
        view->setEnableDefinitionLinking(true);
        set(QStringLiteral("foo = bar_baz(1)"));
    }
    // The middle of character `index` in viewport coordinates.
    QPoint pointAt(int index) const {
        // This cursor is separate from the view's own, so measuring does not move the caret. Both
        // index and index + 1 must be valid positions on one line, or the midpoint is meaningless.
        QTextCursor c(view->document());
        c.setPosition(index);
        const QRect left = view->cursorRect(c);
        c.setPosition(index + 1);
        const QRect right = view->cursorRect(c);
        return {(left.x() + right.x()) / 2, left.center().y()};
    }
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        // A move reports no button held, so the view sees a hover and not a drag. The position is
        // given both in viewport and in screen coordinates.
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), modifiers);
        // Mouse events of a scroll area arrive at its viewport, not at the view itself. sendEvent
        // delivers at once, so the view has handled the event when this returns.
        QApplication::sendEvent(view->viewport(), &event);
    }
    void click(const QPoint& at, Qt::KeyboardModifiers modifiers) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
    }

    // Returns once a link's request, sent a fraction of a second after the click, would have
    // arrived.
    static void waitPastARequest() { waitPastMainQueueJobsDueWithin(1.0); }

    // Owned by the fixture, so it outlives a view that a test resets and could still record a late
    // request.
    RecordingListDelegate delegate;
};

TEST_F(DefinitionLinks, CommandOverAWordLinksItAndReleasingTheMouseModifierDropsIt) {
    // Character 8 is the "r" of bar_baz, so the link must grow from the middle of the word to 6
    // with length 7. On macOS, Qt by default reports the Command key as ControlModifier.
    send(QEvent::MouseMove, pointAt(8), Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(view->defTokenRange().location, 6u);
    EXPECT_EQ(view->defTokenRange().length, 7u);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(view->extraSelections().size(), 1);
    EXPECT_EQ(view->string(), QStringLiteral("foo = bar_baz(1)")); // the underline is no edit

    // Same point, no modifier: the pointer has not left the word, so only the missing modifier can
    // drop the link.
    send(QEvent::MouseMove, pointAt(8), Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(view->defTokenRange().isNotFound());
    EXPECT_TRUE(view->extraSelections().isEmpty());

    send(QEvent::MouseMove, pointAt(14), Qt::NoButton, Qt::AltModifier); // over "(": no word
    EXPECT_TRUE(view->defTokenRange().isNotFound());
}

TEST_F(DefinitionLinks, ClicksOnALinkAskForTheDefinitionOrTheDocumentationAfterADelay) {
    send(QEvent::MouseMove, pointAt(8), Qt::NoButton, Qt::ControlModifier);
    click(pointAt(8), Qt::ControlModifier);
    EXPECT_EQ(state(), QStringLiteral("foo = «bar_baz»(1)"));
    EXPECT_TRUE(delegate.requests.empty()); // not yet: the request waits a moment
    // Runs the event loop while polling, which is what lets the delayed request arrive; the ten
    // seconds are an upper limit, not a fixed wait.
    QTRY_VERIFY_WITH_TIMEOUT(delegate.requests.size() == 1, 10000);
    EXPECT_TRUE(delegate.requests[0].definition);
    EXPECT_EQ(delegate.requests[0].word, QStringLiteral("bar_baz"));
    EXPECT_EQ(delegate.requests[0].location, 6u);

    // The same steps with Alt over foo yield a documentation request. The first request stays in
    // the list, so this one is at index 1.
    send(QEvent::MouseMove, pointAt(1), Qt::NoButton, Qt::AltModifier);
    click(pointAt(1), Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(delegate.requests.size() == 2, 10000);
    EXPECT_FALSE(delegate.requests[1].definition);
    EXPECT_EQ(delegate.requests[1].word, QStringLiteral("foo"));
}

TEST_F(DefinitionLinks, APlainClickOrLinkingOffNeverFollowsALink) {
    send(QEvent::MouseMove, pointAt(8), Qt::NoButton, Qt::NoModifier);
    click(pointAt(8), Qt::NoModifier);
    view->setEnableDefinitionLinking(false);
    send(QEvent::MouseMove, pointAt(8), Qt::NoButton, Qt::ControlModifier);
    EXPECT_TRUE(view->defTokenRange().isNotFound());
    click(pointAt(8), Qt::ControlModifier);
    // An empty list right after a click proves nothing, since even a followed link would still be
    // pending. One wait at the end covers both clicks.
    waitPastARequest();
    EXPECT_TRUE(delegate.requests.empty());
}

TEST_F(DefinitionLinks, ARequestForAViewThatIsGoneIsDropped) {
    send(QEvent::MouseMove, pointAt(8), Qt::NoButton, Qt::ControlModifier);
    click(pointAt(8), Qt::ControlModifier);
    // Destroys the view while its request is still pending; the wait then passes the moment at
    // which it would have fired.
    view.reset();
    waitPastARequest();
    EXPECT_TRUE(delegate.requests.empty());
}

// An empty stack gives a null pointer on peek and no value on pop. Popping g leaves f on the
// stack, so the click has something to drop.
TEST_F(TextViewTest, TriggerStackPushPopPeekAndAClickDropsIt) {
    EXPECT_EQ(view->peekTrigger(), nullptr);
    EXPECT_FALSE(view->popTrigger().has_value());
    view->pushTrigger(LXTrigger::triggerWithTemplate(QStringLiteral("f(${a})")));
    view->pushTrigger(LXTrigger::triggerWithTemplate(QStringLiteral("g(${b})")));
    ASSERT_NE(view->peekTrigger(), nullptr);
    EXPECT_EQ(view->peekTrigger()->string(), QStringLiteral("g(b)"));
    EXPECT_EQ(view->popTrigger()->string(), QStringLiteral("g(b)"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(view->triggerStack().isEmpty());
}

TEST_F(TextViewTest, ReturnRunsOnlyTheInnermostSnippetToItsEndAndPageMovesDropSnippets) {
    set(QStringLiteral("f(g(x), y)|"));
    // Each range starts relative to the end of the one before. {2, 4} is g(x) at 2 to 5, {2, 1}
    // then skips ", " to y at 8, and {1, 0} skips ")" to the end at 10.
    LXTrigger outer =
        LXTrigger::triggerWithStringRanges(QStringLiteral("f(g(x), y)"), {{2, 4}, {2, 1}, {1, 0}});
    outer.setOffset(0);
    LXTrigger inner = LXTrigger::triggerWithStringRanges(QStringLiteral("g(x)"), {{2, 1}, {1, 0}});
    // The inner snippet starts at 2 in the text, so its x at 2 becomes 4 and its end at 4 becomes
    // 6.
    inner.setOffset(2);
    view->pushTrigger(outer);
    view->insertTab();
    ASSERT_EQ(state(), QStringLiteral("f(«g(x)», y)"));
    view->pushTrigger(inner);
    view->insertTab();
    ASSERT_EQ(state(), QStringLiteral("f(g(«x»), y)"));
    // Return moves the caret to 6, the inner snippet's end, and inserts no line break. Only the
    // inner snippet leaves the stack; End then drops the outer one.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(state(), QStringLiteral("f(g(x)|, y)"));
    EXPECT_EQ(view->triggerStack().size(), 1);
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_TRUE(view->triggerStack().isEmpty());
}

TEST_F(TextViewTest, CapsulesLieOverTheirTextAndDroppingThemChoosesHowMuchToRehighlight) {
    set(QStringLiteral("alpha beta\ngamma"));
    const QList<QRectF> one = view->rectsForRange({6, 4});
    ASSERT_EQ(one.size(), 1);
    EXPECT_GT(one[0].width(), 0);
    EXPECT_EQ(view->rectsForRange({3, 10}).size(), 2); // across the line break
    // The range would end at 43, beyond the 16 characters of the text, and yields no rectangles
    // instead of being cut to fit.
    EXPECT_TRUE(view->rectsForRange({3, 40}).isEmpty());

    // Setting the text has already asked for a refresh, so the record is emptied to leave only
    // what the capsule calls add.
    controller.refreshScopes.clear();
    EXPECT_FALSE(view->clearExtraCapsuleRendering());
    view->setExtraCapsuleRanges({{0, 5}});
    view->setFocusCapsuleRanges({{6, 4}});
    view->grab(); // draws them
    EXPECT_TRUE(view->clearExtraCapsuleRendering());
    EXPECT_TRUE(view->extraCapsuleRanges().isEmpty());
    EXPECT_TRUE(view->focusCapsuleRanges().isEmpty());
    // Nothing to drop leaves the refresh already asked for alone (new text asks for the whole).
    EXPECT_EQ(controller.refreshScopes, (std::vector<LXRefreshScope>{LXRefreshScope::PaddedVisible}));
}

} // namespace
