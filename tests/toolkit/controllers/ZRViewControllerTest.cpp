// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/controllers/ZRViewController.h"
#include "toolkit/controllers/ZRViewControllerView.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Records every hook it gets, in order.
class RecordingController : public ZRViewController {
public:
    // Hook names in order of arrival. Tests compare the whole list, so a hook that fires twice or
    // out of turn fails a test just as a missing one does.
    QStringList calls;
    // The argument of the latest will-hook. Null can mean "never called" or "called with null";
    // calls tells the two apart.
    QWidget* lastSuperview = nullptr;
    QWidget* lastWindow = nullptr;
    // Must be set before the first view() call, because registration runs while the view loads.
    bool callBaseRegistration = true;
    std::function<void()> onDidLoad;

    // The call is recorded before the base is reached, so "register" appears in the list even when
    // the base is left out.
    void registerForNotifications() override {
        calls << QStringLiteral("register");
        if (callBaseRegistration)
            ZRViewController::registerForNotifications();
    }
    void viewDidLoad() override {
        // The loaded flag is read at the moment of the hook and written into the entry, so
        // comparing the lists also checks that the flag is already set when viewDidLoad runs.
        calls << (isViewLoaded() ? QStringLiteral("didLoad(loaded=true)")
                                 : QStringLiteral("didLoad(loaded=false)"));
        // Calling an empty std::function throws, and most tests leave it empty.
        if (onDidLoad)
            onDidLoad();
    }
    void viewWillMoveToSuperview(QWidget* s) override {
        lastSuperview = s;
        calls << QStringLiteral("willSuper");
    }
    void viewDidMoveToSuperview() override { calls << QStringLiteral("didSuper"); }
    void viewWillMoveToWindow(QWidget* w) override {
        lastWindow = w;
        calls << QStringLiteral("willWindow");
    }
    void viewDidMoveToWindow() override { calls << QStringLiteral("didWindow"); }
};

} // namespace

TEST(ZRViewControllerTest, LoadingMarksTheViewRegistersThenCallsDidLoad) {
    RecordingController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    QWidget* view = controller.view();
    ASSERT_NE(view, nullptr);
    // The default view has to be of this type: a plain QWidget in its place brings no move hooks.
    EXPECT_NE(qobject_cast<ZRViewControllerView*>(view), nullptr);
    EXPECT_TRUE(controller.isViewLoaded());
    EXPECT_EQ(controller.calls,
              (QStringList{QStringLiteral("register"), QStringLiteral("didLoad(loaded=true)")}));
    // The second call hands back the same pointer and adds nothing to the two recorded entries.
    EXPECT_EQ(controller.view(), view) << "loaded once";
    EXPECT_EQ(controller.calls.size(), 2);
}

TEST(ZRViewControllerTest, SettingTheViewDecidesTheLoadedFlag) {
    RecordingController controller;
    // Called only to load the view. Without it the flag would be false anyway and the check after
    // setView(nullptr) would prove nothing.
    controller.view();
    controller.setView(nullptr);
    EXPECT_FALSE(controller.isViewLoaded());

    auto* replacement = new ZRViewControllerView;
    // A QPointer turns null when its widget is destroyed, so it can be tested after the controller
    // has dropped the view.
    QPointer<QWidget> guard(replacement);
    controller.setView(replacement);
    EXPECT_FALSE(controller.isViewLoaded()) << "a view set directly is not a loaded one";
    controller.setView(nullptr);
    EXPECT_TRUE(guard.isNull()) << "a replaced view in no parent goes";

    // Asked again, the view is loaded, registered and announced again.
    controller.calls.clear();
    controller.view();
    EXPECT_EQ(controller.calls,
              (QStringList{QStringLiteral("register"), QStringLiteral("didLoad(loaded=true)")}));
}

TEST(ZRViewControllerTest, MovesOfTheViewReachTheHooksInOrder) {
    // Declared before the controller and so destroyed after it. The view is let go by the
    // controller first and would then go with whichever parent it has.
    QWidget window;
    RecordingController controller;
    controller.view();
    // Drops the two loading entries so that the next list holds the move alone.
    controller.calls.clear();

    // One setParent brings both pairs, superview before window. The window is itself the new
    // parent here, so both will-hooks get the same pointer.
    controller.view()->setParent(&window);
    EXPECT_EQ(controller.calls, (QStringList{QStringLiteral("willSuper"), QStringLiteral("didSuper"),
                                             QStringLiteral("willWindow"), QStringLiteral("didWindow")}));
    EXPECT_EQ(controller.lastSuperview, &window);
    EXPECT_EQ(controller.lastWindow, &window);

    controller.calls.clear();
    controller.view()->setParent(nullptr);
    EXPECT_EQ(controller.calls, (QStringList{QStringLiteral("didSuper"), QStringLiteral("didWindow")}))
        << "removal has no will-hooks";
}

