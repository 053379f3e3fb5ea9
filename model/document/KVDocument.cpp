// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/document/KVDocument.h"

#include "model/document/KVDocumentWindowHost.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "model/support/KVPaths.h"
#include "model/support/KVPlistReader.h"
#include "model/support/ModelLog.h"
#include "platform/FileWriter.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"
#include "toolkit/utils/KVUtilities.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>

namespace {

KVDocument::WindowControllerFactory& windowControllerFactory() {
    static KVDocument::WindowControllerFactory factory;
    return factory;
}

const QString VersionKey = QStringLiteral("version");
const QString BreakpointsKey = QStringLiteral("breakpoints");
const QString BreakpointsEnabledKey = QStringLiteral("breakpointsEnabled");
const QString SourceDirNameKey = QStringLiteral("sourceDirName");
const QString TargetsKey = QStringLiteral("targets");
const QString SelectedTargetNameKey = QStringLiteral("selectedTargetName");
const QString TabsKey = QStringLiteral("tabs");
const QString SelectedTabIndexKey = QStringLiteral("selectedTabIndex");

constexpr qint64 ProjectFileVersion = 2;

// The keys this version reads and writes; the file's other keys are kept as they are.
const QStringList& knownKeys() {
    static const QStringList keys{VersionKey,       BreakpointsKey,     BreakpointsEnabledKey,
                                  SourceDirNameKey, TargetsKey,         SelectedTargetNameKey,
                                  TabsKey,          SelectedTabIndexKey};
    return keys;
}

platform::Error documentError(const QString& reason, const QVariantMap& userInfo = {}) {
    return platform::Error{QStringLiteral("KVDocument"), 0, reason, {}, userInfo};
}

} // namespace

void KVDocument::setWindowControllerFactory(WindowControllerFactory factory) {
    windowControllerFactory() = std::move(factory);
}

KVDocument::KVDocument(QObject* parent)
    : WTDocument(parent), m_breakpoints(std::make_shared<KVBreakpointCollection>()),
      m_sourceDirName(KVUserDefaults::instance().defaultSourceDirName()),
      m_selectedTargetName(QStringLiteral("Default")) {
    auto target = std::make_shared<KVTarget>();
    target->setName(QStringLiteral("Default"));
    m_targets.append(std::move(target));
    updateChangeCount(ChangeCleared);
    registerForNotifications();
    connect(this, &platform::Document::filePathChanged, this, [this] { watchProjectFile(); });
    connect(&m_projectFileMonitor, &KVDiskFileMonitor::fileDidChange, this,
            &KVDocument::projectFileDidChange);
    connect(&m_projectFileMonitor, &KVDiskFileMonitor::fileDidDisappear, this,
            &KVDocument::projectFileDidDisappear);
}

KVDocument::~KVDocument() {
    m_breakpointsObserver.reset();
    undoManager()->removeAllActionsWithTarget(this);
}

bool KVDocument::isHiddenMenuAction(const QString& action) {
    static const QStringList hidden{
        QStringLiteral("duplicateDocument:"),
        QStringLiteral("saveDocumentAs:"),
        QStringLiteral("renameDocument:"),
        QStringLiteral("moveDocument:"),
        QStringLiteral("moveDocumentToUbiquityContainer:"),
        QStringLiteral("revertDocumentToSaved:"),
    };
    return hidden.contains(action);
}

bool KVDocument::validateMenuItem(QAction* item) {
    if (!item)
        return false;
    const bool hidden = isHiddenMenuAction(item->objectName());
    if (hidden)
        item->setVisible(false);
    item->setEnabled(!hidden);
    return !hidden;
}

QString KVDocument::displayName() const {
    return displayNameForWindowHost(windowHost());
}

QString KVDocument::displayNameForWindowHost(const KVDocumentWindowHost* host) const {
    // A file path, not a URL: the name is the file's own, with nothing to unescape.
    const QString name = WTDocument::displayName();
    if (host) {
        if (WTTabModel* tab = host->selectedTabModel(); tab && !tab->title().isEmpty())
            return QStringLiteral("%1 — %2").arg(name, tab->title());
    }
    return name;
}

