// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The reader of the binary property-list format ("bplist00"): a header, the objects, a table of
// their offsets and a trailer that says where the table is and how wide its numbers are.
#include "platform/PropertyList.h"
#include "platform/PropertyListDate.h"
#include "platform/PropertyListSupport.h"

#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Decodes a binary property list held in memory into a QVariant tree, or into one error with a
// byte offset. read checks the trailer and sizes one slot per object, then asks object for the top
// one. object finds an entry through the offset table and hands its bytes to parse, which calls
// object again for the references of a container. The slots in m_objects carry decoded values and
// the cycle check between these calls. A failing step records its error in m_error and returns
// nullopt, which the callers pass up unchanged to read.
class PropertyListBinaryReader {
public:
    explicit PropertyListBinaryReader(const QByteArray& data) : m_data(data) {}

    Result<QVariant> read() {
        constexpr quint64 trailerSize = 32;
        const quint64 size = static_cast<quint64>(m_data.size());
        // The size test comes first because the subtraction for the trailer would wrap on shorter
        // input. 40 bytes is the least that holds the 8-byte header and the 32-byte trailer.
        if (size < 8 + trailerSize || !m_data.startsWith("bplist00"))
            return failure(0, QStringLiteral("not a binary property list"));
        const quint64 trailer = size - trailerSize;
        m_offsetSize = byteAt(trailer + 6);
        m_refSize = byteAt(trailer + 7);
        m_objectCount = uintAt(trailer + 8, 8);
        const quint64 top = uintAt(trailer + 16, 8);
        m_offsetTable = uintAt(trailer + 24, 8);
        // uintAt gathers at most 8 bytes into its 64-bit result, and a zero offset size would
        // divide by zero in the next check.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return failure(trailer, QStringLiteral("invalid sizes in the trailer"));
        // Each term is checked against what is left, so no sum or product can wrap around.
        if (m_objectCount == 0 || top >= m_objectCount || m_offsetTable < 8 || m_offsetTable > trailer ||
            m_objectCount > (trailer - m_offsetTable) / static_cast<quint64>(m_offsetSize))
            return failure(trailer, QStringLiteral("invalid object table in the trailer"));
        // Objects must lie before the offset table, so within measures against the table's start
        // and not against the end of the data.
        m_end = m_offsetTable;
        // The count was checked against the room for the offset table, so this allocation stays in
        // proportion to the input.
        m_objects.resize(static_cast<size_t>(m_objectCount));
        std::optional<QVariant> value = object(top, 0);
        // Each path that returns nullopt has gone through fail first, so m_error is set here. A
        // new failure path must do the same.
        if (!value)
            return *m_error;
        return *value;
    }

private:
    enum class State : unsigned char { New, Visiting, Done };
    struct Decoded {
        State state = State::New;
        // A scalar counts 1. If A lists B twice and B lists the scalar C twice, C has 1, B has
        // 1+1+1 = 3 and A has 1+3+3 = 7, though only three objects are decoded.
        quint64 expanded = 0; // values in this object's tree, shared references counted each time
        QVariant value;
    };

    // A reference, not a copy: the byte array must outlive the reader.
    const QByteArray& m_data;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_offsetTable = 0;
    quint64 m_end = 0;
    // Every object is decoded once and then shared (the vector never grows while reading): a list whose
    // references form a diamond at each level costs its size, not two to the power of its depth. An object
    // met again while it is being decoded is a cycle.
    std::vector<Decoded> m_objects;
    std::optional<Error> m_error;

    // The cast through unsigned char keeps bytes from 0x80 up positive where char is signed. There
    // is no range check here, so callers test the position first.
    int byteAt(quint64 at) const { return static_cast<unsigned char>(m_data.at(static_cast<qsizetype>(at))); }

    // Big-endian, whatever the host's byte order: the bytes 01 02 give 1 * 256 + 2 = 258. The
    // caller must have checked that all size bytes exist.
    quint64 uintAt(quint64 at, int size) const {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | static_cast<unsigned char>(m_data.at(static_cast<qsizetype>(at) + i));
        return value;
    }

