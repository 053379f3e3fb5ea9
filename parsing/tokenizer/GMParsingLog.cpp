// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMParsingLog.h"

Q_LOGGING_CATEGORY(korvaneParsingLog, "korvane.parsing")
