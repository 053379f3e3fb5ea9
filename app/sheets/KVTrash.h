// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Error.h"

#include <QString>

// Moves a file or folder to the desktop's Trash. The data folder is made first, and a move
// that did not land in a Trash folder counts as a failure.
platform::Result<void> KVMoveItemToTrash(const QString& path);