    Error failure(quint64 offset, const QString& reason) {
        m_error = Error{PropertyListErrorDomain,
                        PropertyListReadCorruptError,
                        QStringLiteral("The binary property list is malformed at byte %1: %2.")
                            .arg(offset)
                            .arg(asClause(reason)),
                        {},
                        {{QStringLiteral("offset"), offset}}};
        return *m_error;
    }

    std::optional<QVariant> fail(quint64 offset, const QString& reason) {
        // The first error is kept, as it is the one closest to the cause.
        if (!m_error)
            failure(offset, reason);
        return std::nullopt;
    }

    // The `length` bytes from `at` lie inside the objects.
    bool within(quint64 at, quint64 length) const { return at <= m_end && length <= m_end - at; }

    // The length of a container or string: the low nibble, or an integer object after it.
    std::optional<quint64> length(quint64& at, int nibble) {
        // Nibbles 0 to 14 are the length itself, and `at` then stays where it was. 15 says that an
        // integer object follows.
        if (nibble != 0xF)
            return static_cast<quint64>(nibble);
        if (!within(at, 1) || (byteAt(at) & 0xF0) != 0x10) {
            fail(at, QStringLiteral("missing length"));
            return std::nullopt;
        }
        const int exponent = byteAt(at) & 0x0F;
        if (exponent > 3 || !within(at + 1, quint64(1) << exponent)) {
            fail(at, QStringLiteral("invalid length"));
            return std::nullopt;
        }
        const int size = 1 << exponent;
        const quint64 value = uintAt(at + 1, size);
        // Moves the caller's cursor past the marker and the number, to the contents. After 0x5F,
        // the bytes 10 20 give length 32 and move the cursor by 2.
        at += 1 + size;
        return value;
    }

    // A 128-bit signed integer (high and low halves): exact when it fits in 64 bits, signed or
    // unsigned, and refused otherwise, since no value here can hold it.
    std::optional<QVariant> wideInteger(quint64 at, quint64 high, quint64 low) {
        constexpr quint64 signBit = quint64(1) << 63;
        if (high == 0 && low < signBit)
            return QVariant::fromValue<qint64>(static_cast<qint64>(low));
        if (high == 0)
            return QVariant::fromValue<quint64>(low);
        // A high half of all ones is the sign extension of a negative 64-bit number, provided the
        // low half has its top bit set too. With both halves all ones the result is -1.
        if (high == ~quint64(0) && low >= signBit)
            return QVariant::fromValue<qint64>(static_cast<qint64>(low));
        return fail(at, QStringLiteral("the integer does not fit in 64 bits"));
    }

