// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/Presenter.h"

#include "platform/MainQueue.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

// Shows alerts, sheets and file panels through one replaceable Presenter, and supplies a recording
// subclass that answers from scripts. instance() creates the real presenter on first use, and
// exchangeInstance() swaps the pointer held here. An alert becomes a message box whose buttons
// carry return codes, and the code of the clicked button goes back to the caller. The begin calls
// return without waiting and hand the answer to a completion through runOnMainQueue(), while the
// run calls return it themselves. The recording subclass queues its completions too, so callers
// meet the same order of events under test.
std::unique_ptr<Presenter>& sharedPresenter() {
    static std::unique_ptr<Presenter> presenter;
    return presenter;
}

QMessageBox::Icon iconFor(Alert::Style style) {
    switch (style) {
    case Alert::Critical:
        return QMessageBox::Critical;
    case Alert::Informational:
        return QMessageBox::Information;
    case Alert::Warning:
        // Leaves the switch for the return below, which also answers a value outside the enum.
        break;
    }
    return QMessageBox::Warning;
}

// A message box for `alert`; each button carries its return code.
QMessageBox* makeBox(const Alert& alert, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setIcon(iconFor(alert.style));
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    std::vector<AlertButton> buttons = alert.buttons;
    // The added OK has code 1000, the same as defaultReturnCode() gives for an alert without
    // buttons, so it is both the default and the Escape button.
    if (buttons.empty())
        buttons.push_back({QCoreApplication::translate("Presenter", "OK"), AlertFirstButtonReturn});
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button =
            box->addButton(buttons[i].title, i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        // The code travels on the button itself because callers may choose their own codes, which
        // position and role cannot tell; returnCodeOf() reads it back.
        button->setProperty("korvaneReturnCode", buttons[i].returnCode);
        if (i == 0)
            box->setDefaultButton(button);
        // Without one named, Qt takes the lone reject-role button for Escape: the second of
        // two, such as Delete or Reload.
        if (buttons[i].returnCode == alert.cancelReturnCode())
            box->setEscapeButton(button);
    }
    return box;
}

int returnCodeOf(QMessageBox* box, const Alert& alert) {
    if (QAbstractButton* clicked = box->clickedButton())
        return clicked->property("korvaneReturnCode").toInt();
    // Closed without a button (its window's close button).
    return alert.cancelReturnCode();
}

} // namespace

Alert& Alert::addButton(const QString& title) {
    // The code follows the position: the first button gets 1000, the second 1001. A button with a
    // code of its own still takes up a position.
    return addButton(title, AlertFirstButtonReturn + static_cast<int>(buttons.size()));
}

Alert& Alert::addButton(const QString& title, int returnCode) {
    buttons.push_back({title, returnCode});
    return *this;
}

Alert& Alert::addCancelButton(const QString& title) {
    addButton(title);
    // Reads the code back from the button just added, so after one confirming button it is 1001.
    cancelButtonReturnCode = buttons.back().returnCode;
    return *this;
}

int Alert::defaultReturnCode() const {
    return buttons.empty() ? AlertFirstButtonReturn : buttons.front().returnCode;
}

Presenter& Presenter::instance() {
    auto& presenter = sharedPresenter();
    // The pointer is null before first use and also after exchangeInstance() was given null; both
    // lead to a fresh default presenter.
    if (!presenter)
        presenter = std::make_unique<Presenter>();
    return *presenter;
}

std::unique_ptr<Presenter> Presenter::exchangeInstance(std::unique_ptr<Presenter> presenter) {
    // After the swap the parameter holds the former presenter, which the caller now owns. It is
    // null if none had been created yet.
    std::swap(sharedPresenter(), presenter);
    return presenter;
}

void Presenter::beep() {
    QApplication::beep();
}

int Presenter::runModalAlert(const Alert& alert) {
    std::unique_ptr<QMessageBox> box(makeBox(alert, nullptr));
    box->exec();
    // The clicked button belongs to the box, so its code must be read before the box is destroyed
    // on return.
    return returnCodeOf(box.get(), alert);
}

void Presenter::beginAlertSheet(const Alert& alert, QWidget* window, std::function<void(int)> completion) {
    QMessageBox* box = makeBox(alert, window);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The alert is captured by copy because the caller's may be gone by the time the sheet ends.
    // The code is read at once, since the box deletes itself on closing, and only the plain number
    // goes to the queue.
    QObject::connect(box, &QMessageBox::finished, box, [box, alert, completion = std::move(completion)](int) {
        const int code = returnCodeOf(box, alert);
        if (completion)
            runOnMainQueue([completion, code] { completion(code); });
    });
    box->open();
}

