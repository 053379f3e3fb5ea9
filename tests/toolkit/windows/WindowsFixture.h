// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "toolkit/documents/WTDocument.h"
#include "toolkit/documents/WTDocumentController.h"
#include "toolkit/tabs/WTTabModel.h"
#include "toolkit/windows/WTMainWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace windowstest {

// A tabbed window whose tabs show a label with their URL string, recording every hook.
class LabelWindowController : public WTMainWindowController {
public:
    using WTMainWindowController::windowDidEnterFullScreen;
    using WTMainWindowController::windowDidExitFullScreen;
    using WTMainWindowController::windowWillEnterFullScreen;
    using WTMainWindowController::windowWillExitFullScreen;

    // One entry a call, in call order, such as "willSwap 1 4" or "didSelect 4". Adding tabs writes
    // here too, so clear it before the step under test.
    QStringList hooks;
    int virginLoads = 0;
    int enteredViewingMode = 0;
    int exitedViewingMode = 0;
    // Makes new content report an error; set it before the tab is added.
    bool failContent = false;
    // An input despite its name: the title handed back whenever the window asks for a new one.
    QString lastTitle;
    // The index of the latest title request; it stays WTNoTabIndex until there is one.
    std::uint64_t lastTitleIndex = WTNoTabIndex;
    // Not owned; null until a tab has been moved in from another window.
    WTMainWindowController* rehomedFrom = nullptr;

    QString defaultType() const override { return QStringLiteral("LabelTab"); }
    WTTabModelFactory tabModelClass() const override {
        return [] { return std::make_unique<WTTabModel>(); };
    }

    // Appends tabs for /project/<name>.
    void addTabs(std::initializer_list<const char*> names) {
        // "a.py" is added as "/project/a.py" and shows up in titles() as "a.py". The error pointer
        // is null, so a failure is not passed on to the caller.
        for (const char* name : names)
            addTabWithContentsOfURLString(QStringLiteral("/project/%1").arg(QLatin1String(name)), QString(),
                                          nullptr);
    }
    QStringList titles() const {
        QStringList list;
        for (WTTabModel* model : tabModels())
            list << model->title();
        return list;
    }

protected:
    std::unique_ptr<QObject> newRepresentedObjectWithContentsOfURLString(const QString& URLString,
                                                                         const QString&,
                                                                         platform::Error* error) override {
        // The failure travels through error alone: the label is returned in either case, so a null
        // result is not the sign of it.
        if (failContent) {
            platform::Error failure;
            failure.domain = QStringLiteral("LabelDomain");
            failure.code = 7;
            failure.failureReason = QStringLiteral("unreadable");
            platform::setError(error, failure);
        }
        return std::make_unique<QLabel>(URLString);
    }
    QString newTitleForRepresentedObjectAtIndex(std::uint64_t index) override {
        lastTitleIndex = index;
        return lastTitle;
    }
    void willAddTabModelAtIndex(std::uint64_t i) override { hooks << QStringLiteral("willAdd %1").arg(i); }
    void didAddTabModelAtIndex(std::uint64_t i) override { hooks << QStringLiteral("didAdd %1").arg(i); }
    void willRemoveTabModelAtIndex(std::uint64_t i) override {
        hooks << QStringLiteral("willRemove %1").arg(i);
    }
    void didRemoveTabModel() override { hooks << QStringLiteral("didRemove"); }
    void willSwapTabModelsAtIndexAndIndex(std::uint64_t i, std::uint64_t j) override {
        hooks << QStringLiteral("willSwap %1 %2").arg(i).arg(j);
    }
    void didSwapTabModelsAtIndexAndIndex(std::uint64_t i, std::uint64_t j) override {
        hooks << QStringLiteral("didSwap %1 %2").arg(i).arg(j);
    }
    // Logs the title of the tab being left, while the "did" hook logs the new index. With no tab
    // selected the entry is "willSelect " with its trailing space.
    void selectedTabIndexWillChange() override {
        hooks << QStringLiteral("willSelect %1")
                     .arg(selectedTabModel() ? selectedTabModel()->title() : QString());
    }
    void selectedTabIndexDidChange() override {
        hooks << QStringLiteral("didSelect %1").arg(selectedTabIndex());
    }
    void windowDidVirginLoad() override { ++virginLoads; }
    void updateUIForEnteringViewingMode() override { ++enteredViewingMode; }
    void updateUIForExitingViewingMode() override { ++exitedViewingMode; }
    // Moves nothing; it only notes the tab's title and the window it came from.
    void rehomeRepresentedObjectOfMovedTabModel(WTTabModel& model, WTMainWindowController& source) override {
        hooks << QStringLiteral("rehome %1").arg(model.title());
        rehomedFrom = &source;
    }
};

// A tabbed document whose window starts with one tab, "start.py".
class LabelDocument : public WTDocument {
public:
    void makeWindowControllers() override {
        auto* controller = new LabelWindowController;
        // Added before the document gets the controller, so the document's window has its tab from
        // the start.
        controller->addTabs({"start.py"});
        addWindowController(controller);
    }
};

class LabelDocumentController : public WTDocumentController {
public:
    // The requested type is ignored: each one gives a LabelDocument.
    platform::Document* makeDocument(const QString&) override { return new LabelDocument; }
};

inline void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    // activateWindow() is only a request to the window system, which may refuse it or answer
    // later; this sets Qt's own idea of the active window at once.
    QApplication::setActiveWindow(window);
}

// Settings of the test's own, a recording presenter, and the application's only document
// controller.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the document controller is made, so settings used from then on are those in
        // the temporary folder and not the user's. The old store is kept for TearDown.
        m_previousSettings = platform::SettingsStore::exchangeInstance(
            std::make_unique<platform::SettingsStore>(m_dir.filePath(QStringLiteral("settings.plist"))));
        m_documents = std::make_unique<LabelDocumentController>();
        // Constructing the controller has to make it the shared instance. If another one is still
        // registered, the test stops here instead of running against the wrong controller.
        ASSERT_EQ(WTDocumentController::instance(), m_documents.get());
    }
    void TearDown() override {
        // The reverse of SetUp: the controller goes first, then posted events run while the test's
        // settings are still in place, and only then does the previous store return.
        m_documents.reset();
        QCoreApplication::processEvents();
        platform::SettingsStore::exchangeInstance(std::move(m_previousSettings));
    }

    // Declared first and so destroyed last, after the members that may still use files in it.
    QTemporaryDir m_dir;
    // In force for the fixture's whole life, from before SetUp until after TearDown.
    platform::ScopedRecordingPresenter m_presenter;
    std::unique_ptr<platform::SettingsStore> m_previousSettings;
    std::unique_ptr<LabelDocumentController> m_documents;
};

} // namespace windowstest
