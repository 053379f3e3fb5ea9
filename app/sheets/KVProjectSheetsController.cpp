// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/sheets/KVProjectSheetsController.h"

#include "app/application/AppLog.h"
#include "app/sheets/KVFileWindowController.h"
#include "app/sheets/KVProjectSheetsHost.h"
#include "app/sheets/KVProjectWindowController.h"
#include "model/document/KVDocument.h"
#include "model/locations/KVFileLocation.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/DocumentController.h"
#include "platform/FileWriter.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "workspace/filesystem/KVFilesystemTrash.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Leads the user through making a project or a source file, as chains of sheets whose end
// callbacks start the next step. A project goes from name sheet to folder panel, to a replace
// question if the place is taken, and then to the disk; a file skips the panel. Cancelling a later
// step or failing goes back to an earlier one, and the sheet controllers live on between steps
// until an orderOut method destroys them. Callbacks from the presenter check a QPointer to this
// object, while queued jobs use it directly and are cancelled by the destructor.
const QString SourceCodeFileTabType = QStringLiteral("KVTabModelTypeSourceCodeFile");

bool itemExistsAt(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and says no for a link whose target is missing; isSymLink() catches
    // that one, which would still be in the way of a new item.
    return info.exists() || info.isSymLink();
}

// Makes the folder and the ones above it that are missing, noting each one it made (so that
// a failure later can take them away again); the system's reason when one cannot be made.
std::optional<QString> makeFolders(const QString& path, QStringList* made) {
    QStringList missing;
    // Climbs until something exists, putting each parent in front. With only /a present, /a/b/c
    // gives the list /a/b, /a/b/c, the order in which mkdir() can make them.
    for (QString at = QDir::cleanPath(path); !itemExistsAt(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        // The top of a path is its own parent; without this stop the climb would not end there.
        if (at == QFileInfo(at).path())
            break;
    }
    for (const QString& folder : missing) {
        // The process's umask takes its bits from 0777. On failure `made` holds just the folders
        // made before this one, which is what the caller has to remove.
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        made->append(folder);
    }
    // Something that exists but is no folder ends the climb at once with nothing to make, and
    // shows up only here.
    if (!QFileInfo(path).isDir())
        return QString::fromLocal8Bit(std::strerror(ENOTDIR));
    return std::nullopt;
}

// Takes away what a failed New Project made: its file, then its folders, deepest first (a
// folder that holds anything else stays).
void removeMadeItems(const QStringList& files, const QStringList& folders) {
    // Files go first, since rmdir() takes only empty folders. A file that was never written just
    // makes remove() return false, so callers may list it anyway.
    for (const QString& file : files)
        QFile::remove(file);
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        QDir().rmdir(*it);
}

// The replace question for the item at `path`: "Cancel" answers 1, "Replace" 0.
platform::Alert replaceAlert(const QString& path) {
    // For /home/u/work/demo the question names "demo" and the explanation names its folder,
    // "work".
    const QFileInfo info(path);
    platform::Alert alert;
    alert.style = platform::Alert::Critical;
    alert.messageText = QCoreApplication::translate("KVProjectSheetsController",
                                                    "“%1” already exists. Do you want to replace it?")
                            .arg(info.fileName());
    alert.informativeText =
        QCoreApplication::translate("KVProjectSheetsController",
                                    "A file or folder with the same name already exists in the "
                                    "folder %1. Replacing it will overwrite its current contents.")
            .arg(QFileInfo(info.absolutePath()).fileName());
    alert.addButton(QCoreApplication::translate("KVProjectSheetsController", "Cancel"),
                    platform::AlertDefaultReturn);
    alert.addButton(QCoreApplication::translate("KVProjectSheetsController", "Replace"),
                    platform::AlertAlternateReturn);
    return alert;
}

void runFailureAlert(const QString& title, const QString& message) {
    platform::Alert alert;
    alert.messageText = title;
    alert.informativeText = message;
    alert.addButton(QCoreApplication::translate("KVProjectSheetsController", "OK"));
    platform::Presenter::instance().runModalAlert(alert);
}

// Moves an old item out of the way; false after telling the user why it could not.
bool moveOldItemToTrash(const QString& path, const QString& name) {
    // Nothing at the path is a success, so the callers need not look first.
    if (!itemExistsAt(path))
        return true;
    const auto trashed = KVMoveItemToTrash(path);
    if (trashed)
        return true;
    qCWarning(korvaneAppLog, "%s", qUtf8Printable(trashed.error().description()));
    runFailureAlert(
        QCoreApplication::translate("KVProjectSheetsController", "Could not overwrite “%1”").arg(name),
        trashed.error().description());
    return false;
}

} // namespace

