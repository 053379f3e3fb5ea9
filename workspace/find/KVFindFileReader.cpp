// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/find/KVFindFileReader.h"

#include "model/encoding/KVFileEncodingDetector.h"
#include "platform/FileReader.h"

#include <QFile>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace {

// The encodings whose text has NUL bytes: in any other, a NUL makes a file binary.
bool isWideEncoding(platform::StringEncoding encoding) {
    switch (encoding) {
    case platform::UnicodeStringEncoding:
    case platform::UTF16BigEndianStringEncoding:
    case platform::UTF16LittleEndianStringEncoding:
    case platform::UTF32StringEncoding:
    case platform::UTF32BigEndianStringEncoding:
    case platform::UTF32LittleEndianStringEncoding:
        return true;
    default:
        return false;
    }
}

// How much of a file is read before it is known to be text.
constexpr qsizetype firstBlock = 64 * 1024;

} // namespace

KVFindFileReader::Read KVFindFileReader::readFile(const QString& path, bool regular, QByteArray& buffer) {
    Read result;
    buffer.resize(0);
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    const auto closeFile = qScopeGuard([fd] { close(fd); });
    // The size is asked for when it matters: a file the walk did not see, or one larger
    // than the first block.
    qsizetype size = -1;
    const auto askSize = [&] {
        struct stat info;
        if (fstat(fd, &info) != 0) {
            result.error = errno;
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            result.specialType = info.st_mode & S_IFMT;
            return false;
        }
        size = qsizetype(info.st_size);
        return true;
    };
    if (!regular && !askSize())
        return result;
    // Room for the whole file and one byte more, which shows that it has ended; growing
    // by doubling, without copying what the last file left.
    const auto ensureRoom = [&buffer](qsizetype size) {
        if (size > buffer.capacity()) {
            buffer = QByteArray();
            buffer.reserve(qsizetype(std::bit_ceil(std::size_t(size))));
        }
        buffer.resize(std::max(size, buffer.capacity()));
    };
    ensureRoom(std::max<qsizetype>(size + 1, firstBlock));
    qsizetype used = 0;
    qsizetype checked = 0; // the bytes looked at for a NUL
    bool detected = false;
    bool mayHoldNul = false;
    for (;;) {
        // A file that goes on past the first block: room for all of it at once.
        if (size < 0 && used == firstBlock && !askSize())
            break;
        if (used == buffer.size() || buffer.size() <= size) {
            QByteArray bytes = std::move(buffer);
            ensureRoom(std::max(used * 2, size + 1));
            std::memcpy(buffer.data(), bytes.constData(), std::size_t(used));
        }
        // The first block alone until the file is known to be text.
        const qsizetype room = buffer.size() - used;
        const qsizetype want = detected ? room : std::min(room, firstBlock - used);
        const ssize_t got = ::read(fd, buffer.data() + used, std::size_t(want));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result.error = errno;
        if (got > 0)
            used += got;
        const bool ended = got <= 0;
        if (!detected && used > 0 && (ended || used >= firstBlock)) {
            // The detector looks at the first bytes and whether the file goes on after them.
            result.encoding = KVFileEncodingDetector::instance().stringEncodingForDataFromOpenFile(
                QByteArray::fromRawData(buffer.constData(), used), fd);
            detected = true;
            mayHoldNul = isWideEncoding(result.encoding);
        }
        if (detected && !mayHoldNul && used > checked) {
            if (std::memchr(buffer.constData() + checked, 0, std::size_t(used - checked))) {
                result.binary = true;
                break;
            }
            checked = used;
        }
        if (ended)
            break;
    }
    buffer.resize(result.binary || result.error || result.specialType ? 0 : used);
    return result;
}

QString KVFindFileReader::specialFileReason(const QString& path, mode_t type) {
    return QStringLiteral("“%1” was not searched: %2.").arg(path, platform::notARegularFileReason(type));
}