void KVDocument::makeWindowControllers() {
    if (!windowControllerFactory()) {
        qCWarning(korvaneModelLog, "No window controller factory is registered for project documents.");
        return;
    }
    if (platform::WindowController* controller = windowControllerFactory()())
        addWindowController(controller);
}

void KVDocument::windowControllerDidLoadWindow(platform::WindowController* controller) {
    WTDocument::windowControllerDidLoadWindow(controller);
    if (m_tempTabModels.empty())
        return;
    auto* host = dynamic_cast<KVDocumentWindowHost*>(controller);
    if (!host)
        return;
    TabModels tabs = std::move(m_tempTabModels);
    m_tempTabModels.clear();
    // Restoring is no edit: the window's usual saves after adding a tab are held back meanwhile,
    // so opening a project never writes its file.
    const QScopedValueRollback restoring(m_restoringTabs, true);
    // A tab of a source file that is gone from the disk is not restored (an empty editor would
    // stand for it, or a question about its encoding); the user is told which files are gone.
    // The selection stays on its tab, or goes to the restored tab before it.
    QStringList missing;
    std::uint64_t selected = m_tempSelectedTabIndex;
    std::uint64_t restored = 0;
    for (std::uint64_t index = 0; index < tabs.size(); ++index) {
        std::unique_ptr<KVTabModel>& tab = tabs[index];
        const QString path = host->absolutePathForTabModel(tab.get());
        if (host->isFileOfTabModelMissing(tab.get())) {
            missing.append(path);
            if (index == m_tempSelectedTabIndex)
                selected = restored == 0 ? 0 : restored - 1;
            continue;
        }
        if (index == m_tempSelectedTabIndex)
            selected = restored;
        // A tab whose content cannot be made is still restored, empty.
        platform::Error ignored;
        std::unique_ptr<QObject> content =
            host->newRepresentedObjectWithContentsOfURLStringTypeError(path, tab->type(), &ignored);
        tab->setRepresentedObject(content.release());
        host->addTabModel(std::move(tab));
        ++restored;
    }
    host->setSelectedTabIndex(selected);
    if (!missing.isEmpty())
        host->didSkipTabsOfMissingFiles(missing);
}

void KVDocument::saveToPath(const QString& path, const QString& type, SaveOperation operation,
                            SaveCompletion completion) {
    const platform::Result<void> saved = writeProjectFile(path, type);
    if (saved.ok() && operation != SaveOperationSaveTo) {
        setFileType(type);
        setFilePath(path);
        updateChangeCount(ChangeCleared);
    }
    KVDocumentWindowHost* host = frontWindowHost();
    if (completion) {
        completion(saved);
    } else if (!saved.ok()) {
        // The window tells it with the files that failed in the same command, in one alert. A
        // write held back for another program's change is the subject of its own question.
        if (host) {
            if (!saved.error().userInfo.value(QStringLiteral("changedOnDisk")).toBool())
                host->projectFileWasNotSaved(saved.error());
        } else {
            platform::Alert alert;
            alert.style = platform::Alert::Critical;
            alert.messageText = saved.error().failureReason;
            alert.addButton(tr("OK"));
            platform::Presenter::instance().runModalAlert(alert);
        }
    }
    // The selected file of the window the Save came from. The close question's Save writes
    // every file of the windows next, and names every failure together.
    if (host && !isReviewingUnsavedChanges())
        host->saveSelectedTabModel();
}