TEST(ZRViewControllerTest, AViewPlacedInsideDidLoadAlreadyReachesTheHooks) {
    QWidget window;
    RecordingController controller;
    // The lambda calls view() while loading is still under way. It must get the view being loaded;
    // a second load would run viewDidLoad, and so this lambda, again.
    controller.onDidLoad = [&] { controller.view()->setParent(&window); };
    controller.view();
    EXPECT_TRUE(controller.calls.contains(QStringLiteral("didWindow")));
}

TEST(ZRViewControllerTest, ControllersHearOnlyTheirOwnView) {
    QWidget window;
    RecordingController first;
    RecordingController second;
    first.view();
    second.view();
    first.calls.clear();
    second.calls.clear();
    first.view()->setParent(&window);
    // Two pairs, will and did, for superview and for window.
    EXPECT_EQ(first.calls.size(), 4);
    EXPECT_TRUE(second.calls.isEmpty());
}

TEST(ZRViewControllerTest, OverridingTheRegistrationWithoutTheBaseLosesTheMoveHooks) {
    QWidget window;
    RecordingController controller;
    controller.callBaseRegistration = false;
    // Loads the view and moves it in one statement. The loading entries still come, so only the
    // move hooks depend on the base registration.
    controller.view()->setParent(&window);
    EXPECT_EQ(controller.calls,
              (QStringList{QStringLiteral("register"), QStringLiteral("didLoad(loaded=true)")}));
}

TEST(ZRViewControllerTest, AViewOtherThanAControllerViewBringsNoMoveHooks) {
    class PlainViewController : public RecordingController {
    protected:
        // newView supplies the widget that view() loads, and the unique_ptr passes its ownership
        // on.
        std::unique_ptr<QWidget> newView() override { return std::make_unique<QWidget>(); }
    };
    QWidget window;
    PlainViewController controller;
    controller.view()->setParent(&window);
    EXPECT_EQ(controller.calls,
              (QStringList{QStringLiteral("register"), QStringLiteral("didLoad(loaded=true)")}));
}

TEST(ZRViewControllerTest, AViewInsideAParentOutlivesItsController) {
    QWidget window;
    // Kept outside the inner scope so that it can be read once the controller is gone.
    QPointer<QWidget> view;
    {
        RecordingController controller;
        view = controller.view();
        // From here on the window owns the view, so the controller's end must leave it alone. The
        // loose view further down has no parent and goes with its controller.
        view->setParent(&window);
    }
    EXPECT_FALSE(view.isNull());
    QPointer<QWidget> loose;
    {
        RecordingController controller;
        loose = controller.view();
    }
    EXPECT_TRUE(loose.isNull());
}

TEST(ZRViewControllerTest, TitleIsObservable) {
    ZRViewController controller;
    int changes = 0;
    QObject::connect(&controller, &ZRViewController::titleChanged, &controller, [&] { ++changes; });
    controller.setTitle(QStringLiteral("Files"));
    // Setting an equal title again emits nothing, hence one change for two calls.
    controller.setTitle(QStringLiteral("Files"));
    EXPECT_EQ(controller.title(), QStringLiteral("Files"));
    EXPECT_EQ(changes, 1);
}

TEST(ZRViewControllerTest, AContainerViewThatOverridesAMoveHookStillAnnouncesIt) {
    class ContainerView : public ZRViewControllerView {
    public:
        int moves = 0;

    protected:
        // Counts the move and then forwards it to the base, so the container's own handling and
        // the controller's hook both run.
        void viewDidMoveToWindow() override {
            ++moves;
            ZRViewControllerView::viewDidMoveToWindow();
        }
    };
    class ContainerController : public RecordingController {
    public:
        // Does not own the view. It is null until the first view() call runs newView.
        ContainerView* container = nullptr;

    protected:
        std::unique_ptr<QWidget> newView() override {
            auto view = std::make_unique<ContainerView>();
            // The raw pointer is taken before the return, which moves the view out of the
            // unique_ptr.
            container = view.get();
            return view;
        }
    };
    QWidget window;
    ContainerController controller;
    controller.view()->setParent(&window);
    EXPECT_EQ(controller.container->moves, 1);
    EXPECT_TRUE(controller.calls.contains(QStringLiteral("didWindow")));
}