void Presenter::beginSheet(QDialog* sheet, QWidget* window, std::function<void(int)> completion) {
    // Without a sheet the completion is dropped, not called.
    if (!sheet)
        return;
    // Moving a widget to a new parent would normally make it an embedded child. Passing the flags
    // keeps its hints and replaces just the window type, so it stays a window of its own.
    if (window && sheet->parentWidget() != window)
        sheet->setParent(window, (sheet->windowFlags() & ~Qt::WindowType_Mask) | Qt::Sheet);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Shared so that the handler can hold the connection that is assigned after the handler has
    // been built.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(sheet, &QDialog::finished, sheet,
                                   [connection, completion = std::move(completion)](int code) {
                                       // The sheet is hidden, not deleted, and may be begun again;
                                       // without this the earlier completion would run a second
                                       // time.
                                       QObject::disconnect(*connection); // one continuation per beginSheet
                                       if (completion)
                                           runOnMainQueue([completion, code] { completion(code); });
                                   });
    sheet->open();
}

// Where a panel opens when the caller names no folder: the user's home, not the folder the
// program happened to be started from.
static QString panelStartFolder(const QString& folder) {
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString Presenter::runSavePanel(QWidget* window, const QString& suggestedName, const QString& folder) {
    // With no folder given and the name "a.txt", the panel proposes "a.txt" in the home folder.
    return QFileDialog::getSaveFileName(window, QString(),
                                        panelStartFolder(folder) + QLatin1Char('/') + suggestedName);
}

QString Presenter::runOpenPanel(QWidget* window, const QString& nameFilter) {
    return QFileDialog::getOpenFileName(window, QString(), panelStartFolder(QString()), nameFilter);
}

void Presenter::beginChooseFolderSheet(QWidget* window, const QString& title, const QString& prompt,
                                       std::function<void(const QString&)> completion) {
    auto* panel = new QFileDialog(window, title, panelStartFolder(QString()));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    if (!prompt.isEmpty())
        panel->setLabelText(QFileDialog::Accept, prompt);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(panel, &QFileDialog::finished, panel,
                     [panel, completion = std::move(completion)](int result) {
                         const QStringList chosen = panel->selectedFiles();
                         // The result is checked as well as the list, because a directory dialog
                         // can report its current folder without the user having confirmed it.
                         const QString path =
                             result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString();
                         if (completion)
                             runOnMainQueue([completion, path] { completion(path); });
                     });
    panel->open();
}

void Presenter::endSheet(QDialog* sheet, int returnCode) {
    // done() hides the dialog and emits finished() with this code, which is what the handler in
    // beginSheet() waits for.
    if (sheet)
        sheet->done(returnCode);
}

// ---- recording ----

void RecordingPresenter::beep() {
    ++beeps;
}

int RecordingPresenter::nextAnswer(const Alert& alert) {
    // With no scripted answer the alert behaves as if the default button had been pressed.
    if (answers.empty())
        return alert.defaultReturnCode();
    const int code = answers.front();
    answers.pop_front();
    return code;
}

int RecordingPresenter::runModalAlert(const Alert& alert) {
    alerts.push_back({alert, false, nullptr});
    return nextAnswer(alert);
}

void RecordingPresenter::beginAlertSheet(const Alert& alert, QWidget* window,
                                         std::function<void(int)> completion) {
    alerts.push_back({alert, true, window});
    const int code = nextAnswer(alert);
    // Queued, not called here, so a test has to let the main queue run before it sees the effect.
    if (completion)
        runOnMainQueue([completion = std::move(completion), code] { completion(code); });
}

void RecordingPresenter::beginSheet(QDialog* sheet, QWidget* window, std::function<void(int)> completion) {
    ++sheetsBegun;
    // The real sheet is opened, so its completion waits for the sheet to end and takes nothing
    // from the answers script.
    Presenter::beginSheet(sheet, window, std::move(completion));
}

QString RecordingPresenter::runSavePanel(QWidget*, const QString&, const QString&) {
    if (savePaths.empty())
        return QString();
    QString path = savePaths.front();
    savePaths.pop_front();
    return path;
}

QString RecordingPresenter::runOpenPanel(QWidget*, const QString&) {
    ++openPanelsRun;
    if (openPaths.empty())
        return QString();
    QString path = openPaths.front();
    openPaths.pop_front();
    return path;
}

void RecordingPresenter::beginChooseFolderSheet(QWidget*, const QString& title, const QString&,
                                                std::function<void(const QString&)> completion) {
    folderSheetTitles.append(title);
    QString path;
    if (!folderPaths.empty()) {
        // Each call uses up one path; when none is left the completion gets an empty text, which
        // means cancelled.
        path = folderPaths.front();
        folderPaths.pop_front();
    }
    if (completion)
        runOnMainQueue([completion = std::move(completion), path] { completion(path); });
}

QStringList RecordingPresenter::messageTexts() const {
    QStringList texts;
    for (const ShownAlert& shown : alerts)
        texts.append(shown.alert.messageText);
    return texts;
}

ScopedRecordingPresenter::ScopedRecordingPresenter() {
    auto recording = std::make_unique<RecordingPresenter>();
    // The plain pointer is taken before ownership moves to the shared slot, and stays valid while
    // this presenter is installed.
    m_recording = recording.get();
    m_previous = Presenter::exchangeInstance(std::move(recording));
}

ScopedRecordingPresenter::~ScopedRecordingPresenter() {
    // Puts the former presenter back and destroys the recording one that comes out. Nested objects
    // must therefore end in the reverse order of their creation.
    Presenter::exchangeInstance(std::move(m_previous));
}

} // namespace platform
