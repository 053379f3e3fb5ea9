// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Document.h"
#include "platform/WindowController.h"
#include "workspace/toolbar/KVToolbarHost.h"

#include <QObject>
#include <QString>

// Stands in for the project window's controller: busy flag, status text, whether a run goes
// on. Changes reach observers through the object-name signal of two relay objects.
class FakeToolbarController : public platform::WindowController, public KVToolbarHost {
public:
    bool m_busy = false;
    QString m_status;
    bool m_canStop = false;

    bool busy() const override { return m_busy; }
    QString statusText() const override { return m_status; }
    void setStatusText(const QString& text) override {
        m_status = text;
        m_statusRelay.setObjectName(text);
    }
    bool canStop() const override { return m_canStop; }
    void setBusy(bool busy) {
        m_busy = busy;
        m_busyRelay.setObjectName(busy ? QStringLiteral("yes") : QStringLiteral("no"));
    }

    QMetaObject::Connection observeBusy(QObject* context, std::function<void(bool)> observer) override {
        return QObject::connect(
            &m_busyRelay, &QObject::objectNameChanged, context,
            [observer](const QString& value) { observer(value == QLatin1String("yes")); });
    }
    QMetaObject::Connection observeStatusText(QObject* context,
                                              std::function<void(const QString&)> observer) override {
        return QObject::connect(&m_statusRelay, &QObject::objectNameChanged, context, std::move(observer));
    }

private:
    QObject m_busyRelay;
    QObject m_statusRelay;
};
