// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/breakpoints/KVBreakpointCollection.h"
#include "model/project/KVTarget.h"
#include "model/support/KVDiskFileMonitor.h"
#include "model/tabs/KVTabModel.h"
#include "platform/NotificationCenter.h"
#include "platform/Presenter.h"
#include "toolkit/documents/WTDocument.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KVDocumentWindowHost;
class QAction;
class QWidget;

namespace platform {
class WindowController;
}

// The project document: one project, stored in one project file (an XML property list) and
// shown in one workspace window. It owns the targets and the selected target's name, the
// breakpoint collection and whether runs use it, the source folder's name, and, from reading
// the file until the window has loaded, the saved tabs.
//
// The window controller is made by the factory the application registers at start, so the
// model layer never names the workspace:
//
//   KVDocument::setWindowControllerFactory([] { return new KVMainWindowController; });
//
// Breakpoint edits are undone by putting back a deep copy of the whole collection: before an
// edit in place, the editor replaces the collection with a copy of itself,
//
//   doc->setBreakpoints(std::make_shared<KVBreakpointCollection>(doc->breakpoints()->copy()));
//   doc->breakpoints()->addBreakpoint(breakpoint);
//   platform::NotificationCenter::instance().post(KVBreakpointsDidChangeNotification, doc);
//
// The project file is watched while the project is open: a change another program made (a
// hand edit, a checkout) is read in when the project has no unsaved changes here, and asks Keep
// Changes / Reload when it has; a file that is deleted, or changed into one that cannot be read,
// is said to the user, and is not written again until the user saves the project (a Save, a run
// or a search), never by the window keeping its tab list. No write goes over a change the
// window has not seen.
//
// A project file that cannot be read fails the open and is left as it is; it is never read
// as an empty project that the next save would write over it. Nor does a file of a newer
// version open: saving it in this version's form could lose what it holds. Keys of the file
// that this version does not know are written back unchanged at every save.
class KVDocument : public WTDocument {
    Q_OBJECT

public:
    using WindowControllerFactory = std::function<platform::WindowController*()>;
    using Targets = QList<std::shared_ptr<KVTarget>>;
    using TabModels = std::vector<std::unique_ptr<KVTabModel>>;

    // The project file's document type and extension.
    static inline const QString ProjectFileType = QStringLiteral("korvane");
    // The code of the error of data that is no project file at all (no property list, or one
    // without a dictionary at its top).
    static constexpr qint64 NotAProjectFileErrorCode = 1;

    static void setWindowControllerFactory(WindowControllerFactory factory);

    // A new project (see the .cpp); opening a file then replaces it with the file's contents.
    explicit KVDocument(QObject* parent = nullptr);
    ~KVDocument() override;

    // Hides and disables Duplicate, Save As, Rename, Move To, Move to iCloud and Revert to
    // Saved (by the action's object name, the command's selector such as "saveDocumentAs:");
    // every other item is enabled. Answers whether the item is enabled.
    static bool validateMenuItem(QAction* item);
    static bool isHiddenMenuAction(const QString& action);
    bool wantsCustomDisplayName() const { return true; }
    // The title bar shows no autosave or versions control.
    bool shouldShowAutosaveButtonForWindow(QWidget*) const { return false; }

    // The project file's name, and "name — tab title" while a tab with a title is selected
    // (in the first window).
    QString displayName() const override;
    // The same for the tab selected in that window.
    QString displayNameForWindowHost(const KVDocumentWindowHost* host) const;

    // One window controller from the registered factory (none without a factory).
    void makeWindowControllers() override;
    // Restores the saved tabs into the window that has just loaded.
    void windowControllerDidLoadWindow(platform::WindowController* controller) override;
    // True while the saved tabs are being added to the window: the window then does not save
    // the project for each tab it adds.
    bool isRestoringTabs() const { return m_restoringTabs; }

    // Writes the project file, then saves the selected source tab's file. A failed save leaves
    // the old file as it was and the document edited; the failure goes to the completion, or to
    // the window (which tells the user) when there is none.
    void saveToPath(const QString& path, const QString& type, SaveOperation operation,
                    SaveCompletion completion) override;

    platform::Result<QByteArray> dataOfType(const QString& type) override;
    platform::Result<void> readFromData(const QByteArray& data, const QString& type) override;

    // The project file's data; null data and the error when it cannot be written.
    QByteArray projPlistDataOfTypeError(const QString& type, platform::Error* error);
    // Reads the project file's data (XML or binary) and marks the document unedited. Data that
    // is not a property list, whose top level is no dictionary, or whose "version" is newer than
    // this version writes, changes nothing and answers false.
    bool readProjPlistFromDataOfTypeError(const QByteArray& data, const QString& type,
                                          platform::Error* error);
    // Writes the project's keys into `dict`.
    bool storeProjPlistOfTypeInDictError(const QString& type, QVariantMap& dict,
                                         platform::Error* error) const;
    // Replaces the fields from the project dictionary, without undo and without signals.
    bool readProjPlistOfTypeInDictError(const QString& type, const QVariantMap& dict, platform::Error* error);

    // Reads the file again; when it cannot be read, logs why and keeps the document as it is.
    // The window's tabs are not rebuilt.
    platform::Result<void> revertToContentsOfFile(const QString& path, const QString& type) override;