QString KVProjectSheetsController::templatePath() {
    // A path in Qt's resource system, so the resources must be registered before it can be opened.
    return QStringLiteral(":/templates/main.py");
}

KVProjectSheetsController::KVProjectSheetsController(KVProjectSheetsHost* host, QObject* parent)
    : QObject(parent), m_host(host) {}

KVProjectSheetsController::~KVProjectSheetsController() {
    platform::cancelMainQueueJobs(this);
}

QWidget* KVProjectSheetsController::projectSheetOrHostWindow() const {
    // While the name sheet is on screen, panels and questions attach to it and not to the window
    // beneath it.
    if (m_projectWindowController && m_projectWindowController->window()->isVisible())
        return m_projectWindowController->window();
    return m_host->sheetsHostWindow();
}

QWidget* KVProjectSheetsController::fileSheetOrHostWindow() const {
    if (m_fileWindowController && m_fileWindowController->window()->isVisible())
        return m_fileWindowController->window();
    return m_host->sheetsHostWindow();
}

// ---- New Project ----

void KVProjectSheetsController::editProject(QObject*) {
    runNewProjectSheet();
}

void KVProjectSheetsController::runNewProjectSheet() {
    // A controller left from an earlier step is used again, so coming back from the folder panel
    // or a failure shows the same sheet.
    if (!m_projectWindowController)
        m_projectWindowController = std::make_unique<KVProjectWindowController>();
    platform::Presenter::instance().beginSheet(m_projectWindowController->window(),
                                               m_host->sheetsHostWindow(), [self = QPointer(this)](int code) {
                                                   if (self)
                                                       self->newProjectSheetDidEndReturnCode(code);
                                               });
}

void KVProjectSheetsController::newProjectSheetDidEndReturnCode(int returnCode) {
    // Any code but 1 gives up the project and closes the host window as well; a project that was
    // made passes false and keeps the window.
    if (returnCode == 1 && m_projectWindowController)
        runProjectSavePanelWithName(m_projectWindowController->projParams().name);
    else
        orderOutNewProjectSheet(true);
}

void KVProjectSheetsController::orderOutNewProjectSheet(bool closeWindow) {
    // Put off to a later turn because this is reached from the callbacks of sheets, and the job
    // destroys the controller behind the name sheet. It hides the window first and then lets the
    // controller go.
    platform::runOnMainQueueAfterCancellable(0, this, [this, closeWindow] {
        if (m_projectWindowController)
            m_projectWindowController->window()->hide();
        m_projectWindowController.reset();
        if (closeWindow) {
            m_host->closeSheetsHostWindow();
            // Leaves at once, so nothing here is touched after the host window was told to close.
            return;
        }
        // One more turn lets the hiding be dealt with before the host window is raised and the
        // editor gets the focus.
        platform::runOnMainQueueAfterCancellable(0, this, [this] {
            if (QWidget* window = m_host->sheetsHostWindow()) {
                window->raise();
                window->activateWindow();
            }
            m_host->focusSelectedSourceEditor();
        });
    });
}

void KVProjectSheetsController::runProjectSavePanelWithName(const QString& name) {
    platform::Presenter::instance().beginChooseFolderSheet(
        projectSheetOrHostWindow(), tr("Choose a Folder for the New Project"), tr("Create"),
        [self = QPointer(this), name](const QString& folder) {
            if (!self)
                return;
            // An empty folder means the panel was cancelled, so the name sheet comes back.
            if (folder.isEmpty()) {
                self->runNewProjectSheet();
                return;
            }
            // The name is one folder name (the sheet refuses others), so the project stays in
            // the chosen folder.
            const QString parent = QDir::cleanPath(folder);
            // With the folder /home/u/work and the name "demo" the parent of the path is
            // /home/u/work again, and the test below passes. A name such as "a/b" gives the parent
            // /home/u/work/a and is refused.
            const QString path = QDir(parent).filePath(name);
            if (!KVProjectWindowController::isAcceptableProjectName(name) ||
                QFileInfo(path).absolutePath() != QFileInfo(parent).absoluteFilePath()) {
                platform::Presenter::instance().beep();
                self->runNewProjectSheet();
                return;
            }
            if (itemExistsAt(path))
                self->runOverwriteDirSheet(path);
            else
                self->createProjectAtPath(path);
        });
}

void KVProjectSheetsController::runOverwriteDirSheet(const QString& path) {
    platform::Presenter::instance().beginAlertSheet(
        replaceAlert(path), projectSheetOrHostWindow(), [self = QPointer(this), path](int code) {
            if (self)
                self->overwriteDirSheetDidEndReturnCode(code, path);
        });
}

void KVProjectSheetsController::overwriteDirSheetDidEndReturnCode(int returnCode, const QString& path) {
    if (returnCode == platform::AlertAlternateReturn)
        createProjectAtPath(path);
    else
        runProjectSavePanelWithName(QFileInfo(path).fileName());
}

