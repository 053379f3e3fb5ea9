// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVSourceTabsHost.h"

#include "editor/viewcontroller/LXViewController.h"
#include "toolkit/tabs/WTTabModel.h"

// Answers none for a null tab, a tab of another type, and a tab whose represented object is
// missing or not an LXViewController.
LXViewController* KVSourceTabsHost::sourceViewControllerOfTabModel(const WTTabModel* tabModel) {
    if (!tabModel || tabModel->type() != KVTabModelTypeSourceCodeFile)
        return nullptr;
    return qobject_cast<LXViewController*>(tabModel->representedObject());
}

QString KVSourceTabsHost::absoluteSourceFilePath(const QString& path) const {
    if (path == KVProjectSettingsURLString)
        return path;
    // Joined without a separator, so the folder must end with "/": "/p/src/" and "a.py" give
    // "/p/src/a.py".
    return sourceDirPath() + path;
}

QString KVSourceTabsHost::relativeSourceFilePathForAbsoluteSourceFilePath(const QString& path) const {
    // Cuts by length alone, so the path must begin with the source folder.
    return path.mid(sourceDirPath().size());
}

QString KVSourceTabsHost::mainSourceFilePath() const {
    const QString dir = sourceDirPath();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("main.py");
}