platform::Result<void> KVDocument::writeProjectFile(const QString& path, const QString& type) {
    const QString name = QFileInfo(path).fileName();
    if (path.isEmpty())
        return documentError(tr("The project “%1” has no file to be saved to.").arg(fileDisplayName()));
    const bool ownFile = path == filePath();
    if (ownFile) {
        // A change of another program that the watch has not reported yet is looked at first:
        // it is read in, or asked about, or said, before anything is written over it.
        const ProjectFileState before = m_projectFileState;
        if (m_projectFileQuestionHeld)
            askAboutProjectFileChange(true);
        m_projectFileMonitor.checkBeforeWriting(path);
        if (m_projectFileState == ProjectFileState::InStep)
            m_projectFileMonitor.checkGoneBeforeWriting(path);
        if (m_projectFileState == ProjectFileState::Asking ||
            (before == ProjectFileState::InStep && m_projectFileState != ProjectFileState::InStep)) {
            const QString reason = tr("The project file “%1” was changed by another program since Korvane "
                                      "read it, and was not saved over those changes.")
                                       .arg(name);
            qCWarning(korvaneModelLog, "%s", qUtf8Printable(reason));
            return documentError(reason,
                                 {{QStringLiteral("path"), path}, {QStringLiteral("changedOnDisk"), true}});
        }
    }
    const platform::Result<QByteArray> data = dataOfType(type);
    if (!data.ok())
        return data.error();
    // The old file is replaced only once the whole new one is on disk.
    const platform::Result<void> written = platform::writeFileAtomically(path, data.value());
    if (!written.ok()) {
        const QString reason =
            tr("The project “%1” could not be saved: %2").arg(name, written.error().failureReason);
        qCWarning(korvaneModelLog, "%s", qUtf8Printable(reason));
        return documentError(reason, {{QStringLiteral("path"), path}});
    }
    if (ownFile) {
        // What is on disk now is the project as it is here.
        m_projectFileMonitor.noteContents(path, data.value());
        m_projectFileState = ProjectFileState::InStep;
        m_changeCountMarkedForProjectFile.reset();
    }
    return {};
}

// ---- The project file changed by another program -------------------------------------------

void KVDocument::watchProjectFile() {
    const QString path = filePath();
    m_projectFileMonitor.setWatchedPaths(path.isEmpty() ? QStringList() : QStringList{path});
    m_projectFileState = ProjectFileState::InStep;
    m_projectFileQuestionHeld = false;
    m_changeCountMarkedForProjectFile.reset();
}

void KVDocument::checkProjectFileOnDisk() {
    if (m_projectFileQuestionHeld)
        askAboutProjectFileChange();
    m_projectFileMonitor.checkAll();
}

bool KVDocument::hasOwnUnsavedChanges() const {
    return isDocumentEdited() &&
           !(m_changeCountMarkedForProjectFile && *m_changeCountMarkedForProjectFile == changeCount());
}

void KVDocument::markEditedForProjectFile() {
    if (isDocumentEdited())
        return;
    updateChangeCount(ChangeDone);
    m_changeCountMarkedForProjectFile = changeCount();
}

void KVDocument::projectFileDidChange(const QString& path) {
    if (path != filePath() || m_projectFileState == ProjectFileState::Asking)
        return;
    if (hasOwnUnsavedChanges())
        askAboutProjectFileChange();
    else
        readProjectFileAgain();
}

void KVDocument::projectFileDidDisappear(const QString& path) {
    if (path != filePath() || m_projectFileState == ProjectFileState::Asking)
        return;
    m_projectFileState = ProjectFileState::Gone;
    markEditedForProjectFile();
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText =
        tr("The project file “%1” was deleted or moved by another program.").arg(QFileInfo(path).fileName());
    alert.informativeText = tr("The project stays open here as it was, unsaved. The next save of the project "
                               "(File ▸ Save, a run or a search) writes it again at “%1”.")
                                .arg(KVTildeAbbreviatedPath(path));
    alert.addButton(tr("OK"));
    presentProjectFileAlert(alert, {});
}

