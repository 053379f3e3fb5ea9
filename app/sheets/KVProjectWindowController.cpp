// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/sheets/KVProjectWindowController.h"

#include "platform/Images.h"
#include "platform/Presenter.h"
#include "toolkit/views/ZRColorView.h"
#include "ui_KVProjectWindow.h"

#include <QGraphicsOpacityEffect>
#include <QPalette>

// Runs the sheet that asks for a new project's name. window() builds the dialog on its first call
// and windowDidLoad() wires it, so that edits in the field are copied to m_projParams and the
// buttons lead to ok() or cancel(). Both finish through endSheet(), which hands a return code to
// the presenter; ok() first checks the stored name, not the field. The widget accessors call
// window() before they touch m_ui, which is null until then.
KVProjectWindowController::KVProjectWindowController(QObject* parent) : QObject(parent) {}

// The dialog has no parent, so it is deleted here. The delete does nothing when the dialog was
// never built.
KVProjectWindowController::~KVProjectWindowController() {
    delete m_window.data();
}

QDialog* KVProjectWindowController::window() {
    if (!m_window) {
        m_window = new QDialog;
        m_ui = std::make_unique<Ui::KVProjectWindow>();
        m_ui->setupUi(m_window);
        windowDidLoad();
    }
    return m_window;
}

void KVProjectWindowController::windowDidLoad() {
    m_window->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_ui->formContainerView->setColor(m_window->palette().color(QPalette::Window));
    m_ui->okButton->setText(tr("Next…"));
    m_ui->dimImageView->setPixmap(platform::imageNamed(QStringLiteral("korvanedoc")));
    auto* dim = new QGraphicsOpacityEffect(m_ui->dimImageView);
    dim->setOpacity(0.1);
    m_ui->dimImageView->setGraphicsEffect(dim);
    // Filled before textChanged is connected, so a name already in m_projParams shows up without
    // being written back.
    m_ui->nameTextField->setText(m_projParams.name);
    connect(m_ui->nameTextField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_projParams.name = text; });
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { ok(m_ui->okButton); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { cancel(m_ui->cancelButton); });
    m_ui->nameTextField->setFocus();
}

// The dot names are compared whole: ".." is refused, but "my.app" passes.
bool KVProjectWindowController::isAcceptableProjectName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

void KVProjectWindowController::ok(QObject* sender) {
    if (!isAcceptableProjectName(m_projParams.name)) {
        platform::Presenter::instance().beep();
        return;
    }
    // A sender without a "tag" property gives 0, the Cancel code, so the OK button depends on its
    // tag being set. Only a null sender falls back to 1.
    endSheet(sender ? sender->property("tag").toInt() : 1);
}

void KVProjectWindowController::cancel(QObject* sender) {
    endSheet(sender ? sender->property("tag").toInt() : 0);
}

void KVProjectWindowController::endSheet(int returnCode) {
    platform::Presenter::endSheet(window(), returnCode);
}

QWidget* KVProjectWindowController::imageContainerView() {
    window();
    return m_ui->imageContainerView;
}
QLabel* KVProjectWindowController::dimImageView() {
    window();
    return m_ui->dimImageView;
}
ZRColorView* KVProjectWindowController::formContainerView() {
    window();
    return m_ui->formContainerView;
}
QWidget* KVProjectWindowController::nameContainerView() {
    window();
    return m_ui->nameContainerView;
}
QLineEdit* KVProjectWindowController::nameTextField() {
    window();
    return m_ui->nameTextField;
}
QPushButton* KVProjectWindowController::okButton() {
    window();
    return m_ui->okButton;
}
QPushButton* KVProjectWindowController::cancelButton() {
    window();
    return m_ui->cancelButton;
}
