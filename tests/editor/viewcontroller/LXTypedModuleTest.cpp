// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// Real modules typed into the editor with real keys, line by line, as a user writes them: the
// text is what was typed, whatever the editor pairs, indents or steps over on the way.
#include "tests/editor/viewcontroller/ShownEditorFixture.h"

#include <QFile>
#include <QTest>

namespace {

class LXTypedModuleTest : public ShownEditorFixture {};

} // namespace

// Each line is typed whole after the indentation the editor gave it is taken back, then Return;
// a closer the editor put in is typed over where the module closes it.
TEST_F(LXTypedModuleTest, TypingARealModuleLineByLineGivesExactlyThatModule) {
    const struct {
        const char* path;
        int lines;
    } modules[] = {
        {"/usr/lib/python3.11/textwrap.py", 260},
        {"/usr/lib/python3.11/json/decoder.py", 200},
        {"/usr/lib/python3.11/string.py", 200},
    };
    for (const auto& module : modules) {
        QFile file(QString::fromUtf8(module.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << module.path;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n').mid(0, module.lines);
        controller->setSourceString(QString(), 4);
        text().setFocus();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::uint64_t lineStart = text().lineStartOfIndex(text().selectedRange().location);
            while (text().selectedRange().location > lineStart)
                QTest::keyClick(&text(), Qt::Key_Backspace);
            QTest::keyClicks(&text(), lines.at(i));
            if (i + 1 < lines.size())
                QTest::keyClick(&text(), Qt::Key_Return);
            const QString typed = lines.mid(0, i + 1).join(u'\n');
            const QString shown = text().string();
            if (!shown.startsWith(typed)) {
                qsizetype at = 0;
                while (at < typed.size() && typed.at(at) == shown.at(at))
                    ++at;
                FAIL() << module.path << " line " << i + 1 << ": typed «" << lines.at(i).toStdString()
                       << "», shown from the first difference «" << shown.mid(at, 60).toStdString() << "»";
            }
        }
        // Nothing the editor put in is left after the last line.
        EXPECT_EQ(text().string(), lines.join(u'\n')) << module.path;
    }
}
