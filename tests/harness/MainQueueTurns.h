// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Waiting for what the main queue has been asked to do, instead of sleeping for it.
#pragma once

#include "platform/MainQueue.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Returns once every main-queue job due within `seconds` from now has run: jobs run in the
// order they fall due, and those of one delay in the order they were posted, so a job posted
// now with that delay marks the point. A test that expects nothing to happen waits here for the
// moment it would have happened.
inline void waitPastMainQueueJobsDueWithin(double seconds = 0) {
    const auto past = std::make_shared<bool>(false);
    platform::runOnMainQueueAfter(seconds, [past] { *past = true; });
    ASSERT_TRUE(QTest::qWaitFor([&past] { return *past; }, 60000))
        << "the main queue did not reach a job due in " << seconds << " s";
}
