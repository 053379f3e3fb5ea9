// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "app/settings/KVGeneralPreferences.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

// Builds one page of the preferences as a form of check boxes and text fields. No value is read or
// stored here: each control only carries the name of its setting as a property, under the key that
// IDEBasePreferences declares.
KVGeneralPreferences::KVGeneralPreferences(QWidget* parent)
    : IDEBasePreferences(QStringLiteral("KVGeneralPreferences"), tr("General"), {}, parent) {}

KVGeneralPreferences::~KVGeneralPreferences() = default;

void KVGeneralPreferences::loadView() {
    auto* form = new QFormLayout(this);
    // Gives a control its object name and its settings key in one step, so that no row is added
    // without either. It returns a plain QWidget pointer, enough for addRow() and setToolTip(),
    // but a caller that needs the line edit itself must keep its own pointer.
    const auto bound = [](QWidget* control, const char* name, const char* key) {
        control->setObjectName(QLatin1String(name));
        control->setProperty(settingsKeyProperty, QLatin1String(key));
        return control;
    };
    // A launch that reopens the projects of the last quit shows them instead.
    form->addRow(bound(new QCheckBox(tr("Show the welcome window when no project opens at launch"), this),
                       "showWelcomeWindowCheckBox", "KVShowWelcomeWindowOnLaunch"));
    // A row with a text gets a label in the left column; the check boxes, added without one, span
    // both columns.
    form->addRow(tr("Python interpreter:"),
                 bound(new QLineEdit(this), "pythonExePathField", "KVPythonExePath"));
    form->addRow(tr("Source folder of new projects:"),
                 bound(new QLineEdit(this), "defaultSourceDirNameField", "KVDefaultSourceDirName"));
    form->addRow(tr("Documentation home page:"),
                 bound(new QLineEdit(this), "documentationHomeField", "KVDocumentationHomeURLString"));
    // The names the navigator and Find in Project leave out: wildcards, or "/…/" for a regex.
    auto* exclude = bound(new QLineEdit(this), "excludeFilePatternField", "KVExcludeFilePatternString");
    exclude->setToolTip(tr("Comma-separated names to leave out, such as __pycache__, *.pyc; /pattern/ is a "
                           "regular expression."));
    form->addRow(tr("Files to leave out:"), exclude);
    form->addRow(bound(new QCheckBox(tr("Regular expressions in the patterns match case"), this),
                       "regexCaseSensitiveCheckBox", "KVRegexPatternsDefaultCaseSensitive"));
}
