// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The text property-list reader: no input crashes or hangs it, every refusal names a line and a
// column, and what it reads and the XML writer accepts reads back from XML as the same value.
#include "fuzz/FuzzSupport.h"
#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    const platform::Result<QVariant> value = platform::propertyListFromText(korvane::fuzz::bytes(data, size));
    if (!value.ok()) {
        const QVariantMap& where = value.error().userInfo;
        KORVANE_FUZZ_EXPECT(where.value(QStringLiteral("line")).toLongLong() >= 1);
        KORVANE_FUZZ_EXPECT(where.value(QStringLiteral("column")).toLongLong() >= 1);
        return 0;
    }
    const platform::Result<QByteArray> written = platform::propertyListToXml(value.value());
    if (written.ok()) {
        const platform::Result<QVariant> again = platform::propertyListFromXml(written.value());
        KORVANE_FUZZ_EXPECT(again.ok());
        KORVANE_FUZZ_EXPECT(again.value() == value.value());
    }
    return 0;
}
