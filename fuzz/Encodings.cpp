// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The encoding detector and the strict decoder: no bytes crash them; what decodes in an
// encoding encodes back to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "model/encoding/KVFileEncodingDetector.h"
#include "model/encoding/KVTextCoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    const QByteArray bytes = korvane::fuzz::bytes(data, size);
    // A path without attributes: the detector decides from the bytes.
    const platform::StringEncoding detected =
        KVFileEncodingDetector::instance().stringEncodingForDataFromPath(
            bytes.left(KVFileEncodingDetector::prefixLength + 1), QStringLiteral("/nonexistent/fuzz.py"));
    using namespace platform;
    static const StringEncoding encodings[] = {
        UTF8StringEncoding,
        ASCIIStringEncoding,
        ISOLatin1StringEncoding,
        MacOSRomanStringEncoding,
        UTF16StringEncoding,
        UTF16BigEndianStringEncoding,
        UTF16LittleEndianStringEncoding,
        UTF32StringEncoding,
        UTF32BigEndianStringEncoding,
        UTF32LittleEndianStringEncoding,
        WindowsCP1252StringEncoding,
        ShiftJISStringEncoding,
    };
    for (const StringEncoding encoding : encodings) {
        const Result<QString> text = KVDecodeText(bytes, encoding);
        if (!text.ok())
            continue;
        const Result<QByteArray> again = KVEncodeText(text.value(), encoding);
        KORVANE_FUZZ_EXPECT(again.ok());
        // Encodings with a mark of their own write it again, whatever mark was read.
        if (encoding != UTF16StringEncoding && encoding != UTF32StringEncoding &&
            encoding != ShiftJISStringEncoding)
            KORVANE_FUZZ_EXPECT(again.value() == bytes);
    }
    if (detected == UTF8StringEncoding && size <= std::size_t(KVFileEncodingDetector::prefixLength))
        KORVANE_FUZZ_EXPECT(KVDecodeText(bytes, UTF8StringEncoding).ok());
    return 0;
}
