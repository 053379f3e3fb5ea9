// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/sheets/KVFileWindowController.h"

#include "platform/Images.h"
#include "platform/MainQueue.h"
#include "platform/Presenter.h"
#include "toolkit/views/ZRColorView.h"
#include "ui_KVFileWindow.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QPalette>

// Runs a small dialog that asks for a file name. The dialog is built on the first call of
// window(), which the view accessors also use, so they work at any time. The text field and
// m_filename are kept equal in both directions: typing updates the member, and setFilename()
// updates the field. ok() checks the name and completes it before it ends the sheet, so whoever
// handles the return code can read filename() as it stands.
KVFileWindowController::KVFileWindowController(QObject* parent) : QObject(parent) {}

KVFileWindowController::~KVFileWindowController() {
    // The caret job queued by windowDidLoad() uses this object, so it must not run any more.
    platform::cancelMainQueueJobs(this);
    // The dialog is made without a parent and is deleted here; the QPointer is null if something
    // else deleted it first.
    delete m_window.data();
}

QDialog* KVFileWindowController::window() {
    // If the dialog was deleted elsewhere, this builds a new one, and a new m_ui with it, as the
    // old one points to widgets that are gone.
    if (!m_window) {
        m_window = new QDialog;
        m_ui = std::make_unique<Ui::KVFileWindow>();
        m_ui->setupUi(m_window);
        // Only now do the widgets exist that windowDidLoad() sets up.
        windowDidLoad();
    }
    return m_window;
}

void KVFileWindowController::windowDidLoad() {
    m_ui->dimImageView->setPixmap(platform::imageNamed(QStringLiteral("PyDoc")));
    auto* dim = new QGraphicsOpacityEffect(m_ui->dimImageView);
    dim->setOpacity(0.1);
    m_ui->dimImageView->setGraphicsEffect(dim);
    m_ui->formContainerView->setColor(m_window->palette().color(QPalette::Window));
    // Connected before the preset below, so that the preset takes the same path as typing.
    connect(m_ui->filenameTextField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filename = text;
        m_ui->problemLabel->hide();
    });
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { ok(m_ui->okButton); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { cancel(m_ui->cancelButton); });
    setFilename(QStringLiteral(".py"));
    m_ui->filenameTextField->setFocus();
    m_ui->filenameTextField->setCursorPosition(0);
    // The field selects its text when it takes the focus; put the caret back in front of ".py".
    platform::runOnMainQueueAfterCancellable(0, this, [this] {
        if (m_ui) {
            m_ui->filenameTextField->deselect();
            m_ui->filenameTextField->home(false);
        }
    });
}

void KVFileWindowController::setFilename(const QString& filename) {
    m_filename = filename;
    // The comparison keeps the field from being set again to the text it has, which would move the
    // caret. Before the dialog exists only the member changes.
    if (m_ui && m_ui->filenameTextField->text() != filename)
        m_ui->filenameTextField->setText(filename);
}

void KVFileWindowController::ok(QObject* sender) {
    // "notes" becomes "notes.py" and "a.txt" becomes "a.txt.py"; "notes.py" stays. The comparison
    // minds case, so "a.PY" becomes "a.PY.py".
    const QString named = QFileInfo(m_filename).suffix() == QLatin1String("py")
                              ? m_filename
                              : m_filename + QStringLiteral(".py");
    // The name before ".py" must be there: ".py" alone would make a hidden file with no name.
    const QString base = named.chopped(3);
    // The first rule that fails gives the message. "..py" leaves the base "." and "...py" leaves
    // "..", which are refused like an empty one.
    QString problem;
    if (m_filename.contains(QLatin1Char('/')))
        problem = tr("A file name can’t contain “/”.");
    else if (m_filename.contains(QChar(0)))
        problem = tr("A file name can’t contain a NUL character.");
    else if (m_filename.isEmpty() || base.isEmpty() || base == QLatin1String(".") ||
             base == QLatin1String(".."))
        problem = tr("Type a name before “.py”.");
    if (!problem.isEmpty()) {
        // Said in the sheet, which stays for another name.
        window();
        m_ui->problemLabel->setText(problem);
        m_ui->problemLabel->show();
        platform::Presenter::instance().beep();
        return;
    }
    // Must come before endSheet(), whose handler may read filename() at once.
    if (named != m_filename)
        setFilename(named);
    // A call without a sender counts as a press of OK; in cancel() it counts as Cancel.
    endSheet(sender ? sender->property("tag").toInt() : 1);
}

void KVFileWindowController::cancel(QObject* sender) {
    endSheet(sender ? sender->property("tag").toInt() : 0);
}

void KVFileWindowController::endSheet(int returnCode) {
    platform::Presenter::endSheet(window(), returnCode);
}

QWidget* KVFileWindowController::imageContainerView() {
    // Loads the dialog if need be: m_ui is null before that. The accessors below do the same.
    window();
    return m_ui->imageContainerView;
}
QLabel* KVFileWindowController::dimImageView() {
    window();
    return m_ui->dimImageView;
}
ZRColorView* KVFileWindowController::formContainerView() {
    window();
    return m_ui->formContainerView;
}
QLineEdit* KVFileWindowController::filenameTextField() {
    window();
    return m_ui->filenameTextField;
}
QLabel* KVFileWindowController::problemLabel() {
    window();
    return m_ui->problemLabel;
}
QPushButton* KVFileWindowController::okButton() {
    window();
    return m_ui->okButton;
}
QPushButton* KVFileWindowController::cancelButton() {
    window();
    return m_ui->cancelButton;
}
