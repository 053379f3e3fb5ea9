// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Included before every test source. Qt's QTRY_/QVERIFY/QCOMPARE macros report failures to
// Qt's own test runner and then just return, so under GoogleTest a failed wait would pass.
// These versions wait the same way but fail the GoogleTest case.
#pragma once

#ifdef __cplusplus
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for the text type every test compares.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QVERIFY
#undef QCOMPARE

#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                              \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return static_cast<bool>(expr); }, (timeout)))                       \
        << "still false after waiting: " #expr
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                 \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return static_cast<bool>((actual) == (expected)); }, (timeout)))     \
        << "still unequal after waiting: " #actual " == " #expected
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
#define QVERIFY(expr) ASSERT_TRUE(static_cast<bool>(expr)) << #expr
#define QCOMPARE(actual, expected)                                                                           \
    ASSERT_TRUE(static_cast<bool>((actual) == (expected))) << #actual " == " #expected
#endif
