// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

// Shows a file or folder selected in the desktop's file manager, through the freedesktop
// file-manager interface (ShowItems of org.freedesktop.FileManager1 on the session bus). The
// call does not wait: when no file manager answers there, or it reports an error, the folder
// that holds the item is opened with the desktop's default application instead. When that fails
// too, `failed` is called (on this or a later turn), so that the user can be told.
void KVShowItemInFileManager(const QString& path, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             std::function<void()> failed = {});