void KVDocument::readProjectFileAgain() {
    const QString path = filePath();
    const QString sourceDirNameShown = m_sourceDirName;
    const platform::Result<void> read =
        revertToContentsOfFile(path, fileType().isEmpty() ? ProjectFileType : fileType());
    if (!read.ok()) {
        m_projectFileState = ProjectFileState::Unreadable;
        markEditedForProjectFile();
        platform::Alert alert;
        alert.style = platform::Alert::Warning;
        alert.messageText = tr("The project file “%1” was changed by another program and can’t be read.")
                                .arg(QFileInfo(path).fileName());
        alert.informativeText =
            read.error().description() + QStringLiteral("\n\n") +
            tr("The project stays open here as it was, unsaved. The next save of the project (File ▸ Save, "
               "a run or a search) writes it over that file.");
        alert.addButton(tr("OK"));
        presentProjectFileAlert(alert, {});
        return;
    }
    m_projectFileState = ProjectFileState::InStep;
    m_changeCountMarkedForProjectFile.reset();
    // The window keeps the tabs it shows; those of the file are restored only at an open. So
    // does it keep its source folder, which the tabs' paths and the unsaved text are in: a new
    // name is written back as read and takes effect when the project opens again.
    m_sourceDirNameRead.reset();
    if (!windowHosts().isEmpty()) {
        m_tempTabModels.clear();
        m_tempSelectedTabIndex = 0;
        if (m_sourceDirName != sourceDirNameShown) {
            m_sourceDirNameRead = m_sourceDirName;
            m_sourceDirName = sourceDirNameShown;
        }
    }
    for (KVDocumentWindowHost* host : windowHosts())
        host->didSetBreakpoints();
    Q_EMIT projectFileWasReadAgain();
    Q_EMIT breakpointsChanged();
    Q_EMIT breakpointsEnabledChanged();
    Q_EMIT selectedTargetNameChanged();
}

void KVDocument::askAboutProjectFileChange(bool evenIfNotShown) {
    m_projectFileState = ProjectFileState::Asking;
    // Asked over minimised windows, the question would be answered without the project in sight:
    // it waits until a window is shown again, or a save of the project comes first.
    const QList<platform::WindowController*> controllers = windowControllers();
    m_projectFileQuestionHeld =
        !evenIfNotShown && !controllers.isEmpty() &&
        std::none_of(controllers.cbegin(), controllers.cend(), [](platform::WindowController* controller) {
            const QWidget* shown = controller->isWindowLoaded() ? controller->window() : nullptr;
            return shown && shown->isVisible() && !shown->isMinimized();
        });
    if (m_projectFileQuestionHeld)
        return;
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText =
        tr("The project file “%1” was changed by another program.").arg(QFileInfo(filePath()).fileName());
    alert.informativeText =
        tr("The project has changes here that are not saved. Keep them, and the next save replaces what "
           "the other program wrote, or reload the project file and drop them.");
    alert.addButton(tr("Keep Changes"));
    alert.addButton(tr("Reload"));
    const QPointer<KVDocument> self(this);
    presentProjectFileAlert(alert, [self](int code) {
        if (!self || self->m_projectFileState != ProjectFileState::Asking)
            return;
        // Kept: the change is seen, and the next save goes over it.
        self->m_projectFileState = ProjectFileState::InStep;
        if (code == platform::AlertSecondButtonReturn)
            self->readProjectFileAgain();
    });
}

void KVDocument::presentProjectFileAlert(const platform::Alert& alert, std::function<void(int)> completion) {
    platform::WindowController* front = nullptr;
    for (platform::WindowController* controller : windowControllers()) {
        if (controller->isWindowLoaded() && (!front || controller->window()->isActiveWindow()))
            front = controller;
    }
    platform::Presenter::instance().beginAlertSheet(alert, front ? front->window() : nullptr,
                                                    std::move(completion));
}

platform::Result<QByteArray> KVDocument::dataOfType(const QString& type) {
    platform::Error error;
    QByteArray data = projPlistDataOfTypeError(type, &error);
    if (data.isNull())
        return error;
    return data;
}

platform::Result<void> KVDocument::readFromData(const QByteArray& data, const QString& type) {
    platform::Error error;
    if (!readProjPlistFromDataOfTypeError(data, type, &error))
        return error;
    return {};
}

