// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A long line's geometry, measured from its characters' advances, against the text system's own
// layout of the same line: the caret places and hits must agree, or clicks and the caret drift.
#include "editor/textview/LXLongLineGeometry.h"
#include "editor/textview/LXLongLineSlice.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

namespace {

struct LaidOut {
    std::unique_ptr<QTextLayout> layout;
    QTextLine line;
};

// The line as the plain-text layout lays it out: from x `origin`, without wrapping.
LaidOut layOut(const QString& text, const QFont& font, qreal tabs, qreal origin) {
    LaidOut out{std::make_unique<QTextLayout>(text, font), {}};
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabs);
    out.layout->setTextOption(option);
    out.layout->beginLayout();
    out.line = out.layout->createLine();
    out.line.setLineWidth(1e7);
    out.line.setPosition(QPointF(origin, 0));
    out.layout->endLayout();
    return out;
}

} // namespace

TEST(LXLongLineGeometry, PlacesCaretsAndHitsWhereTheTextSystemDoes) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal tabs = 4 * QFontMetricsF(font).horizontalAdvance(u' ');
    const qreal origin = 4;
    const struct {
        const char* name;
        QString unit;
    } cases[] = {
        {"code", QStringLiteral("x = f(1); ")},
        {"tabs at odd columns", QStringLiteral("a\tbc\t\tdef\t")},
        {"accents and a character beyond the first plane", QStringLiteral("é = 'ü' # \U0001F600 ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = c.unit.repeated(300); // a few thousand characters, many checkpoints
        const LXLongLineGeometry geometry(text, font, tabs, origin);
        const LaidOut real = layOut(text, font, tabs, origin);
        EXPECT_NEAR(geometry.width(), real.line.naturalTextWidth(), 0.5);
        for (int i = 0; i <= text.size(); i += 97) {
            const int at = geometry.characterStart(i);
            const qreal x = geometry.xAt(at);
            EXPECT_NEAR(origin + x, real.line.cursorToX(at), 0.5) << "at " << at;
            // A hit a little right of a caret place finds that place.
            EXPECT_EQ(geometry.indexAt(x + 0.5), at);
            // The slice of the line around the place puts it where the whole line does.
            const LXLongLineSlice slice(geometry, at - 40, at + 40, {});
            EXPECT_NEAR(slice.xAt(at), real.line.cursorToX(at), 0.5) << "at " << at;
            EXPECT_EQ(slice.indexAt(real.line.cursorToX(at) + 0.5), at);
        }
    }
}

TEST(LXLongLineGeometry, NeverPlacesACaretInsideASurrogatePair) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString text = QStringLiteral("a\U0001F600b").repeated(1000);
    const LXLongLineGeometry geometry(text, font, 32, 4);
    for (int i = 0; i <= text.size(); ++i) {
        const int at = geometry.indexAt(geometry.xAt(i) + 0.1);
        ASSERT_FALSE(at > 0 && at < text.size() && text.at(at).isLowSurrogate()) << "hit " << at;
        const int start = geometry.characterStart(i);
        ASSERT_FALSE(start > 0 && start < text.size() && text.at(start).isLowSurrogate()) << "start " << start;
        ASSERT_GE(start, i - 1);
    }
    EXPECT_EQ(geometry.indexAt(-5), 0);
    EXPECT_EQ(geometry.indexAt(geometry.width() + 5), text.size());
}
