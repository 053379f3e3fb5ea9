// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "editor/preferences/IDEBasePreferences.h"

#include <QString>

// The Text Editing pane: tab width and tabs-to-spaces, completion on or off, fuzzy matching and
// the two completion delays, each control bound to its setting by the form; a button puts the
// delays back to the shipped values.
class KVTextEditingPreferences : public IDEBasePreferences {
    Q_OBJECT

public:
    explicit KVTextEditingPreferences(QWidget* parent = nullptr);
    ~KVTextEditingPreferences() override;

    // Stores the shipped values of "LXAutocompletionDelay" and "LXCanAcceptCompletionDelay"
    // (from the default-settings property list among the resources) as the user's.
    void resetAutocompletionDelay();

    // The default-settings property list the delays are taken from.
    static QString defaultValuesPath() { return QStringLiteral(":/Korvane-DefaultValues.plist"); }

protected:
    void loadView() override;
    void awakeFromNib() override {}
};
