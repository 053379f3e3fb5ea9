// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/documents/KVProjectWindowHooks.h"

#include "app/documents/KVDocumentController.h"
#include "app/settings/KVProjectSettingsViewController.h"
#include "app/sheets/KVFileWindowController.h"
#include "app/sheets/KVProjectSheetsController.h"
#include "app/sheets/KVProjectSheetsHost.h"
#include "app/sheets/KVProjectWindowController.h"
#include "editor/viewcontroller/LXViewController.h"
#include "model/document/KVDocument.h"
#include "workspace/filesystem/KVFilesystemViewController.h"
#include "workspace/layout/KVMainWindow.h"
#include "workspace/window/KVMainWindowController.h"

#include <QWidget>

namespace {

// The sheets' view of one project window.
class KVWindowSheetsHost final : public QObject, public KVProjectSheetsHost {
public:
    // Passing the window controller as QObject parent hands it ownership: Qt deletes the host,
    // with the sheets controller inside it, when the window controller is destroyed. That happens
    // in the base QObject destructor, when the controller's derived part is already gone, so
    // teardown code here must not call through m_window.
    explicit KVWindowSheetsHost(KVMainWindowController& window)
        : QObject(&window), m_window(window), m_sheets(this) {
        // This name is the key sheetsHostFor() searches by, so the two literals must stay equal.
        // The class has no Q_OBJECT macro and so shares QObject's meta-object, which leaves the
        // name alone to tell the host from the controller's other children.
        setObjectName(QStringLiteral("KVWindowSheetsHost"));
    }

    KVProjectSheetsController& sheets() { return m_sheets; }

    QWidget* sheetsHostWindow() override { return m_window.window(); }
    KVDocument* projectDocument() override { return m_window.projectDocument(); }
    bool addTabWithContentsOfURLStringTypeError(const QString& URLString, const QString& type,
                                                platform::Error* error) override {
        return m_window.addTabWithContentsOfURLString(URLString, type, error);
    }
    void setTempSourceDirPath(const QString& path) override { m_window.setTempSourceDirPath(path); }
    void navigateToSourceDir() override { m_window.navigateToSourceDir(); }
    void navigateToFileLocationInCurrentTab(const KVFileLocation& location) override {
        m_window.navigateToFileLocationInCurrentTab(location);
    }
    void reloadFilesystemView() override {
        if (KVFilesystemViewController* navigator = m_window.filesystemViewController())
            navigator->reloadData();
    }
    void syncFilesystemViewWithSelectedTab() override { m_window.syncFilesystemViewWithSelectedTab(); }
    // The window is activated even when no source editor is selected; only the move of the
    // keyboard focus depends on one. A KVMainWindow is asked to make the text view its first
    // responder, and another kind of window falls back to plain Qt focus.
    void focusSelectedSourceEditor() override {
        QWidget* window = m_window.window();
        if (!window)
            return;
        window->activateWindow();
        if (LXViewController* editor = m_window.selectedSourceViewController()) {
            if (auto* mainWindow = qobject_cast<KVMainWindow*>(window))
                mainWindow->makeFirstResponder(editor->textView());
            else
                editor->textView()->setFocus();
        }
    }
    void closeSheetsHostWindow() override { m_window.close(); }

private:
    // Declared before m_sheets so that it is bound first: m_sheets receives this host in its
    // constructor, and the host's methods all go through m_window.
    KVMainWindowController& m_window;
    KVProjectSheetsController m_sheets;
};

// Finds the host among the direct children or makes it on the first call. Later calls for the same
// window get the same sheets controller, so what one command leaves in it is there for the next.
// The bare new does not leak, since the constructor parents the host to the window.
KVWindowSheetsHost& sheetsHostFor(KVMainWindowController& window) {
    auto* host = window.findChild<KVWindowSheetsHost*>(QStringLiteral("KVWindowSheetsHost"),
                                                       Qt::FindDirectChildrenOnly);
    if (!host)
        host = new KVWindowSheetsHost(window);
    return *host;
}

// True means the toggle was passed on, not that the pane is now visible; false means the
// application has no KVDocumentController. The switch has no default, so a pane added to the enum
// needs its own case, or the function would answer true without toggling.
bool togglePane(KVWindowPane pane) {
    KVDocumentController* controller = KVDocumentController::instance();
    if (!controller)
        return false;
    switch (pane) {
    case KVWindowPane::TabsList:
        controller->toggleTabsListViewVisible(nullptr);
        break;
    case KVWindowPane::StatusBar:
        controller->toggleStatusBarVisible(nullptr);
        break;
    case KVWindowPane::Navigator:
        controller->toggleNavigatorVisible(nullptr);
        break;
    case KVWindowPane::Canvas:
        controller->toggleCanvasViewVisible(nullptr);
        break;
    case KVWindowPane::Console:
        controller->toggleConsoleViewVisible(nullptr);
        break;
    case KVWindowPane::DebugLocalVariables:
        controller->toggleDebugLocalVaraiblesVisible(nullptr);
        break;
    }
    return true;
}

} // namespace

// The reference points into an object the window controller owns, so callers must not keep it
// beyond that controller's life.
KVProjectSheetsController& KVProjectSheetsControllerForWindow(KVMainWindowController& window) {
    return sheetsHostFor(window).sheets();
}

void KVRegisterProjectWindowHooks() {
    KVDocument::setWindowControllerFactory([] { return new KVMainWindowController; });
    // Taken by reference because the hooks are shared: main() sets windowDidLoad through the same
    // accessor. Assign single fields here rather than replacing the whole structure.
    KVMainWindowControllerHooks& hooks = KVMainWindowController::hooks();
    hooks.newProjectSettingsViewController = [](KVDocument* document) -> std::unique_ptr<ZRViewController> {
        auto page = std::make_unique<KVProjectSettingsViewController>();
        page->setDocument(document);
        return page;
    };
    hooks.editProject = [](KVMainWindowController& window) {
        KVProjectSheetsController& sheets = KVProjectSheetsControllerForWindow(window);
        sheets.editProject(nullptr);
        // Read only after editProject() has returned, so a controller set up during that call is
        // the one the window receives. The New File hook below keeps the same order.
        window.setProjectWindowController(sheets.projectWindowController());
    };
    hooks.runNewFileSheetWithDirPath = [](KVMainWindowController& window, const QString& dirPath) {
        KVProjectSheetsController& sheets = KVProjectSheetsControllerForWindow(window);
        sheets.runNewFileSheetWithDirPath(dirPath);
        window.setFileWindowController(sheets.fileWindowController());
    };
    hooks.togglePaneVisible = togglePane;
}