QByteArray KVDocument::projPlistDataOfTypeError(const QString& type, platform::Error* error) {
    QVariantMap dict;
    if (!storeProjPlistOfTypeInDictError(type, dict, error))
        return QByteArray();
    return KVPlistDataFromObject(dict, error);
}

bool KVDocument::readProjPlistFromDataOfTypeError(const QByteArray& data, const QString& type,
                                                  platform::Error* error) {
    platform::Error parseError;
    const QVariant plist = KVPlistObjectFromData(data, &parseError);
    if (!plist.isValid()) {
        platform::Error notAProject = documentError(parseError.failureReason, parseError.userInfo);
        notAProject.code = NotAProjectFileErrorCode;
        platform::setError(error, notAProject);
        return false;
    }
    if (plist.typeId() != QMetaType::QVariantMap) {
        platform::Error notAProject = documentError(tr("The project file holds no dictionary."));
        notAProject.code = NotAProjectFileErrorCode;
        platform::setError(error, notAProject);
        return false;
    }
    const QVariantMap dict = plist.toMap();
    // A newer file may hold what this version would drop or misread at its next save: it is
    // not opened rather than written back in the older form.
    if (const std::optional<qint64> version = KVPlistReader::asInteger(dict.value(VersionKey));
        version && *version > ProjectFileVersion) {
        platform::setError(error,
                           documentError(tr("The project file was written by a newer version of Korvane "
                                            "(file version %1; this version reads version %2 and older).")
                                             .arg(*version)
                                             .arg(ProjectFileVersion),
                                         {{QStringLiteral("version"), *version}}));
        return false;
    }
    // A binary file may hold text the XML form cannot carry (a NUL character, say): such a
    // project could be opened but never saved, so it is not opened.
    platform::Error unwritable;
    if (KVPlistDataFromObject(dict, &unwritable).isNull()) {
        platform::setError(
            error, documentError(tr("The project file holds a value that this version cannot save: %1")
                                     .arg(unwritable.failureReason)));
        return false;
    }
    if (!readProjPlistOfTypeInDictError(type, dict, error))
        return false;
    updateChangeCount(ChangeCleared);
    return true;
}

bool KVDocument::storeProjPlistOfTypeInDictError(const QString&, QVariantMap& dict, platform::Error*) const {
    dict.insert(VersionKey, ProjectFileVersion);
    dict.insert(BreakpointsKey,
                m_breakpoints ? m_breakpoints->asPlist() : KVBreakpointCollection().asPlist());
    dict.insert(BreakpointsEnabledKey, m_breakpointsEnabled);
    if (m_sourceDirNameRead)
        dict.insert(SourceDirNameKey, *m_sourceDirNameRead);
    else if (!m_sourceDirName.isNull())
        dict.insert(SourceDirNameKey, m_sourceDirName);
    QVariantList targets;
    for (const std::shared_ptr<KVTarget>& target : m_targets) {
        if (target)
            targets.append(target->asPlist());
    }
    dict.insert(TargetsKey, targets);
    if (!m_selectedTargetName.isNull())
        dict.insert(SelectedTargetNameKey, m_selectedTargetName);
    QVariantList tabs;
    QVariant selectedTabIndex = qint64(0);
    if (!m_tempTabModels.empty()) {
        // Tabs read from the file that no window has taken yet are kept, not dropped.
        for (const std::unique_ptr<KVTabModel>& tab : m_tempTabModels)
            tabs.append(tab->asPlist());
        selectedTabIndex = KVPlistUnsigned(m_tempSelectedTabIndex);
    } else if (KVDocumentWindowHost* host = windowHost()) {
        // The tabs of the project's other windows follow the first window's, so they come back
        // when the project opens again.
        for (KVDocumentWindowHost* each : windowHosts()) {
            for (WTTabModel* tab : each->tabModels()) {
                if (auto* kvTab = qobject_cast<KVTabModel*>(tab))
                    tabs.append(kvTab->asPlist());
            }
        }
        selectedTabIndex = KVPlistUnsigned(host->selectedTabIndex());
    }
    dict.insert(TabsKey, tabs);
    dict.insert(SelectedTabIndexKey, selectedTabIndex);
    for (auto it = m_otherKeys.begin(); it != m_otherKeys.end(); ++it)
        dict.insert(it.key(), it.value());
    return true;
}

