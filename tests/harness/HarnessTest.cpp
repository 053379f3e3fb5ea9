// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/AppPaths.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

// Checks the surroundings that main() prepares before the cases run: settings and data folders
// that resolve inside the temporary home, and widgets that can be laid out and painted without a
// visible desktop.
TEST(Harness, SettingsAndDataFoldersLieInsideThePrivateHome) {
    const QString home = QDir::homePath();
    // The prefix comes from main()'s temporary folder template, so finding it shows that HOME was
    // redirected.
    EXPECT_TRUE(home.contains(QStringLiteral("korvane-test-"))) << home.toStdString();
    EXPECT_TRUE(platform::configFolder().startsWith(home));
    EXPECT_TRUE(platform::dataFolder().startsWith(home));
    EXPECT_TRUE(QDir(platform::configFolder()).exists());
    EXPECT_TRUE(QDir(platform::dataFolder()).exists());
    EXPECT_EQ(platform::configFolder(), home + QStringLiteral("/.config/Korvane"));
}

TEST(Harness, AWidgetCanBeShownAndGrabbedOffscreen) {
    QLabel label(QStringLiteral("Korvane"));
    label.resize(120, 40);
    label.show();
    const QPixmap shot = label.grab();
    EXPECT_EQ(shot.size(), QSize(120, 40));
    EXPECT_FALSE(shot.toImage().isNull());
}
