// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/project/KVAction.h"

#include "model/settings/KVUserDefaults.h"
#include "model/support/KVPlistReader.h"

#include "platform/Images.h"

namespace {

// Holds the data that the kinds of action share and converts it to and from its plist form. A new
// action starts from the user settings, a read one from its plist; from then on both carry their
// own values, which asPlist() writes out. Both constructors take the names and the icon from the
// kind, so these are not part of the plist.
QString orEmpty(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

KVAction::KVAction(const KVActionKind& kind)
    : m_name(kind.name), m_displayName(kind.displayName), m_icon(iconNamed(kind.iconName)) {
    KVUserDefaults& defaults = KVUserDefaults::instance();
    m_pythonExePath = defaults.pythonExePath();
    // An element that is no dictionary is skipped without a report here, unlike in the plist
    // constructor.
    for (const QVariant& element : defaults.environmentVariables()) {
        if (const std::optional<QVariantMap> dict = KVPlistReader::asDictionary(element))
            m_environmentVariables.append(KVEnvironmentVariable::fromPlist(*dict));
    }
}

KVAction::KVAction(const KVActionKind& kind, const QVariantMap& plist)
    : m_name(kind.name), m_displayName(kind.displayName) {
    KVPlistReadScope scope(QStringLiteral("action"));
    const KVPlistReader reader(plist, "KVAction");
    m_pythonExePath = reader.stringOrNull(QStringLiteral("pythonExePath"));
    m_commandString = reader.stringOrNull(QStringLiteral("commandString"));
    // A missing array counts as empty. A wrong element is recorded and skipped, so the variables
    // after it are still read.
    for (const QVariant& element :
         reader.array(QStringLiteral("environmentVariables")).value_or(QVariantList())) {
        if (const std::optional<QVariantMap> dict = KVPlistReader::asDictionary(element))
            m_environmentVariables.append(KVEnvironmentVariable::fromPlist(*dict));
        else
            reader.recordProblem(QStringLiteral("environmentVariables"),
                                 "holds an element that is no dictionary");
    }
    m_icon = iconNamed(kind.iconName);
}

KVAction::~KVAction() = default;

QVariantMap KVAction::asPlist() const {
    QVariantList variables;
    for (const KVEnvironmentVariable& variable : m_environmentVariables)
        variables.append(variable.asPlist());
    return {
        {QStringLiteral("pythonExePath"), orEmpty(m_pythonExePath)},
        {QStringLiteral("commandString"), orEmpty(m_commandString)},
        {QStringLiteral("environmentVariables"), variables},
    };
}

QIcon KVAction::iconNamed(const QString& iconName) {
    // The desktop theme's icons for the platform's standard image names the actions use; where
    // the theme has none, our own drawing of the same thing.
    if (iconName == QLatin1String("NSImageNameRightFacingTriangleTemplate"))
        return QIcon::fromTheme(QStringLiteral("media-playback-start"),
                                QIcon(platform::imageNamed(QStringLiteral("right_facing_triangle"))));
    // There is no drawing to fall back on here: without a theme icon the result is a null icon, as
    // it is for an unknown name.
    if (iconName == QLatin1String("NSImageNameListViewTemplate"))
        return QIcon::fromTheme(QStringLiteral("view-list-details"));
    return QIcon();
}
