// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A Python module that is built into the program: its file name and its source text.
struct KVPythonModule {
    QString fileName;
    QByteArray source;
};

// The application's own Python modules (resources/python), built in at compile time.
QList<KVPythonModule> KVPythonModules();
