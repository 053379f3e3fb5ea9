// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/themes/KVThemeManager.h"
#include "editor/highlighting/LXSyntaxHighlighter.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/FontCatalog.h"
#include "platform/SettingsStore.h"
#include "tests/model/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// Puts settings back as they were when the test ends.
class SettingsGuard {
public:
    // Takes the values as they are at this moment, so it has to be declared before the test's
    // first write to a setting. Being the first local, it is also destroyed last, after any
    // manager built in the test.
    SettingsGuard()
        : m_selected(KVUserDefaults::instance().selectedThemeName()),
          m_family(KVUserDefaults::instance().selectedFontFamily()),
          m_size(KVUserDefaults::instance().selectedFontSize()),
          m_tabWidth(platform::SettingsStore::instance().value(QStringLiteral("LXTabWidth"))) {}
    ~SettingsGuard() {
        KVUserDefaults::instance().setSelectedThemeName(m_selected);
        KVUserDefaults::instance().setSelectedFontFamily(m_family);
        KVUserDefaults::instance().setSelectedFontSize(m_size);
        platform::SettingsStore::instance().setValue(QStringLiteral("LXTabWidth"), m_tabWidth);
    }

private:
    QString m_selected;
    QString m_family;
    double m_size;
    QVariant m_tabWidth;
};

// An ASSERT in a helper ends the helper, not the test, and compiles only where the function
// returns void. The file is closed, and so flushed, when it goes out of scope, before the caller
// reads it.
void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A small theme with a given default colour, an 11 px font and one rule for both string and
// comment, so that a test can check that the two selectors share a style.
const QByteArray themeText(const char* colour) {
    return QByteArray(".default { color: ") + colour +
           "; font: 11px Menlo; }\n"
           "keyword { font-style: bold; }\n"
           "string, comment { font-style: italic; }\n";
}

} // namespace

TEST(KVThemeManager, SelectsTheThemeTheSettingsName) {
    SettingsGuard guard;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Default.css")), themeText("#000000"));
    writeFile(dir.filePath(QStringLiteral("Night.css")), themeText("#ffffff"));
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Night"));
    KVThemeManager manager(dir.path());
    ASSERT_TRUE(manager.selectedTheme());
    EXPECT_EQ(manager.selectedTheme()->name(), QStringLiteral("Night"));
    EXPECT_EQ(
        LXQColorOf(manager.selectedTheme()->attributes().value(QStringLiteral(".default"))->foregroundColor),
        QColor(Qt::white));
    EXPECT_EQ(manager.themeNamed(QStringLiteral("Night")), manager.selectedTheme());
}

TEST(KVThemeManager, AMissingThemeFallsBackToTheDefaultAndRewritesTheSetting) {
    SettingsGuard guard;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Default.css")), themeText("#112233"));
    // Outside the theme folder, where a name with "/" or a leading "." would lead.
    writeFile(dir.filePath(QStringLiteral("secret.css")), themeText("#ff0000"));
    // The themes sit one level down, so ../secret leads to a file that does exist. That one and
    // .hidden.css are red: had either been loaded, the colour check below would fail as well as
    // the name check.
    QDir(dir.path()).mkdir(QStringLiteral("themes"));
    const QString themes = dir.filePath(QStringLiteral("themes"));
    writeFile(themes + QStringLiteral("/Default.css"), themeText("#112233"));
    writeFile(themes + QStringLiteral("/.hidden.css"), themeText("#ff0000"));

    for (const char* name : {"Missing", "../secret", ".hidden", ""}) {
        SCOPED_TRACE(name);
        // Set again on each pass, as the fallback has overwritten it with Default, and read by a
        // manager made anew for that pass.
        KVUserDefaults::instance().setSelectedThemeName(QString::fromUtf8(name));
        KVThemeManager manager(themes);
        ASSERT_TRUE(manager.selectedTheme());
        EXPECT_EQ(manager.selectedTheme()->name(), QStringLiteral("Default"));
        EXPECT_EQ(KVUserDefaults::instance().selectedThemeName(), QStringLiteral("Default"));
        EXPECT_EQ(
            LXQColorOf(
                manager.selectedTheme()->attributes().value(QStringLiteral(".default"))->foregroundColor),
            QColor(0x11, 0x22, 0x33));
    }
}

