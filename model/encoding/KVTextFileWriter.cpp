// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVTextFileWriter.h"

#include "model/encoding/KVTextCoding.h"
#include "platform/ExtendedAttributes.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

Q_LOGGING_CATEGORY(textFileLog, "korvane.model")

constexpr platform::StringEncoding kUTF8 = 4;

platform::Error writeError(const QString& reason)
{
    return platform::Error{QCoreApplication::applicationName(), 0, reason, {}, {}};
}

} // namespace

platform::Result<void> KVWriteTextFile(const QString& path, const QString& text, platform::StringEncoding encoding)
{
    const platform::Result<QByteArray> encoded = KVEncodeText(text, encoding == 0 ? kUTF8 : encoding);
    if (!encoded)
        return writeError(QCoreApplication::translate("KVTextFileWriter",
                                                      "The text of “%1” can’t be written in its encoding; the file "
                                                      "was left unchanged. %2")
                              .arg(path, encoded.error().description()));
    // The attribute that names the encoding goes with the old file when it is replaced.
    const platform::Result<QByteArray> attribute =
        platform::readExtendedAttribute(path, platform::TextEncodingAttributeName);
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(encoded.value()) != encoded.value().size()) {
        const QString reason = save.errorString();
        save.cancelWriting();
        return writeError(
            QCoreApplication::translate("KVTextFileWriter", "The file “%1” couldn’t be written: %2").arg(path, reason));
    }
    if (!save.commit())
        return writeError(QCoreApplication::translate("KVTextFileWriter", "The file “%1” couldn’t be written: %2")
                              .arg(path, save.errorString()));
    if (attribute) {
        const platform::Result<void> copied =
            platform::writeExtendedAttribute(path, platform::TextEncodingAttributeName, attribute.value());
        if (!copied)
            qCWarning(textFileLog, "%s", qPrintable(copied.error().description()));
    }
    return {};
}
