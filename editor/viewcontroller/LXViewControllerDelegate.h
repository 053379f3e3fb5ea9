// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/NotFound.h"

#include <QString>

class LXViewController;

// What a shell, console or REPL that embeds an editor may say about its input. Both answers
// have defaults: the command is not handled, and every edit may happen.
class LXViewControllerDelegate {
public:
    virtual ~LXViewControllerDelegate() = default;
    // Offered each text-view command first (its name, e.g. "insertNewline:"); true: handled.
    virtual bool lxviewControllerDoCommandBySelector(LXViewController& controller, const QString& selector) {
        (void)controller, (void)selector;
        return false;
    }
    virtual bool lxviewControllerShouldChangeTextInRange(LXViewController& controller, platform::Range range,
                                                         const QString& replacement) {
        (void)controller, (void)range, (void)replacement;
        return true;
    }
};
