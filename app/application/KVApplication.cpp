// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/application/KVApplication.h"

#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QFontDialog>

KVApplication::KVApplication(const QString& supportFolder, QObject* parent)
    : IDEApplication(supportFolder, parent)
{
}

KVApplication::~KVApplication()
{
    platform::cancelMainQueueJobs(this);
}

KVApplication* KVApplication::instance()
{
    return qobject_cast<KVApplication*>(IDEApplication::instance());
}

void KVApplication::finishLaunching()
{
    setUpFontManager();
}

void KVApplication::setUpFontManager()
{
    platform::runOnMainQueueAfterCancellable(0.3, this, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFontDialog*>(widget); dialog && dialog->isVisible())
                dialog->close();
        }
        m_fontManagerSetUp = true;
    });
}

void KVApplication::myChangeFont(const FontConversion& convertFont)
{
    auto& defaults = KVUserDefaults::instance();
    // One point of the stored size is one device-independent pixel.
    QFont font(defaults.selectedFontFamily());
    font.setPixelSize(qMax(1, qRound(defaults.selectedFontSize())));
    const QFont converted = convertFont ? convertFont(font) : font;
    defaults.setSelectedFontFamily(converted.family());
    defaults.setSelectedFontSize(converted.pixelSize() > 0 ? double(converted.pixelSize()) : converted.pointSizeF());
    platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification);
}
