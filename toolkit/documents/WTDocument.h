// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/documents/IDEDocument.h"

// The document of a tabbed window: what a tab model's `document` refers to. It knows no file
// format of its own, so a subclass that stores anything overrides the reading and writing:
// here nothing can be read, and nothing can be written, so a plain tabbed document is never
// saved over a file.
class WTDocument : public IDEDocument {
    Q_OBJECT

public:
    explicit WTDocument(QObject* parent = nullptr);
    ~WTDocument() override;

    // The document type and window description a subclass names; none here.
    static QString defaultType() { return QString(); }
    static QString windowNibName() { return QString(); }

    // "<ClassName 0x… display name>", for the log.
    QString description() const;

    // None here.
    void makeWindowControllers() override;
    // No data: the answer is an error, so a save never writes an empty file.
    platform::Result<QByteArray> dataOfType(const QString& type) override;
    // Nothing is read: the answer is an error.
    platform::Result<void> readFromData(const QByteArray& data, const QString& type) override;
};
