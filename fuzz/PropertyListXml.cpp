// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The XML property-list reader: no input crashes or hangs it, and what it reads and the writer
// accepts reads back as the same value.
#include "fuzz/FuzzSupport.h"
#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::setUp(korvane::fuzz::Application::Core);
    const platform::Result<QVariant> value = platform::propertyListFromXml(korvane::fuzz::bytes(data, size));
    if (!value.ok()) {
        KORVANE_FUZZ_EXPECT(!value.error().failureReason.isEmpty());
        return 0;
    }
    const platform::Result<QByteArray> written = platform::propertyListToXml(value.value());
    if (written.ok()) {
        const platform::Result<QVariant> again = platform::propertyListFromXml(written.value());
        KORVANE_FUZZ_EXPECT(again.ok());
        KORVANE_FUZZ_EXPECT(platform::propertyListToXml(again.value()).value() == written.value());
    }
    return 0;
}