TEST(KVThemeManager, ListsOneThemePerStylesheetByNameWithoutRegardToCase) {
    SettingsGuard guard;
    QTemporaryDir dir;
    for (const char* name : {"b", "A", "c", "Default"})
        writeFile(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".css")), themeText("#000000"));
    // Two entries that must stay out of the list: a file with another suffix, and a folder whose
    // name ends like a stylesheet's.
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "not a theme");
    QDir(dir.path()).mkdir(QStringLiteral("folder.css"));
    // A fallback caches the default theme under the missing name too; the list shows it once.
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Missing"));
    KVThemeManager manager(dir.path());
    QStringList names;
    for (const KVThemePtr& theme : manager.orderedThemes())
        names << theme->name();
    // A comparison that minds case would put Default before b, as capitals sort ahead of small
    // letters.
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("Default")}));
}

TEST(KVThemeManager, AThemeThatCannotBeReadStillHasEveryBuiltInStyle) {
    SettingsGuard guard;
    QTemporaryDir dir;
    // Gone.css is never written. Loading still returns a theme, named after the file without its
    // suffix and filled with built-in styles.
    const KVThemePtr unreadable = KVThemeManager::loadThemeAtPath(dir.filePath(QStringLiteral("Gone.css")));
    EXPECT_EQ(unreadable->name(), QStringLiteral("Gone"));
    for (const char* selector : {".default", ".selection", ".focus", ".text"})
        EXPECT_TRUE(unreadable->attributes().value(QString::fromLatin1(selector))) << selector;

    // A stylesheet whose ".default" rule does not parse keeps what it has over the built-in styles.
    const LXThemeStyles styles =
        KVThemeManager::attributesFromCSSSource(QStringLiteral("keyword { color: #ff0000; }\n"
                                                               ".default { color: red; }\n"));
    ASSERT_TRUE(styles.value(QStringLiteral(".default")));
    // Black comes from the built-in style; the rule's own red, a colour name rather than a #
    // value, is not taken, while the keyword rule ahead of it is kept.
    EXPECT_EQ(LXQColorOf(styles.value(QStringLiteral(".default"))->foregroundColor), QColor(Qt::black));
    EXPECT_EQ(LXQColorOf(styles.value(QStringLiteral("keyword"))->foregroundColor), QColor(Qt::red));
}

// A theme's author reads where the fault is, as a compiler says it: file, line and column.
TEST(KVThemeManager, AFaultInAThemeIsLoggedWithItsFileLineAndColumn) {
    SettingsGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Faulty.css"));
    writeFile(path, ".default {\n    color: #000000\n    background-color: #ffffff;\n}\n");
    // The capture must be in place before the theme is loaded, as the fault is logged during the
    // load.
    const LogCapture log;
    const KVThemePtr theme = KVThemeManager::loadThemeAtPath(path);
    EXPECT_TRUE(theme->attributes().value(QStringLiteral(".default")));
    QStringList faults;
    // One log entry may hold line breaks: the fault's line, expected and found parts are all in a
    // single entry, so the count of 1 is of faults, not of text lines. Entries that do not begin
    // with the path are passed over.
    for (const QString& line : log.lines()) {
        if (line.startsWith(path + QLatin1Char(':')))
            faults << line;
    }
    ASSERT_EQ(faults.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.first().startsWith(path + QStringLiteral(":3:5: Line : 3\n")))
        << faults.first().toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("\nExpected : ;\n"))) << faults.first().toStdString();
    EXPECT_TRUE(faults.first().endsWith(QStringLiteral("Found : background-color")))
        << faults.first().toStdString();
}

