// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/sheets/AppResources.h"

#include <QtGlobal>

void registerAppResources() {
    Q_INIT_RESOURCE(korvane_app);
}
