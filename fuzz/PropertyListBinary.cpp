// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The binary property-list reader: no input crashes it, reads out of bounds or grows without
// bound; what it reads and the XML writer accepts reads back from XML.
#include "fuzz/FuzzSupport.h"
#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    const platform::Result<QVariant> value =
        platform::propertyListFromBinary(korvane::fuzz::bytes(data, size));
    if (!value.ok()) {
        KORVANE_FUZZ_EXPECT(value.error().userInfo.contains(QStringLiteral("offset")));
        return 0;
    }
    const platform::Result<QByteArray> written = platform::propertyListToXml(value.value());
    if (written.ok())
        KORVANE_FUZZ_EXPECT(platform::propertyListFromXml(written.value()).ok());
    return 0;
}
