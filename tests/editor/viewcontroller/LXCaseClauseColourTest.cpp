// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The soft keywords of a match statement as the editor draws them while they are typed.
#include "tests/editor/viewcontroller/ShownEditorFixture.h"

#include <QTest>

namespace {

class LXCaseClauseColourTest : public ShownEditorFixture {};

} // namespace

// Case clauses with their body on the same line, typed with real keys: `case` and a `_`
// pattern take the keyword colour; `case` as a name stays a name.
TEST_F(LXCaseClauseColourTest, ACaseClauseWithItsBodyOnItsLineIsColouredAsAKeyword) {
    const QColor keyword(0xff, 0, 0);
    controller->setSourceString(QStringLiteral("def f(x):\n    match x:\n"), 4);
    text().setFocus();
    text().setSelectedRange({text().textLength(), 0});
    for (const char* line :
         {"case 0: return \"zero\"", "case [x, *rest] if x > 0: pass", "case _: pass", "case: int = 0"}) {
        // Each line from the indentation of a case clause.
        const std::uint64_t lineStart = text().lineStartOfIndex(text().selectedRange().location);
        text().setSelectedRange({lineStart, text().selectedRange().location - lineStart});
        QTest::keyClicks(&text(), QStringLiteral("        ") + QString::fromUtf8(line));
        QTest::keyClick(&text(), Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    const QString typed = text().string();
    const auto colourOf = [&](const char* text, int occurrence) {
        qsizetype at = -1;
        for (int i = 0; i <= occurrence; ++i)
            at = typed.indexOf(QString::fromUtf8(text), at + 1);
        return colourAt(std::uint64_t(at));
    };
    EXPECT_EQ(colourOf("case", 0), keyword);
    EXPECT_EQ(colourOf("return", 0), keyword);
    EXPECT_EQ(colourOf("case", 1), keyword);
    EXPECT_EQ(colourOf("case", 2), keyword);
    EXPECT_EQ(colourOf("_:", 0), keyword);
    EXPECT_NE(colourOf("case", 3), keyword) << "an annotated name";
    expectStyledAsHighlighted();
}
