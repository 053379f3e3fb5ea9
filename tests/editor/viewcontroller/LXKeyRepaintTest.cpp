// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// What a typed key repaints in a shown Python editor: the line it changed, not the view.
#include "editor/textview/LXTextView.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/viewcontroller/LXContainerView.h"
#include "editor/viewcontroller/LXViewController.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Gathers what is painted of a widget.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

struct KeyCase {
    const char* name;
    Qt::Key key;
};

class LXKeyRepaintTest : public ::testing::TestWithParam<KeyCase> {};

} // namespace

TEST_P(LXKeyRepaintTest, AKeyTypedInALineRepaintsThatLineAlone) {
    const KeyCase& c = GetParam();
    KVThemeManager themes(KVThemeManager::defaultThemeDirPath());
    themes.setSelectedTheme(themes.themeNamed(QStringLiteral("Default")));
    LXViewController editor;
    editor.setGrammarNameAttributeProvider(QStringLiteral("py"), &themes);
    QString source;
    for (int i = 1; i <= 300; ++i)
        source += QStringLiteral("value_%1 = compute(%1, 'text')  # line %1\n").arg(i);
    editor.setSourceString(source, 4);
    editor.view()->resize(700, 400);
    editor.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.view()));
    LXTextView* text = editor.textView();
    text->setFocus();
    // The caret after "compute(" on line 120, in the middle of the view.
    const QTextBlock line = text->document()->findBlockByNumber(119);
    text->setSelectedRange({std::uint64_t(line.position() + line.text().indexOf(u'(') + 1), 0});
    text->centerCursor();
    // A first key restyles the lines around it once; the keys after it are the ones measured.
    QTest::keyClick(text, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::processEvents();
    text->viewport()->repaint();

    PaintRecorder recorder;
    text->viewport()->installEventFilter(&recorder);
    QTest::keyClick(text, c.key, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.painted.isEmpty(), 10000);
    QCoreApplication::processEvents();
    text->viewport()->removeEventFilter(&recorder);

    const QRect caretLine = text->cursorRect();
    const QRect bounds = recorder.painted.boundingRect();
    EXPECT_TRUE(bounds.top() <= caretLine.top() && bounds.bottom() >= caretLine.bottom()) << c.name;
    // The line and the caret; a view of some twenty lines is never repainted whole.
    EXPECT_LE(bounds.height(), 2 * caretLine.height()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, LXKeyRepaintTest,
                         ::testing::Values(KeyCase{"a letter", Qt::Key_B},
                                           KeyCase{"an operator", Qt::Key_Plus},
                                           KeyCase{"a bracket and its closer", Qt::Key_ParenLeft},
                                           KeyCase{"a backspace", Qt::Key_Backspace}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });
