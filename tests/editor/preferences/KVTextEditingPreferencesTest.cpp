// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVTextEditingPreferences.h"
#include "platform/PropertyList.h"
#include "platform/SettingsStore.h"
#include "tests/editor/preferences/SettingsKeysGuard.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tests the text editing pane through its own widgets and the settings store that the whole
// process shares. The keys listed here go to a SettingsKeysGuard in both tests and are also the
// exact set the form has to bind, so a setting added to the form must be added here too.
// shippedDefaults() reads the expected delays straight from the source tree, so they do not depend
// on what the store holds.
const QStringList kTextEditingKeys = {
    QStringLiteral("LXTabWidth"),
    QStringLiteral("LXConvertTabsToSpaces"),
    QStringLiteral("LXAutocompletionEnabled"),
    QStringLiteral("LXAutocompletionFuzzyMatch"),
    QStringLiteral("LXAutocompletionDelay"),
    QStringLiteral("LXCanAcceptCompletionDelay"),
};

// The shipped default-settings file of the source tree, read on its own.
QVariantMap shippedDefaults() {
    // The macro has to be a string literal, since it is joined to the path when compiled.
    QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/resources/Korvane-DefaultValues.plist"));
    // An unreadable or malformed file gives an empty map, which the contains() checks in the
    // caller turn into a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto plist = platform::propertyListFromXml(file.readAll());
    return plist.ok() ? plist.value().toMap() : QVariantMap();
}

} // namespace

TEST(KVTextEditingPreferences, TheFormBindsEveryTextEditingSetting) {
    // Declared first, so it is destroyed last, after the pane is gone.
    SettingsKeysGuard guard(kTextEditingKeys);
    auto& settings = platform::SettingsStore::instance();
    // Written before the pane loads, so the 8 found in the spin box shows that the form read the
    // store.
    settings.setValue(QStringLiteral("LXTabWidth"), 8);
    settings.setValue(QStringLiteral("LXConvertTabsToSpaces"), false);

    KVTextEditingPreferences pane;
    pane.ensureLoaded();
    QStringList bound = pane.boundKeys();
    // Both lists are sorted because the order of binding doesn't matter; a missing, extra or
    // doubled key still fails.
    bound.sort();
    QStringList expected = kTextEditingKeys;
    expected.sort();
    EXPECT_EQ(bound, expected);

    auto* tabWidth = pane.findChild<QSpinBox*>(QStringLiteral("tabWidthSpinBox"));
    auto* convert = pane.findChild<QCheckBox*>(QStringLiteral("convertTabsCheckBox"));
    ASSERT_TRUE(tabWidth && convert);
    EXPECT_EQ(tabWidth->value(), 8);
    EXPECT_FALSE(convert->isChecked());
    convert->click();
    EXPECT_TRUE(settings.boolValue(QStringLiteral("LXConvertTabsToSpaces")));
    // Moves from 8 to 2: a spin box signals only a real change, so setting 8 again would test
    // nothing.
    tabWidth->setValue(2);
    EXPECT_EQ(settings.integerValue(QStringLiteral("LXTabWidth")), 2);
}

TEST(KVTextEditingPreferences, RestoringTheDelaysTakesTheShippedValuesNotTheRegisteredOrCurrentOnes) {
    SettingsKeysGuard guard(kTextEditingKeys);
    auto& settings = platform::SettingsStore::instance();
    const QVariantMap shipped = shippedDefaults();
    // A missing key would read as 0.0 below and hide the real cause.
    ASSERT_TRUE(shipped.contains(QStringLiteral("LXAutocompletionDelay")));
    ASSERT_TRUE(shipped.contains(QStringLiteral("LXCanAcceptCompletionDelay")));

    const QVariantMap registered = settings.registeredDefaults();
    // Registered 7 and 8 and current 3 and 4 differ, so a wrong result tells which source the
    // button took.
    settings.registerDefaults({{QStringLiteral("LXAutocompletionDelay"), 7.0},
                               {QStringLiteral("LXCanAcceptCompletionDelay"), 8.0}});
    settings.setValue(QStringLiteral("LXAutocompletionDelay"), 3.0);
    settings.setValue(QStringLiteral("LXCanAcceptCompletionDelay"), 4.0);

    KVTextEditingPreferences pane;
    pane.ensureLoaded();
    auto* button = pane.findChild<QPushButton*>(QStringLiteral("resetAutocompletionDelayButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);

    for (const char* key : {"LXAutocompletionDelay", "LXCanAcceptCompletionDelay"}) {
        SCOPED_TRACE(key);
        const QString name = QString::fromLatin1(key);
        EXPECT_TRUE(settings.contains(name));
        // Converting to double would hide a whole number stored as an integer, so the stored type
        // is checked by itself.
        EXPECT_EQ(settings.value(name).typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(settings.doubleValue(name), shipped.value(name).toDouble());
    }
    // The open form has to show the restored delay as well, not just the store.
    EXPECT_DOUBLE_EQ(pane.findChild<QDoubleSpinBox*>(QStringLiteral("autocompletionDelaySpinBox"))->value(),
                     shipped.value(QStringLiteral("LXAutocompletionDelay")).toDouble());
    settings.registerDefaults(registered);
}
