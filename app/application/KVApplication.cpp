// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVApplication.h"

#include "app/application/KVMainMenu.h"
#include "app/documents/KVDocumentController.h"
#include "app/settings/KVGeneralPreferences.h"

// The Themes pane's header keeps pointers to these views; it needs them complete.
#include "editor/preferences/KVColorPickerButtonCell.h"
#include "editor/preferences/KVFontPickerTextField.h"
#include "editor/preferences/KVTextEditingPreferences.h"
#include "editor/preferences/KVThemePreferences.h"
#include "editor/preferences/KVThemeRulesTableView.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/PreferencesWindow.h"

#include <QApplication>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTableView>

KVApplication::KVApplication(const QString& supportFolder, QObject* parent)
    : IDEApplication(supportFolder, parent) {}

KVApplication::~KVApplication() {
    platform::cancelMainQueueJobs(this);
}

KVApplication* KVApplication::instance() {
    return qobject_cast<KVApplication*>(IDEApplication::instance());
}

void KVApplication::finishLaunching() {
    setUpFontManager();
}

void KVApplication::setUpFontManager() {
    platform::runOnMainQueueAfterCancellable(0.3, this, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFontDialog*>(widget); dialog && dialog->isVisible())
                dialog->close();
        }
        // From now on a font chosen in the Themes pane becomes the editor font. The size the
        // panel lists is the size the font field shows: its points are the editor's pixels.
        KVThemePreferences::setFontChangeHandler([](const QFont& chosen) {
            QFont font = chosen;
            if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
                font.setPixelSize(qMax(1, qRound(font.pointSizeF())));
            if (KVApplication* application = KVApplication::instance())
                application->myChangeFont([font](const QFont&) { return font; });
        });
        m_fontManagerSetUp = true;
    });
}

void KVApplication::myChangeFont(const FontConversion& convertFont) {
    auto& defaults = KVUserDefaults::instance();
    // One point of the stored size is one device-independent pixel.
    QFont font(defaults.selectedFontFamily());
    font.setPixelSize(qMax(1, qRound(defaults.editorFontSize())));
    const QFont converted = convertFont ? convertFont(font) : font;
    defaults.setSelectedFontFamily(converted.family());
    defaults.setSelectedFontSize(converted.pixelSize() > 0 ? double(converted.pixelSize())
                                                           : converted.pointSizeF());
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
}

std::unique_ptr<platform::PreferencesWindow> KVApplication::makePreferencesWindow() {
    auto window = std::make_unique<platform::PreferencesWindow>();
    window->addPane(new KVGeneralPreferences);
    window->addPane(new KVThemePreferences);
    window->addPane(new KVTextEditingPreferences);
    // The window's own menus, as the welcome window has: Close (Ctrl+W) closes it.
    if (KVDocumentController* controller = KVDocumentController::instance())
        KVBuildWelcomeMenu(window->menuBar(), *this, *controller);
    return window;
}
