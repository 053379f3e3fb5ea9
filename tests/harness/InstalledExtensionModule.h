// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace korvane::testing {

// A compiled module of a package installed beside /usr/bin/python3 (in its site folders, not its
// own library) that imports, and one of its public names: what jedi inspects only in its helper
// process. Empty when the system has none.
struct InstalledExtensionModule {
    QString module;
    QString name;
};

inline InstalledExtensionModule installedExtensionModule() {
    static const InstalledExtensionModule found = [] {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"PY(
import glob, importlib, os, site
for folder in site.getsitepackages():
    for path in sorted(glob.glob(os.path.join(folder, "*.so"))):
        name = os.path.basename(path).split(".")[0]
        try:
            module = importlib.import_module(name)
        except Exception:
            continue
        public = sorted(n for n in dir(module) if not n.startswith("_") and len(n) >= 3)
        if public:
            print(name, public[0])
            raise SystemExit
)PY")});
        python.waitForFinished(60000);
        const QStringList fields =
            QString::fromUtf8(python.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() != 2)
            return InstalledExtensionModule{};
        return InstalledExtensionModule{fields.at(0), fields.at(1).trimmed()};
    }();
    return found;
}

} // namespace korvane::testing
