// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Makes a folder unwritable for the duration of a test, also for root (which ignores mode
// bits): the folder gets mode 0555 and, where the file system allows, the immutable flag.

#include <QString>

namespace platform::testing {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when the folder could not be made unwritable (the test should skip).
    bool isEffective() const { return m_effective; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_effective = false;
};

} // namespace platform::testing
