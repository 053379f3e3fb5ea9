// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/documents/WTDocument.h"

#include <QCoreApplication>

namespace {

// Builds the error that both refusals return; it converts to either Result type, with or without a
// value.
platform::Error unsupported(const QString& reason) {
    return platform::Error{QStringLiteral("WTDocument"), 0, reason, {}, {}};
}

} // namespace

WTDocument::WTDocument(QObject* parent) : IDEDocument(parent) {}

WTDocument::~WTDocument() = default;

// The class name comes from the meta-object, so a subclass shows its own. The display name is put
// in last: a "%3" inside it is then not taken for a placeholder by a later `arg`.
QString WTDocument::description() const {
    return QStringLiteral("<%1 0x%2 %3>")
        .arg(QString::fromLatin1(metaObject()->className()))
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(displayName());
}

void WTDocument::makeWindowControllers() {}

platform::Result<QByteArray> WTDocument::dataOfType(const QString& type) {
    return unsupported(
        QCoreApplication::translate("WTDocument", "Documents of type %1 cannot be written.").arg(type));
}

platform::Result<void> WTDocument::readFromData(const QByteArray&, const QString& type) {
    return unsupported(
        QCoreApplication::translate("WTDocument", "Documents of type %1 cannot be read.").arg(type));
}
