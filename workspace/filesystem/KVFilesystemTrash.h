// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/support/KVPaths.h"
#include "platform/Error.h"

#include <QString>

// Moves a file or folder to the desktop's Trash; a move that does not land in the Trash folder
// (Qt reports a relative place when the data folder is missing) is a failure.
platform::Result<void> KVMoveItemToTrash(const QString& path);