    // The object `ref` with the number of values it expands to added to `expanded`.
    std::optional<QVariant> object(quint64 ref, int depth, quint64* expanded = nullptr) {
        // References come straight from the data and may be up to 8 bytes wide, so they are
        // checked before they index the slots.
        if (ref >= m_objectCount)
            return fail(m_offsetTable, QStringLiteral("reference %1 out of range").arg(ref));
        Decoded& slot = m_objects[static_cast<size_t>(ref)];
        if (slot.state == State::Visiting)
            return fail(m_offsetTable, QStringLiteral("object %1 contains itself").arg(ref));
        if (slot.state == State::New) {
            // The top object has depth 0. An object first decoded at depth 512 passes and one at
            // 513 is refused, which bounds the recursion between object and parse.
            if (depth > maximumPropertyListDepth)
                return fail(m_offsetTable, QStringLiteral("the containers are nested more than %1 deep")
                                               .arg(maximumPropertyListDepth));
            // The reference is below m_objectCount, and read checked that this many entries fit
            // before the trailer, so neither the product nor the read can go out of range.
            const quint64 start =
                uintAt(m_offsetTable + ref * static_cast<quint64>(m_offsetSize), m_offsetSize);
            // Offsets below 8 would point into the header. The one byte tested here is the marker
            // that parse reads without a check of its own.
            if (start < 8 || !within(start, 1))
                return fail(start, QStringLiteral("object offset out of range"));
            // Must be set before parse runs: an array that holds a reference to itself then meets
            // its own slot as Visiting and fails instead of recursing forever.
            slot.state = State::Visiting;
            quint64 count = 1;
            std::optional<QVariant> value = parse(start, depth, count);
            if (!value)
                return std::nullopt; // the read ends here: the slot stays unfinished
            slot.state = State::Done;
            slot.expanded = count;
            slot.value = std::move(*value);
        }
        if (expanded) {
            *expanded += slot.expanded;
            // Tested at each addition, so a running total stops soon after the limit and cannot
            // wrap. The top object passes no counter, but its own count is tested here as its
            // children are added.
            if (*expanded > maximumPropertyListObjects)
                return fail(m_offsetTable,
                            QStringLiteral("the shared references expand to more than %1 values")
                                .arg(maximumPropertyListObjects));
        }
        return slot.value;
    }