bool KVDocument::isAcceptableSourceDirName(const QString& name) {
    // "" and "." would make the project's own folder the source folder, and ".." its parent.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool KVDocument::readProjPlistOfTypeInDictError(const QString&, const QVariantMap& dict, platform::Error*) {
    KVPlistReadScope scope(QStringLiteral("project file"));
    const KVPlistReader reader(dict, "KVDocument");

    m_breakpoints = std::make_shared<KVBreakpointCollection>(
        KVBreakpointCollection::fromPlist(reader.dictionary(BreakpointsKey).value_or(QVariantMap())));
    m_breakpointsEnabled = reader.boolean(BreakpointsEnabledKey).value_or(false);

    // The source folder's name decides where source files are written, so it must stay a
    // folder beside the project file.
    const std::optional<QString> sourceDirName = reader.string(SourceDirNameKey);
    if (!sourceDirName) {
        m_sourceDirName = QStringLiteral("source");
    } else if (sourceDirName->isEmpty() || isAcceptableSourceDirName(*sourceDirName)) {
        // An empty name stands for the default folder name of the settings.
        m_sourceDirName = *sourceDirName;
    } else {
        reader.recordProblem(SourceDirNameKey,
                             "is not a single folder name; the default source folder is used");
        // The default comes from the settings, which may hold no usable name either: a project
        // then keeps "source", which every save writes the same way.
        const QString fallback = KVUserDefaults::instance().defaultSourceDirName();
        m_sourceDirName =
            !fallback.isEmpty() && isAcceptableSourceDirName(fallback) ? fallback : QStringLiteral("source");
    }

    m_targets.clear();
    for (const QVariant& element : reader.array(TargetsKey).value_or(QVariantList())) {
        if (const std::optional<QVariantMap> target = KVPlistReader::asDictionary(element))
            m_targets.append(KVTarget::fromPlist(*target));
        else
            reader.recordProblem(TargetsKey, "holds an element that is no dictionary");
    }

    m_selectedTargetName = reader.stringOrNull(SelectedTargetNameKey);

    m_tempTabModels.clear();
    for (const QVariant& element : reader.array(TabsKey).value_or(QVariantList())) {
        if (const std::optional<QVariantMap> tab = KVPlistReader::asDictionary(element))
            m_tempTabModels.push_back(KVTabModel::fromPlist(*tab));
        else
            reader.recordProblem(TabsKey, "holds an element that is no dictionary");
    }

    m_tempSelectedTabIndex = reader.unsignedInteger(SelectedTabIndexKey).value_or(0);

    m_otherKeys.clear();
    for (auto it = dict.begin(); it != dict.end(); ++it) {
        if (!knownKeys().contains(it.key()))
            m_otherKeys.insert(it.key(), it.value());
    }
    return true;
}

platform::Result<void> KVDocument::revertToContentsOfFile(const QString& path, const QString& type) {
    platform::Result<void> reverted = WTDocument::revertToContentsOfFile(path, type);
    if (!reverted.ok())
        qCWarning(korvaneModelLog, "%s", qUtf8Printable(reverted.error().description()));
    return reverted;
}