TEST(KVThemeManager, TabIntervalsComeFromTheFontAndTabWidth) {
    SettingsGuard guard;
    // The rows agree with half the font size for each column, with a half rounded up: 13 and 3
    // give 19.5, so 20, and 9 and 1 give 4.5, so 5. A width of zero or less counts as 4: 11 gives
    // 22 and 10 gives 20.
    const struct {
        double size;
        int width;
        double interval;
    } rows[] = {{12, 4, 24}, {11, 0, 22}, {13, 3, 20}, {10, -2, 20}, {9, 1, 5}};
    for (const auto& row : rows) {
        platform::SettingsStore::instance().setValue(QStringLiteral("LXTabWidth"), row.width);
        EXPECT_EQ(KVThemeManager::tabIntervalForFontSize(row.size), row.interval)
            << row.size << " " << row.width;
    }
    // The editors' tab stops: as wide as that many spaces of the font actually used, read
    // afresh when the font changes.
    platform::SettingsStore::instance().setValue(QStringLiteral("LXTabWidth"), 4);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Default.css")), themeText("#000000"));
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Default"));
    KVThemeManager manager(dir.path());
    // The stylesheet's own 11 px font.
    EXPECT_EQ(manager.selectedTheme()->defaultTabInterval(), 22);
    // Measures the expected tab stop apart from the manager: the advance of a run of spaces in the
    // user's font. With no font it returns -1, which the ASSERT_GT below turns into a stop before
    // anything is compared.
    const auto spacesOf = [](double size, int count) {
        const std::optional<QFont> font =
            platform::FontCatalog::font(QStringLiteral("Menlo"), QString(), size);
        return font ? QFontMetricsF(*font).horizontalAdvance(QString(count, u' ')) : -1.0;
    };
    KVUserDefaults::instance().setSelectedFontFamily(QStringLiteral("Menlo"));
    KVUserDefaults::instance().setSelectedFontSize(14);
    ASSERT_GT(spacesOf(14, 4), 0) << "the font is found (or its stand-in)";
    EXPECT_DOUBLE_EQ(manager.defaultTabInterval(), spacesOf(14, 4));
    // The same manager is asked after each change of size or width, so a value kept from an
    // earlier question would fail here.
    KVUserDefaults::instance().setSelectedFontSize(10);
    EXPECT_DOUBLE_EQ(manager.defaultTabInterval(), spacesOf(10, 4));
    EXPECT_LT(spacesOf(10, 4), spacesOf(14, 4));
    platform::SettingsStore::instance().setValue(QStringLiteral("LXTabWidth"), 3);
    EXPECT_DOUBLE_EQ(manager.defaultTabInterval(), spacesOf(10, 3));
    platform::SettingsStore::instance().setValue(QStringLiteral("LXTabWidth"), 4);
}