    // What the user is shown when opening the project file at `path` failed with `error`:
    // "The project “name” could not be opened." with the reason (the parse error's line and
    // column) as informative text; a file that is no project file and is not named as one is
    // said to be no Korvane project.
    static platform::Alert alertForFailedOpen(const QString& path, const platform::Error& error);

    // Looks at the project file now (the window came to the front).
    void checkProjectFileOnDisk();
    // True while a change of the project file by another program waits for the user: the
    // question about it is up, or the file is gone or cannot be read since it changed. The
    // window's keeping of its tab list writes nothing then.
    bool isProjectFileChangeUnresolved() const { return m_projectFileState != ProjectFileState::InStep; }

    void registerForNotifications();
    void breakpointsDidChange(const platform::Notification& notification);

    // The first window controller; none without one.
    platform::WindowController* mainWindowController() const;
    // The window host of the first window controller; none when it is none or no host.
    KVDocumentWindowHost* windowHost() const;
    // The hosts of every window of the project, the first window's first.
    QList<KVDocumentWindowHost*> windowHosts() const;
    // The host of the project's active window, else the first.
    KVDocumentWindowHost* frontWindowHost() const;

    const std::shared_ptr<KVBreakpointCollection>& breakpoints() const { return m_breakpoints; }
    // Replaces the collection (nothing happens for the one held), undoably through a deep copy
    // of the one replaced; marks the document edited and refreshes the window's list.
    void setBreakpoints(std::shared_ptr<KVBreakpointCollection> breakpoints);

    bool breakpointsEnabled() const { return m_breakpointsEnabled; }
    // Marks the document edited when the value changes; no undo.
    void setBreakpointsEnabled(bool enabled);

    const QString& sourceDirName() const { return m_sourceDirName; }
    void setSourceDirName(const QString& name) {
        m_sourceDirName = name;
        m_sourceDirNameRead.reset();
    }
    // A name the project file may give its source folder: one folder beside the project file
    // (not empty, ".", ".." or a path).
    static bool isAcceptableSourceDirName(const QString& name);

    const Targets& targets() const { return m_targets; }
    void setTargets(Targets targets) { m_targets = std::move(targets); }

    const QString& selectedTargetName() const { return m_selectedTargetName; }
    // Marks the document edited unless the name is the one held.
    void setSelectedTargetName(const QString& name);
    // The first target of that name; none when no name matches or none is selected.
    std::shared_ptr<KVTarget> selectedTarget() const;

    // The tabs read from the project file, until the window has loaded.
    const TabModels& tempTabModels() const { return m_tempTabModels; }
    void setTempTabModels(TabModels tabModels) { m_tempTabModels = std::move(tabModels); }
    std::uint64_t tempSelectedTabIndex() const { return m_tempSelectedTabIndex; }
    void setTempSelectedTabIndex(std::uint64_t index) { m_tempSelectedTabIndex = index; }

Q_SIGNALS:
    // The project file was read again (another program changed it): targets, breakpoints and
    // settings are new objects.
    void projectFileWasReadAgain();
    void breakpointsChanged();
    void breakpointsEnabledChanged();
    void selectedTargetNameChanged();

private:
    enum class ProjectFileState {
        InStep,     // the file holds what was last read or written here
        Asking,     // changed by another program; the user is asked to keep or reload
        Unreadable, // changed into what cannot be read; the user was told
        Gone,       // deleted or moved away; the user was told
    };

    platform::Result<void> writeProjectFile(const QString& path, const QString& type);
    // Watches the project file at its current path (after an open, a save elsewhere, a move).
    void watchProjectFile();
    void projectFileDidChange(const QString& path);
    void projectFileDidDisappear(const QString& path);
    // Reads the changed file in; one that cannot be read is said and leaves the project as it is.
    void readProjectFileAgain();
    // Held while every window of the project is minimised, unless `evenIfNotShown` (a save).
    void askAboutProjectFileChange(bool evenIfNotShown = false);
    // The project counts as unsaved (closing asks) while its file is gone or unreadable.
    void markEditedForProjectFile();
    // Unsaved changes of the user's, not only the mark of a gone or unreadable file.
    bool hasOwnUnsavedChanges() const;
    void presentProjectFileAlert(const platform::Alert& alert, std::function<void(int)> completion);

    std::shared_ptr<KVBreakpointCollection> m_breakpoints;
    bool m_breakpointsEnabled = false;
    QString m_sourceDirName;
    Targets m_targets;
    QString m_selectedTargetName;
    TabModels m_tempTabModels;
    std::uint64_t m_tempSelectedTabIndex = 0;
    // The file's keys this version does not know, written back as they were read.
    QVariantMap m_otherKeys;
    bool m_restoringTabs = false;
    platform::ObserverToken m_breakpointsObserver;
    KVDiskFileMonitor m_projectFileMonitor;
    ProjectFileState m_projectFileState = ProjectFileState::InStep;
    bool m_projectFileQuestionHeld = false; // changed while every window was minimised
    // The change count once the project was marked unsaved for a gone or unreadable file.
    std::optional<int> m_changeCountMarkedForProjectFile;
    // A source folder name read in while the window shows the old folder: written as read.
    std::optional<QString> m_sourceDirNameRead;
};