platform::Alert KVDocument::alertForFailedOpen(const QString& path, const platform::Error& error) {
    platform::Alert alert;
    alert.style = platform::Alert::Critical;
    const QFileInfo file(path);
    const bool notAProject =
        error.domain == QLatin1String("KVDocument") && error.code == NotAProjectFileErrorCode;
    if (notAProject && file.suffix() != ProjectFileType) {
        // Opened by mistake (a source file, say): what it is not comes first, the detail after.
        alert.messageText = tr("“%1” is not a Korvane project.").arg(file.fileName());
        alert.informativeText =
            tr("A Korvane project is a file whose name ends in “.%1”, which Korvane writes "
               "when it makes a new project. This file is not one.")
                .arg(ProjectFileType) +
            QStringLiteral("\n\n") + error.description();
    } else {
        // What is not named as a project (a pipe, a device, a folder given by mistake) is not
        // called one.
        alert.messageText = file.suffix() == ProjectFileType
                                ? tr("The project “%1” could not be opened.").arg(file.fileName())
                                : tr("“%1” could not be opened.").arg(file.fileName());
        alert.informativeText = notAProject ? tr("Its project file is damaged or is not a project file.") +
                                                  QStringLiteral("\n\n") + error.description()
                                            : error.description();
    }
    alert.addButton(tr("OK"));
    return alert;
}

void KVDocument::registerForNotifications() {
    m_breakpointsObserver = platform::NotificationCenter::instance().addObserver(
        KVBreakpointsDidChangeNotification, this, this,
        [this](const platform::Notification& notification) { breakpointsDidChange(notification); });
}

void KVDocument::breakpointsDidChange(const platform::Notification&) {
    updateChangeCount(ChangeDone);
}

platform::WindowController* KVDocument::mainWindowController() const {
    const QList<platform::WindowController*> controllers = windowControllers();
    return controllers.isEmpty() ? nullptr : controllers.first();
}

KVDocumentWindowHost* KVDocument::windowHost() const {
    return dynamic_cast<KVDocumentWindowHost*>(mainWindowController());
}

QList<KVDocumentWindowHost*> KVDocument::windowHosts() const {
    QList<KVDocumentWindowHost*> hosts;
    for (platform::WindowController* controller : windowControllers()) {
        if (auto* host = dynamic_cast<KVDocumentWindowHost*>(controller))
            hosts.append(host);
    }
    return hosts;
}

KVDocumentWindowHost* KVDocument::frontWindowHost() const {
    for (platform::WindowController* controller : windowControllers()) {
        auto* host = dynamic_cast<KVDocumentWindowHost*>(controller);
        if (host && controller->isWindowLoaded() && controller->window()->isActiveWindow())
            return host;
    }
    return windowHost();
}

void KVDocument::setBreakpoints(std::shared_ptr<KVBreakpointCollection> breakpoints) {
    if (breakpoints == m_breakpoints)
        return;
    // The undo puts back a copy, so later edits in place of the new collection cannot reach it.
    std::shared_ptr<KVBreakpointCollection> previous =
        m_breakpoints ? std::make_shared<KVBreakpointCollection>(m_breakpoints->copy()) : nullptr;
    undoManager()->registerUndo(this, [this, previous] { setBreakpoints(previous); });
    m_breakpoints = std::move(breakpoints);
    // An undo or redo counts its own change; counting it here too would cancel the count out
    // and leave an undone change looking saved.
    if (!undoManager()->isUndoing() && !undoManager()->isRedoing())
        updateChangeCount(ChangeDone);
    for (KVDocumentWindowHost* host : windowHosts())
        host->didSetBreakpoints();
    Q_EMIT breakpointsChanged();
}

void KVDocument::setBreakpointsEnabled(bool enabled) {
    if (enabled == m_breakpointsEnabled)
        return;
    m_breakpointsEnabled = enabled;
    updateChangeCount(ChangeDone);
    Q_EMIT breakpointsEnabledChanged();
}

void KVDocument::setSelectedTargetName(const QString& name) {
    if (name == m_selectedTargetName && name.isNull() == m_selectedTargetName.isNull())
        return;
    m_selectedTargetName = name;
    updateChangeCount(ChangeDone);
    Q_EMIT selectedTargetNameChanged();
}

std::shared_ptr<KVTarget> KVDocument::selectedTarget() const {
    if (m_selectedTargetName.isNull())
        return nullptr;
    for (const std::shared_ptr<KVTarget>& target : m_targets) {
        if (target && target->name() == m_selectedTargetName)
            return target;
    }
    return nullptr;
}
