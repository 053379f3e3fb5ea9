// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;
class QWidget;

// What the toolbar's activity and status views read and write of the project window's
// controller: its busy flag, its status text and whether a run can be stopped. The
// controller implements it beside its window-controller base; the views find it through
// the window they are placed in.
class KVToolbarHost {
public:
    virtual ~KVToolbarHost() = default;

    virtual bool busy() const = 0;
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString& text) = 0;
    // Whether a run is still going.
    virtual bool canStop() const = 0;

    // Calls `observer` with the new value after each change while `context` lives; the
    // connection returned cuts it.
    virtual QMetaObject::Connection observeBusy(QObject* context, std::function<void(bool)> observer) = 0;
    virtual QMetaObject::Connection observeStatusText(QObject* context,
                                                      std::function<void(const QString&)> observer) = 0;
};

// The toolbar host of the controller of the window `view` lies in, or none.
KVToolbarHost* KVToolbarHostForView(const QWidget* view);
