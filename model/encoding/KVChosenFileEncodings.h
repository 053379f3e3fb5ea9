// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/StringEncodings.h"

#include <QString>

// The encodings the user chose for files whose own encoding attribute could not be set (a file
// system without user attributes, a file that is not ours to change), kept in the user's
// settings so that such a file opens in its encoding again without asking. The most recent
// choices are kept, a few hundred at most.
//
//   KVChosenFileEncodings::remember(path, platform::WindowsCP1252StringEncoding);
//   KVChosenFileEncodings::encodingForPath(path);   // 0 when none was kept
namespace KVChosenFileEncodings {

// The settings key of the list.
extern const QString SettingsKey;
// How many files are remembered; older choices go first.
constexpr int MaximumCount = 200;

platform::StringEncoding encodingForPath(const QString& path);
void remember(const QString& path, platform::StringEncoding encoding);
// The file speaks for itself again (its attribute was set).
void forget(const QString& path);

} // namespace KVChosenFileEncodings
