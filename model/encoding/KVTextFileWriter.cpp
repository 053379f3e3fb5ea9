// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/encoding/KVTextFileWriter.h"

#include "model/encoding/KVTextCoding.h"

#include <QCoreApplication>

namespace {

// Encodes the whole text in memory, then hands the bytes to the atomic file writer, so a text that
// does not encode returns before the path is touched. Either failure is turned into an error that
// pairs a translated sentence for the user with the bare cause and the path.
constexpr platform::StringEncoding kUTF8 = 4;

// The code is 0 for either failure, so a caller can tell them apart by the texts but not by the
// code.
platform::Error writeError(const QString& reason, const QString& systemReason, const QString& path) {
    return platform::Error{QCoreApplication::applicationName(),
                           0,
                           reason,
                           {},
                           {{QStringLiteral("reason"), systemReason}, {QStringLiteral("path"), path}}};
}

} // namespace

platform::Result<void> KVWriteTextFile(const QString& path, const QString& text,
                                       platform::StringEncoding encoding,
                                       const platform::FileWriteOptions& options) {
    const platform::Result<QByteArray> encoded = KVEncodeText(text, encoding == 0 ? kUTF8 : encoding);
    if (!encoded)
        return writeError(
            QCoreApplication::translate("KVTextFileWriter",
                                        "The text of “%1” can’t be written in its encoding; the file "
                                        "was left unchanged. %2")
                .arg(path, encoded.error().description()),
            encoded.error().description(), path);
    // Reached only with the complete encoded text, so a partly converted one cannot replace the
    // file.
    const platform::Result<void> written = platform::writeFileAtomically(path, encoded.value(), options);
    if (!written)
        return writeError(
            QCoreApplication::translate("KVTextFileWriter", "The file “%1” couldn’t be written: %2")
                .arg(path, written.error().failureReason),
            written.error().failureReason, path);
    return {};
}