    // The high nibble of the marker chooses the kind; the low one holds a size, a length or part
    // of the marker. `expanded` arrives as 1 for the object itself, and containers pass it on so
    // that their children add to it.
    std::optional<QVariant> parse(quint64 at, int depth, quint64& expanded) {
        const int marker = byteAt(at);
        const int type = marker >> 4;
        const int nibble = marker & 0x0F;
        quint64 cursor = at + 1;
        switch (type) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return QVariant(marker == 0x09);
            return fail(at, QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        case 0x1: {
            // The nibble is an exponent: 0 to 4 mean 1, 2, 4, 8 or 16 bytes.
            if (nibble > 4 || !within(cursor, quint64(1) << nibble))
                return fail(at, QStringLiteral("invalid integer"));
            const int size = 1 << nibble;
            if (size == 16)
                return wideInteger(at, uintAt(cursor, 8), uintAt(cursor + 8, 8));
            // 1, 2 and 4 bytes hold unsigned values, 8 bytes a signed one.
            return QVariant::fromValue<qint64>(static_cast<qint64>(uintAt(cursor, size)));
        }
        case 0x2: {
            if ((nibble != 2 && nibble != 3) || !within(cursor, quint64(1) << nibble))
                return fail(at, QStringLiteral("invalid real"));
            const quint64 raw = uintAt(cursor, 1 << nibble);
            if (nibble == 2) {
                const quint32 bits = static_cast<quint32>(raw);
                float f;
                // Copies the bit pattern instead of converting the number. uintAt has already put
                // the bytes in host order.
                std::memcpy(&f, &bits, sizeof f);
                return QVariant(static_cast<double>(f));
            }
            double d;
            std::memcpy(&d, &raw, sizeof d);
            return QVariant(d);
        }
        case 0x3: {
            if (marker != 0x33 || !within(cursor, 8))
                return fail(at, QStringLiteral("invalid date"));
            const quint64 raw = uintAt(cursor, 8);
            double seconds;
            std::memcpy(&seconds, &raw, sizeof seconds);
            // The years the XML form can name, so every date read can be saved again.
            if (!PropertyListDate::isWithinWritableYears(seconds))
                return fail(at, QStringLiteral("the date lies outside the years 1 to 9999"));
            return QVariant::fromValue(PropertyListDate(seconds));
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            const std::optional<quint64> count = length(cursor, nibble);
            if (!count)
                return std::nullopt;
            // For type 0x6 the length counts UTF-16 units, so 3 units take 6 bytes. Comparing the
            // count with m_end first keeps the doubling from wrapping.
            if (*count > m_end || !within(cursor, type == 0x6 ? *count * 2 : *count))
                return fail(at, QStringLiteral("contents past the end of the objects"));
            const qsizetype n = static_cast<qsizetype>(*count);
            const char* raw = m_data.constData() + cursor;
            if (type == 0x4)
                return QVariant(QByteArray(raw, n));
            if (type == 0x5) {
                for (qsizetype i = 0; i < n; ++i) {
                    if (static_cast<unsigned char>(raw[i]) >= 0x80)
                        return fail(cursor + static_cast<quint64>(i),
                                    QStringLiteral("an ASCII string holds the byte 0x%1")
                                        .arg(static_cast<unsigned char>(raw[i]), 2, 16, QLatin1Char('0')));
                }
                return QVariant(QString::fromLatin1(raw, n));
            }
            QString text(n, Qt::Uninitialized);
            for (qsizetype i = 0; i < n; ++i)
                text[i] = QChar(static_cast<char16_t>((static_cast<unsigned char>(raw[2 * i]) << 8) |
                                                      static_cast<unsigned char>(raw[2 * i + 1])));
            if (const qsizetype lone = firstLoneSurrogate(text); lone >= 0)
                return fail(cursor + 2 * static_cast<quint64>(lone),
                            QStringLiteral("a UTF-16 string holds the lone surrogate %1")
                                .arg(unicodeName(text.at(lone).unicode())));
            return QVariant(text);
        }
        case 0x8: {
            // The nibble is one less than the number of bytes: 0x80 is followed by one byte, 0x81
            // by two.
            if (nibble > 7 || !within(cursor, nibble + 1))
                return fail(at, QStringLiteral("invalid reference number"));
            return QVariant(QVariantMap{
                {QStringLiteral("CF$UID"), QVariant::fromValue<quint64>(uintAt(cursor, nibble + 1))}});
        }
        case 0xA:
        case 0xC:
        case 0xD: {
            const std::optional<quint64> count = length(cursor, nibble);
            if (!count)
                return std::nullopt;
            const quint64 refs = type == 0xD ? 2 : 1;
            // A count below the byte count keeps the product below 2^68 / 2^4: no wrap-around.
            if (*count > m_end || !within(cursor, *count * refs * static_cast<quint64>(m_refSize)))
                return fail(at, QStringLiteral("references past the end of the objects"));
            const auto refAt = [&](quint64 i) {
                return uintAt(cursor + i * static_cast<quint64>(m_refSize), m_refSize);
            };
            if (type != 0xD) {
                QVariantList list;
                // Each reference takes at least one byte, so the range check above also bounds
                // this reservation by the size of the input.
                list.reserve(static_cast<qsizetype>(*count));
                for (quint64 i = 0; i < *count; ++i) {
                    std::optional<QVariant> element = object(refAt(i), depth + 1, &expanded);
                    if (!element)
                        return std::nullopt;
                    list.append(std::move(*element));
                }
                return QVariant(list);
            }
            QVariantMap map;
            for (quint64 i = 0; i < *count; ++i) {
                std::optional<QVariant> key = object(refAt(i), depth + 1, &expanded);
                if (!key)
                    return std::nullopt;
                // Tested by type because toString would also turn a number into text, and an
                // integer key would slip through.
                if (key->metaType().id() != QMetaType::QString)
                    return fail(at, QStringLiteral("a dictionary key is not a string"));
                // All key references come first, then all value references in the same order. With
                // 2 entries, the keys are references 0 and 1 and their values 2 and 3.
                std::optional<QVariant> value = object(refAt(*count + i), depth + 1, &expanded);
                if (!value)
                    return std::nullopt;
                // When a key appears twice, the later entry replaces the earlier one.
                map.insert(key->toString(), std::move(*value));
            }
            return QVariant(map);
        }
        default:
            return fail(at, QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        }
    }
};

} // namespace

Result<QVariant> propertyListFromBinary(const QByteArray& data) {
    // One reader serves one read, since its slots and its error belong to that data.
    PropertyListBinaryReader reader(data);
    return reader.read();
}

} // namespace platform