void KVProjectSheetsController::createProjectAtPath(const QString& path) {
    // After a failure the name sheet comes back, so the user can try again or cancel.
    if (!saveProjectToDirectory(path)) {
        runNewProjectSheet();
        return;
    }
    // The option must be read before the sheet is ordered out, which drops the controller that
    // holds it.
    if (m_projectWindowController && m_projectWindowController->projParams().createVirtualEnv)
        createVirtualEnvAtPath(path);
    else
        orderOutNewProjectSheet(false);
}

void KVProjectSheetsController::createVirtualEnvAtPath(const QString&) {
    orderOutNewProjectSheet(false);
}

// True means that the folders and main.py are on disk, and the project file too if there is a
// document. Opening the tab and moving the document come afterwards and do not change the answer.
// Each failure shows its own alert, so the caller only has to go back to the sheet.
bool KVProjectSheetsController::saveProjectToDirectory(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!moveOldItemToTrash(path, name))
        return false;

    KVDocument* document = m_host->projectDocument();
    // The document's own folder name comes first, then the one from the preferences. For the
    // project /w/demo and the name "src", the sources go to /w/demo/src.
    QString sourceDirName = document ? document->sourceDirName() : QString();
    if (sourceDirName.isEmpty())
        sourceDirName = KVUserDefaults::instance().defaultSourceDirName();
    const QString sourceDir = QDir(path).filePath(sourceDirName);
    const QString failureTitle = tr("Could not create project “%1”").arg(name);
    // The name is joined to the project's path, so it has to be a plain folder name before any
    // folder is made from it.
    if (!KVDocument::isAcceptableSourceDirName(sourceDirName)) {
        const QString reason = tr("“%1” is not a folder name.").arg(sourceDirName);
        qCWarning(korvaneAppLog, "%s", qUtf8Printable(reason));
        runFailureAlert(failureTitle, reason);
        return false;
    }
    QStringList madeFolders;
    // The source folder lies inside the project folder, so this one call makes both and notes both
    // for removal.
    if (const std::optional<QString> failed = makeFolders(sourceDir, &madeFolders)) {
        const QString reason = tr("The folder “%1” could not be made: %2").arg(sourceDir, *failed);
        qCWarning(korvaneAppLog, "%s", qUtf8Printable(reason));
        removeMadeItems({}, madeFolders);
        runFailureAlert(failureTitle, reason);
        return false;
    }

    // The program file and the project file are written before the project is said to be
    // made: on a full or read-only disk the user hears why, and nothing of it stays.
    const QString mainPath = QDir(sourceDir).filePath(QStringLiteral("main.py"));
    QFile templateFile(templatePath());
    // A template that cannot be opened gives an empty main.py and does not stop the project.
    const QByteArray templateText =
        templateFile.open(QIODevice::ReadOnly) ? templateFile.readAll() : QByteArray();
    // For /w/demo this is "demo" plus the project file type, directly in /w/demo and beside the
    // source folder.
    const QString projectFile = QDir(path).filePath(name + QLatin1Char('.') + KVDocument::ProjectFileType);
    std::optional<platform::Error> failure;
    // The project file is tried only once main.py is written. The save callback fills a local
    // variable by reference, and that is read right below, so saveToPath() has to report before it
    // returns.
    if (const platform::Result<void> written = platform::writeFileAtomically(mainPath, templateText);
        !written)
        failure = written.error();
    else if (document)
        document->saveToPath(projectFile, KVDocument::ProjectFileType,
                             platform::Document::SaveOperationSaveTo,
                             [&failure](const platform::Result<void>& saved) {
                                 if (!saved)
                                     failure = saved.error();
                             });
    if (failure) {
        qCWarning(korvaneAppLog, "%s", qUtf8Printable(failure->description()));
        // Both files are listed whichever write failed. They must go before the folders, or the
        // folders would not be empty and would stay.
        removeMadeItems({mainPath, projectFile}, madeFolders);
        runFailureAlert(failureTitle, failure->failureReason);
        return false;
    }

    // The document is moved to its new path only in the job queued below, so the host is told the
    // source folder for the time the tab is opened, and the value is cleared right after.
    m_host->setTempSourceDirPath(sourceDir);
    platform::Error tabError;
    // A tab that does not open is only logged: the project is complete on disk by now.
    if (!m_host->addTabWithContentsOfURLStringTypeError(mainPath, SourceCodeFileTabType, &tabError))
        qCWarning(korvaneAppLog, "%s", qUtf8Printable(tabError.description()));
    m_host->setTempSourceDirPath(QString());

    // The document may be closed before the job runs, and the job then does nothing.
    QPointer<KVDocument> movedDocument(document);
    platform::runOnMainQueueAfterCancellable(0, this, [this, movedDocument, projectFile, name] {
        if (!movedDocument)
            return;
        // The callback may come after this controller is gone. The alert and the recent documents
        // entry need no controller; only the last step does, and it checks for one.
        movedDocument->moveToPath(projectFile, [self = QPointer(this), projectFile,
                                                name](const platform::Result<void>& moved) {
            if (!moved) {
                // The disk filled since the project file was first written: the project
                // stays untitled, and the user is told.
                qCWarning(korvaneAppLog, "%s", qUtf8Printable(moved.error().description()));
                runFailureAlert(tr("Could not create project “%1”").arg(name), moved.error().failureReason);
            } else if (platform::DocumentController* controller = platform::DocumentController::instance())
                controller->noteNewRecentDocumentPath(projectFile);
            // Done after a failed move too, since the source folder is on disk either way.
            if (self)
                self->m_host->navigateToSourceDir();
        });
    });
    return true;
}

// ---- New File ----

void KVProjectSheetsController::runNewFileSheetWithDirPath(const QString& folder) {
    // As with projects, the controller is kept between steps, so a refused or failed name is still
    // in the field when the sheet returns.
    if (!m_fileWindowController)
        m_fileWindowController = std::make_unique<KVFileWindowController>();
    platform::Presenter::instance().beginSheet(m_fileWindowController->window(), m_host->sheetsHostWindow(),
                                               [self = QPointer(this), folder](int code) {
                                                   if (self)
                                                       self->fileSheetDidEndReturnCodeContextInfo(code,
                                                                                                  folder);
                                               });
}

void KVProjectSheetsController::fileSheetDidEndReturnCodeContextInfo(int returnCode, const QString& folder) {
    // Cancelling here takes away just the sheet; the host window stays open, unlike in New
    // Project.
    if (returnCode != 1 || !m_fileWindowController) {
        orderOutFileSheet();
        return;
    }
    // The sheet's OK has already added ".py" and refused "/", so the name adds exactly one part to
    // the folder.
    const QString path = QDir(folder).filePath(m_fileWindowController->filename());
    if (itemExistsAt(path))
        runOverwriteFileSheet(path);
    else
        createFileFromSheetAtPath(path);
}

void KVProjectSheetsController::createFileFromSheetAtPath(const QString& path) {
    // After a failure the sheet comes back, so the user can try another name or cancel.
    if (createFileAtPath(path))
        orderOutFileSheet();
    else
        runNewFileSheetWithDirPath(QFileInfo(path).absolutePath());
}

void KVProjectSheetsController::orderOutFileSheet() {
    // Resetting the controller deletes its dialog, and this is reached from the dialog's own end
    // callback, so it waits for a later turn.
    platform::runOnMainQueueAfterCancellable(0, this, [this] {
        if (m_fileWindowController)
            m_fileWindowController->window()->hide();
        m_fileWindowController.reset();
        // The project window takes the keyboard back, so its menu shortcuts work again.
        platform::runOnMainQueueAfterCancellable(0, this, [this] {
            if (QWidget* window = m_host->sheetsHostWindow()) {
                window->raise();
                window->activateWindow();
            }
            m_host->focusSelectedSourceEditor();
        });
    });
}

void KVProjectSheetsController::runOverwriteFileSheet(const QString& path) {
    platform::Presenter::instance().beginAlertSheet(
        replaceAlert(path), fileSheetOrHostWindow(), [self = QPointer(this), path](int code) {
            if (self)
                self->overwriteFileSheetDidEndReturnCode(code, path);
        });
}

void KVProjectSheetsController::overwriteFileSheetDidEndReturnCode(int returnCode, const QString& path) {
    if (returnCode == platform::AlertAlternateReturn) {
        // The old file is not touched yet; createFileAtPath() moves it to the Trash just before it
        // makes the new one.
        createFileFromSheetAtPath(path);
    } else {
        // The folder is taken from the path again: /p/src/a.py brings the sheet back for /p/src.
        runNewFileSheetWithDirPath(QFileInfo(path).absolutePath());
    }
}

bool KVProjectSheetsController::createFileAtPath(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!moveOldItemToTrash(path, name))
        return false;
    // O_EXCL makes the call fail if something has appeared at the path since the old item was
    // moved, so nothing is overwritten and no link is followed there. The new file is empty, with
    // 0666 less the umask as its mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        runFailureAlert(tr("Could not create file “%1”").arg(name),
                        QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    m_host->navigateToFileLocationInCurrentTab(KVFileLocation::fileLocationWithURLStringLineNumber(path, 1));
    m_host->reloadFilesystemView();
    m_host->syncFilesystemViewWithSelectedTab();
    return true;
}
