// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/preferences/IDEBasePreferences.h"

// The General page of the preferences: whether the welcome window greets each launch, the
// Python interpreter and the source folder name that new projects start with, and the
// documentation home page.
class KVGeneralPreferences : public IDEBasePreferences {
    Q_OBJECT

public:
    explicit KVGeneralPreferences(QWidget* parent = nullptr);
    ~KVGeneralPreferences() override;

protected:
    void loadView() override;
    void awakeFromNib() override {}
};