TEST(KVThemeManager, ProvidesTheSelectedStylesWithTheUsersFont) {
    SettingsGuard guard;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Default.css")), themeText("#000000"));
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Default"));
    KVUserDefaults::instance().setSelectedFontFamily(QStringLiteral("Times New Roman"));
    KVUserDefaults::instance().setSelectedFontSize(15);
    KVThemeManager manager(dir.path());
    LXSyntaxHighlighter highlighter;
    const LXThemeStyles py =
        manager.syntaxHighlighterAttributesForGrammarNamed(highlighter, QStringLiteral("py"));
    const LXThemeStyles other =
        manager.syntaxHighlighterAttributesForGrammarNamed(highlighter, QStringLiteral("other"));
    EXPECT_EQ(py, other);

    const LXTextStylePtr keyword = py.value(QStringLiteral("keyword"));
    ASSERT_TRUE(keyword && keyword->font);
    // The catalogue answers Times New Roman with DejaVu Serif here, so the family expected is that
    // of the font found, not the name in the settings.
    EXPECT_EQ(keyword->font->family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(keyword->font->pixelSize(), 15);
    // Family and size are the user's, but bold and italic stay as the stylesheet has them for each
    // selector.
    EXPECT_TRUE(keyword->font->bold());
    EXPECT_FALSE(py.value(QStringLiteral(".default"))->font->bold());
    EXPECT_TRUE(py.value(QStringLiteral("string"))->font->italic());
    // Shared styles stay shared, and the selected theme itself now carries the font.
    EXPECT_EQ(py.value(QStringLiteral("string")), py.value(QStringLiteral("comment")));
    EXPECT_EQ(manager.selectedTheme()->attributes(), py);

    // A family that makes no font leaves the stylesheet's fonts.
    KVUserDefaults::instance().setSelectedFontFamily(QStringLiteral("No Such Family Anywhere"));
    // The family left in place is DejaVu Serif, not the stylesheet's Menlo, because the earlier
    // call has already put the user's font into the theme itself.
    const LXThemeStyles unchanged =
        manager.syntaxHighlighterAttributesForGrammarNamed(highlighter, QStringLiteral("py"));
    EXPECT_EQ(unchanged.value(QStringLiteral("keyword"))->font->family(), QStringLiteral("DejaVu Serif"));
}

TEST(KVThemeManager, StylesAskedForAgainFollowANewSizeThemeOrEditOfTheTheme) {
    // Every key asks for the styles, so they are worked out once; what they hang on still shows
    // at the next question.
    SettingsGuard guard;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Default.css")), themeText("#000000"));
    writeFile(dir.filePath(QStringLiteral("Other.css")), themeText("#00ff00"));
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Default"));
    KVUserDefaults::instance().setSelectedFontFamily(QStringLiteral("Times New Roman"));
    KVUserDefaults::instance().setSelectedFontSize(15);
    // One manager serves the whole test, as a new one for each step would have nothing kept from
    // before to get wrong.
    KVThemeManager manager(dir.path());
    LXSyntaxHighlighter highlighter;
    const auto ask = [&] {
        return manager.syntaxHighlighterAttributesForGrammarNamed(highlighter, QStringLiteral("py"));
    };
    // A style without a colour gives an invalid QColor, which equals none of the expected ones.
    // The selector itself must exist, as its style is dereferenced.
    const auto colourOf = [](const LXThemeStyles& styles, const char* selector) {
        return LXQColorOf(styles.value(QLatin1String(selector))->foregroundColor).value_or(QColor());
    };
    const LXThemeStyles first = ask();
    EXPECT_EQ(ask(), first);

    KVUserDefaults::instance().setSelectedFontSize(18);
    const LXThemeStyles larger = ask();
    EXPECT_EQ(larger.value(QStringLiteral("keyword"))->font->pixelSize(), 18);
    EXPECT_TRUE(larger.value(QStringLiteral("keyword"))->font->bold());

    // The Themes pane sets an edited rule as a new style of the theme.
    LXThemeStyles edited = manager.selectedTheme()->attributes();
    // The style is copied and the copy changed, because maps handed out earlier may still share
    // the old object; the edit reaches the theme with setAttributes.
    auto keyword = std::make_shared<LXTextStyle>(*edited.value(QStringLiteral("keyword")));
    keyword->foregroundColor = LXColorOf(QColor(Qt::red));
    edited.insert(QStringLiteral("keyword"), keyword);
    manager.selectedTheme()->setAttributes(edited);
    const LXThemeStyles afterEdit = ask();
    EXPECT_EQ(colourOf(afterEdit, "keyword"), QColor(Qt::red));
    // The size of 18 set before the edit must survive it: the edit replaces the colour and no
    // more.
    EXPECT_EQ(afterEdit.value(QStringLiteral("keyword"))->font->pixelSize(), 18);

    manager.setSelectedTheme(manager.themeNamed(QStringLiteral("Other")));
    const LXThemeStyles other = ask();
    EXPECT_EQ(colourOf(other, ".default"), QColor(0, 255, 0));
    // The stylesheet says 11 px, so 18 shows that the user's size is applied to the newly chosen
    // theme too.
    EXPECT_EQ(other.value(QStringLiteral(".default"))->font->pixelSize(), 18);
}

TEST(KVThemeManager, TheShippedThemesDefineEverySelectorTheEditorReads) {
    SettingsGuard guard;
    KVUserDefaults::instance().setSelectedThemeName(QStringLiteral("Default"));
    KVThemeManager manager;
    const QList<KVThemePtr> themes = manager.orderedThemes();
    // Guards against an empty folder, where the loop below would pass without checking anything.
    ASSERT_GE(themes.size(), 2);
    // A selector the editor starts to read must be added here by hand, or a theme lacking it goes
    // unnoticed by this test.
    const char* selectors[] = {
        ".default",
        ".selection",
        ".focus",
        ".text",
        "identifier",
        "braces",
        "dot",
        "separators",
        "operators",
        "constant",
        "number",
        "className",
        "functionName",
        "keyword",
        "classKeyword",
        "functionKeyword",
        "string",
        "comment",
        "builtin",
        "inheritedClass",
        "functionParam",
        "languageVariable",
        "languageFunction",
    };
    for (const KVThemePtr& theme : themes) {
        SCOPED_TRACE(theme->name().toStdString());
        // Parsed cleanly: the theme's own ".default" is there, not the built-in one.
        EXPECT_NE(theme->attributes().value(QStringLiteral(".default")),
                  KVThemeManager::fallbackStyles().value(QStringLiteral(".default")));
        for (const char* selector : selectors)
            EXPECT_TRUE(theme->attributes().value(QString::fromLatin1(selector))) << selector;
    }
    EXPECT_EQ(manager.selectedTheme()->name(), QStringLiteral("Default"));
}
