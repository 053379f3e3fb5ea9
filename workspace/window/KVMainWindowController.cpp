// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVMainWindowController.h"

#include "debug/console/KVConsoleStrategyEcho.h"
#include "debug/console/KVConsoleStrategyFilter.h"
#include "debug/console/KVConsoleStrategyLocalVars.h"
#include "debug/console/KVConsoleStrategyStackTrace.h"
#include "debug/navigators/KVBreakpointListViewController.h"
#include "debug/navigators/KVStackTraceViewController.h"
#include "debug/runner/KVCodeRunner.h"
#include "debug/views/KVShellTextView.h"
#include "debug/views/KVConsoleViewController.h"
#include "model/document/KVDocument.h"
#include "model/tabs/KVTabModel.h"
#include "toolkit/tabbar/ZRTabBarController.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/find/KVFindViewController.h"

KVMainWindowControllerHooks& KVMainWindowController::hooks()
{
    static KVMainWindowControllerHooks theHooks;
    return theHooks;
}

KVMainWindowController::KVMainWindowController()
    : KVMainWindowController(nibName())
{
}

KVMainWindowController::KVMainWindowController(const QString& windowNibName)
    : WTMainWindowController(windowNibName)
{
    init();
}

void KVMainWindowController::init()
{
    m_echoConsoleStrategy = std::make_unique<KVConsoleStrategyEcho>();
    m_filterConsoleStrategy = std::make_unique<KVConsoleStrategyFilter>();
    m_stackTraceConsoleStrategy = std::make_unique<KVConsoleStrategyStackTrace>();
    m_localVarsConsoleStrategy = std::make_unique<KVConsoleStrategyLocalVars>();
    for (const char* word : {"l", "list", "w", "where", "h", "help"})
        m_strategyTab.insert(QString::fromLatin1(word), m_echoConsoleStrategy.get());
}

KVMainWindowController::~KVMainWindowController() = default;

WTTabModelFactory KVMainWindowController::tabModelClass() const
{
    return [] { return std::unique_ptr<WTTabModel>(std::make_unique<KVTabModel>()); };
}

KVDocument* KVMainWindowController::projectDocument() const
{
    return qobject_cast<KVDocument*>(document());
}

void KVMainWindowController::setUpCompletionRunner() {}

KVCodeRunner* KVMainWindowController::completionRunner()
{
    if (!m_completionRunner)
        setUpCompletionRunner();
    return m_completionRunner.get();
}

void KVMainWindowController::setUpTabsListView() {}
void KVMainWindowController::setUpOuterUberView() {}
void KVMainWindowController::setUpInnerUberView() {}
void KVMainWindowController::setUpToolbar() {}
void KVMainWindowController::setUpFilesystemView() {}
void KVMainWindowController::setUpStackTraceView() {}
void KVMainWindowController::setUpBreakpointListView() {}
void KVMainWindowController::setUpConsoleView() {}
void KVMainWindowController::setUpFindView() {}
void KVMainWindowController::setUpNavigatorTabBarController() {}
void KVMainWindowController::afterWindowDidLoad() {}
void KVMainWindowController::showConsoleView() {}
void KVMainWindowController::showFindView() {}
void KVMainWindowController::navigateToSourceDir() {}
void KVMainWindowController::syncFilesystemViewWithSelectedTab() {}
void KVMainWindowController::updateBreakpointsEnabledToolbarItem() {}
void KVMainWindowController::updateWindowTitle() {}

std::optional<QVariantList> KVMainWindowController::allEnabledBreakpointsPlist() const
{
    return std::nullopt;
}

void KVMainWindowController::encodeRestorableStateWithCoder(QVariantMap&) const {}
void KVMainWindowController::restoreStateWithCoder(const QVariantMap&) {}
void KVMainWindowController::invalidateRestorableState() {}

QString KVMainWindowController::restorableStateKey() const
{
    return {};
}

void KVMainWindowController::tabBarControllerDidSelectViewController(ZRTabBarController&, ZRViewController*)
{
    invalidateRestorableState();
}

void KVMainWindowController::addTabModel(std::unique_ptr<WTTabModel> tabModel)
{
    WTMainWindowController::addTabModel(std::shared_ptr<WTTabModel>(std::move(tabModel)));
}

void KVMainWindowController::reloadTabsListItems() {}

void KVMainWindowController::setStatusText(const QString& text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

QMetaObject::Connection KVMainWindowController::observeBusy(QObject* context, std::function<void(bool)> observer)
{
    return connect(this, &KVMainWindowController::busyChanged, context, std::move(observer));
}

QMetaObject::Connection KVMainWindowController::observeStatusText(QObject* context,
                                                                  std::function<void(const QString&)> observer)
{
    return connect(this, &KVMainWindowController::statusTextChanged, context, std::move(observer));
}

void KVMainWindowController::setCanGoBack(bool can)
{
    if (m_canGoBack == can)
        return;
    m_canGoBack = can;
    Q_EMIT canGoBackChanged(can);
}

void KVMainWindowController::setCanGoForward(bool can)
{
    if (m_canGoForward == can)
        return;
    m_canGoForward = can;
    Q_EMIT canGoForwardChanged(can);
}

void KVMainWindowController::setCanRun(bool can)
{
    if (m_canRun == can)
        return;
    m_canRun = can;
    Q_EMIT canRunChanged(can);
}

void KVMainWindowController::setCanStop(bool can)
{
    if (m_canStop == can)
        return;
    m_canStop = can;
    Q_EMIT canStopChanged(can);
}

void KVMainWindowController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

QWidget* KVMainWindowController::makeWindow()
{
    return WTMainWindowController::makeWindow();
}

void KVMainWindowController::windowDidLoad()
{
    WTMainWindowController::windowDidLoad();
}

void KVMainWindowController::windowWillClose()
{
    WTMainWindowController::windowWillClose();
}

void KVMainWindowController::windowDidVirginLoad() {}
void KVMainWindowController::updateUIForEnteringViewingMode() {}
void KVMainWindowController::updateUIForExitingViewingMode() {}
