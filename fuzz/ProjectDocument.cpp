// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Reading a project file: no input crashes it; a file that opens can be saved, and the saved
// file opens again and saves to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "model/document/KVDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    KVDocument document;
    if (!document.readFromData(korvane::fuzz::bytes(data, size), KVDocument::ProjectFileType).ok())
        return 0;
    const platform::Result<QByteArray> saved = document.dataOfType(KVDocument::ProjectFileType);
    if (!saved.ok())
        std::fprintf(stderr, "the project opened but cannot be saved: %s\n",
                     qUtf8Printable(saved.error().failureReason));
    KORVANE_FUZZ_EXPECT(saved.ok());
    KVDocument reopened;
    KORVANE_FUZZ_EXPECT(reopened.readFromData(saved.value(), KVDocument::ProjectFileType).ok());
    const QByteArray again = reopened.dataOfType(KVDocument::ProjectFileType).value();
    if (again != saved.value())
        std::fprintf(stderr, "first save:\n%s\nsecond save:\n%s\n", saved.value().constData(),
                     again.constData());
    KORVANE_FUZZ_EXPECT(again == saved.value());
    return 0;
}
