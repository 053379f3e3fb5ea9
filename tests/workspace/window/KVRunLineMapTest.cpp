// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/window/KVRunLineMap.h"

#include <gtest/gtest.h>

// Edits made one after another during a run: each line shown goes back to the run's line it
// stands for, and each of the run's lines to where it is shown now.
TEST(KVRunLineMap, LinesGoBackThroughTheEditsAndForwardAgain) {
    KVRunLineMap map;
    const QString file = QStringLiteral("main.py");
    // Not following (no debug run): every line is its own.
    map.followLineChange(file, LXLineChange{1, 0, 2, false, true});
    EXPECT_EQ(map.runLine(file, 5), 5u);

    map.start();
    // Two lines put in front of line 1, then line 6 (the run's 4) joined onto line 5.
    map.followLineChange(file, LXLineChange{1, 0, 2, false, true});
    map.followLineChange(file, LXLineChange{5, 1, 0, true, false});
    const struct {
        quint64 shown;
        quint64 run;
    } back[] = {
        {1, 1}, // a line typed during the run: the run's line that follows it
        {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 5}, {9, 8},
    };
    for (const auto& c : back)
        EXPECT_EQ(map.runLine(file, c.shown), c.run) << "shown line " << c.shown;
    EXPECT_EQ(map.shownLine(file, 1), 3u);
    EXPECT_EQ(map.shownLine(file, 3), 5u);
    EXPECT_EQ(map.shownLine(file, 4), 5u) << "the run's line the join removed: where it was";
    EXPECT_EQ(map.shownLine(file, 8), 9u);
    EXPECT_EQ(map.runLine(QStringLiteral("other.py"), 7), 7u) << "another file was not edited";

    map.stop();
    EXPECT_EQ(map.runLine(file, 4), 4u);
}
