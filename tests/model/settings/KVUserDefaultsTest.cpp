// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/settings/KVUserDefaults.h"
#include "model/patterns/KVRegexPattern.h"
#include "model/patterns/KVWildcardPattern.h"
#include "platform/SettingsStore.h"

#include "tests/model/support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Exercises the typed settings object against the process-wide settings store: values go in
// through setters or straight into the store by key, and come back through the getters. Both
// objects are singletons, so the tests share their state; a test that writes user values holds a
// RestoreKeys guard, which removes them at the end so that the registered defaults show again. The
// exclude string gets the most attention, because a list of patterns is derived from it and handed
// out as a shared snapshot. The last tests read default values from files and choose a
// documentation home using temporary folders.
platform::SettingsStore& store() {
    return platform::SettingsStore::instance();
}

// Removes the user's values of the given keys when the test ends.
class RestoreKeys {
public:
    explicit RestoreKeys(QStringList keys) : m_keys(std::move(keys)) {}
    // Earlier values are not saved or put back: a key that had a user value before the test ends
    // up with none.
    ~RestoreKeys() {
        for (const QString& key : m_keys)
            store().remove(key);
    }

private:
    QStringList m_keys;
};

// The store key behind excludeFilePatternString(), for the tests that write past the setter.
const QString kExclude = QStringLiteral("KVExcludeFilePatternString");

} // namespace

// Expands the settings table with a checking macro, so a new row is checked without a new line
// here; only the key count at the end has to be raised by hand.
TEST(KVUserDefaults, DefaultsCoverEveryKeyOfTheTableWithItsKind) {
    const QVariantMap defaults = KVUserDefaults::defaultValues();
    ASSERT_FALSE(defaults.isEmpty()) << "the resource was registered at start";
    struct Kinds {
        // Compares exact types, with no conversion: a default held as an int fails the Integer
        // check, which wants a 64-bit LongLong.
        static bool ok(const char* kind, const QVariant& v) {
            const QString k = QString::fromLatin1(kind);
            if (k == "Bool")
                return v.typeId() == QMetaType::Bool;
            if (k == "String")
                return v.typeId() == QMetaType::QString;
            if (k == "Array")
                return v.typeId() == QMetaType::QVariantList;
            if (k == "Integer")
                return v.typeId() == QMetaType::LongLong;
            if (k == "Double")
                return v.typeId() == QMetaType::Double;
            // A kind not listed above fails, so a new kind in the table must be added here too.
            return false;
        }
    };
// The macro takes all four columns of a row but uses only the kind and the key; #kind turns Bool
// into the text "Bool". The checks are not fatal, so one run reports each faulty key.
#define CHECK_KIND(kind, getter, setter, key)                                                                \
    EXPECT_TRUE(defaults.contains(QStringLiteral(key))) << key;                                              \
    EXPECT_TRUE(Kinds::ok(#kind, defaults.value(QStringLiteral(key)))) << key << " is not a " #kind;
    KV_USER_DEFAULTS_TABLE(CHECK_KIND)
#undef CHECK_KIND
    EXPECT_EQ(KVUserDefaults::keys().size(), 29);
}

// Writes nothing and so needs no guard, but a user value left behind by another test would show
// here in place of the default.
TEST(KVUserDefaults, DefaultsSuitLinux) {
    KVUserDefaults& defaults = KVUserDefaults::instance();
    EXPECT_EQ(defaults.pythonExePath(), QStringLiteral("/usr/bin/python3"));
    EXPECT_EQ(defaults.selectedFontFamily(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(defaults.defaultSourceDirName(), QStringLiteral("source"));
    // The expected value makes the same choice as the defaults do, since the answer depends on
    // whether this machine has a local copy of the documentation.
    EXPECT_EQ(defaults.documentationHomeURLString(),
              KVUserDefaults::documentationHomeDefault(KVUserDefaults::LocalPythonDocumentationFolder,
                                                       QStringLiteral("https://docs.python.org/3/")));
    EXPECT_EQ(store().integerValue(QStringLiteral("LXTabWidth")), 4);
    EXPECT_TRUE(store().boolValue(QStringLiteral("LXConvertTabsToSpaces")));
    // The canvas pane has no content, so a new user does not get an empty column.
    EXPECT_FALSE(defaults.canvasViewVisible());
    const std::shared_ptr<const KVPatternList> patterns = defaults.excludeFilePatterns();
    const auto excluded = [&](const QString& name) {
        for (const auto& pattern : *patterns)
            if (pattern->isMatch(name))
                return true;
        return false;
    };
    for (const char* name : {"__pycache__", "mod.pyc", "venv", ".venv", "env"})
        EXPECT_TRUE(excluded(QString::fromLatin1(name))) << name;
    // "environment.py" begins with the excluded "env" and must still be shown, so the default
    // patterns have to match whole names.
    for (const char* name : {"main.py", "environment.py", "pycache"})
        EXPECT_FALSE(excluded(QString::fromLatin1(name))) << name;
}

TEST(KVUserDefaults, SettersWriteTheStoreAndAbsentSettingsReadAsNothing) {
    RestoreKeys restore(
        {"KVExportType", "KVPythonExePath", "KVShowWelcomeWindowOnLaunch", "LXSelectedFontSize"});
    KVUserDefaults& defaults = KVUserDefaults::instance();
    // A negative number shows that the value stays signed on its way through the store.
    defaults.setExportType(-3);
    defaults.setPythonExePath(QStringLiteral("/opt/py/bin/python3"));
    defaults.setShowWelcomeWindowOnLaunch(false);
    defaults.setSelectedFontSize(13.5);
    EXPECT_EQ(store().value(QStringLiteral("KVExportType")).toLongLong(), -3);
    EXPECT_EQ(defaults.exportType(), -3);
    EXPECT_EQ(defaults.pythonExePath(), QStringLiteral("/opt/py/bin/python3"));
    EXPECT_FALSE(defaults.showWelcomeWindowOnLaunch());
    // 13.5 has an exact binary form, so comparing for equality is fine here.
    EXPECT_EQ(defaults.selectedFontSize(), 13.5);

    // Absent from the store and the defaults, or of another kind: nothing.
    const QVariantMap registered = store().registeredDefaults();
    // Without a user value the getter answers the registered default, which the last check of this
    // test compares.
    store().remove(QStringLiteral("KVPythonExePath"));
    // "maybe" is neither yes nor no, and a list is no number. A value that cannot be read as its
    // kind gives false or 0.0, and the text "seven" below gives 0 in the same way.
    store().setValue(QStringLiteral("KVShowWelcomeWindowOnLaunch"), QStringLiteral("maybe"));
    store().setValue(QStringLiteral("LXSelectedFontSize"), QVariantList{1});
    EXPECT_FALSE(defaults.showWelcomeWindowOnLaunch());
    EXPECT_EQ(defaults.selectedFontSize(), 0.0);
    store().setValue(QStringLiteral("KVExportType"), QStringLiteral("seven"));
    EXPECT_EQ(defaults.exportType(), 0);
    // Numbers and yes/no written as text (the text property-list format has nothing else).
    store().setValue(QStringLiteral("KVShowWelcomeWindowOnLaunch"), QStringLiteral("YES"));
    EXPECT_TRUE(defaults.showWelcomeWindowOnLaunch());
    store().setValue(QStringLiteral("KVExportType"), QStringLiteral("7"));
    EXPECT_EQ(defaults.exportType(), 7);
    EXPECT_EQ(defaults.pythonExePath(), registered.value(QStringLiteral("KVPythonExePath")).toString());
}

TEST(KVUserDefaults, ExcludeStringBecomesPatternsInOrder) {
    // Made before the first write, so the key is also cleared when a fatal assertion below leaves
    // the test early.
    RestoreKeys restore({kExclude});
    KVUserDefaults& defaults = KVUserDefaults::instance();
    // The commas give four pieces: " *.pyc", " ", " build " and "/\.o$/i". Trimming leaves the
    // second one empty and it is dropped, so three patterns remain in their written order. The
    // piece between slashes becomes a regex, the others wildcards.
    defaults.setExcludeFilePatternString(QStringLiteral(" *.pyc, , build ,/\\.o$/i"));
    const std::shared_ptr<const KVPatternList> patterns = defaults.excludeFilePatterns();
    // Fatal, because the lines below index up to 2.
    ASSERT_EQ(patterns->size(), 3);
    EXPECT_NE(dynamic_cast<const KVWildcardPattern*>(patterns->at(0).get()), nullptr);
    EXPECT_EQ(patterns->at(0)->string(), QStringLiteral("*.pyc"));
    EXPECT_NE(dynamic_cast<const KVWildcardPattern*>(patterns->at(1).get()), nullptr);
    EXPECT_EQ(patterns->at(1)->string(), QStringLiteral("build"));
    ASSERT_NE(dynamic_cast<const KVRegexPattern*>(patterns->at(2).get()), nullptr);
    // string() gives the pattern back with its slashes and flag, not just the expression between
    // them.
    EXPECT_EQ(patterns->at(2)->string(), QStringLiteral("/\\.o$/i"));
    // The trailing i makes the expression ignore case, so \.o$ finds the end of "X.O".
    EXPECT_TRUE(patterns->at(2)->isMatch(QStringLiteral("X.O")));
    // The remembered string is the raw one, with its blanks and its empty piece.
    EXPECT_EQ(defaults.lastExcludeFilePatternString(), QStringLiteral(" *.pyc, , build ,/\\.o$/i"));

    // Commas and white space alone, line break included, leave no piece after trimming. The number
    // 7 is not a string, and it does not turn into a pattern "7".
    for (const QVariant& empty :
         {QVariant(QStringLiteral("")), QVariant(QStringLiteral(" ,\n, ")), QVariant(7)}) {
        store().setValue(kExclude, empty);
        EXPECT_TRUE(defaults.excludeFilePatterns()->isEmpty());
    }
    // The user's value has to go first, or it would hide what is registered below it.
    store().remove(kExclude);
    // Registering an invalid value takes the key's default away, so the key is now absent from
    // both layers.
    store().registerDefaults({{kExclude, QVariant()}});
    EXPECT_TRUE(defaults.excludeFilePatterns()->isEmpty()) << "absent: nothing is excluded";
    // RestoreKeys removes user values only, so the real defaults must be registered again here for
    // the tests that follow.
    store().registerDefaults(KVUserDefaults::defaultValues());
    EXPECT_FALSE(defaults.excludeFilePatterns()->isEmpty());
}

TEST(KVUserDefaults, OnlyAChangeOfTheExcludeStringReplacesTheList) {
    RestoreKeys restore({kExclude, "KVFindInProjectMatchCase"});
    KVUserDefaults& defaults = KVUserDefaults::instance();
    defaults.setExcludeFilePatternString(QStringLiteral("*.pyc"));
    const std::shared_ptr<const KVPatternList> before = defaults.excludeFilePatterns();
    // Flipping the current value makes this a real change whatever the setting was, so the test
    // does not pass merely because nothing was written.
    defaults.setFindInProjectMatchCase(!defaults.findInProjectMatchCase());
    // Comparing shared pointers compares addresses: the very same list object must come back, not
    // an equal one.
    EXPECT_EQ(defaults.excludeFilePatterns(), before);
    // Writing an equal string must not build a new list either.
    defaults.setExcludeFilePatternString(QStringLiteral("*.pyc"));
    EXPECT_EQ(defaults.excludeFilePatterns(), before);
    defaults.setExcludeFilePatternString(QStringLiteral("*.pyo"));
    EXPECT_NE(defaults.excludeFilePatterns(), before);
    EXPECT_EQ(before->first()->string(), QStringLiteral("*.pyc")) << "a reader's old list stays whole";
}

TEST(KVUserDefaults, DeletingTheSettingsFileFallsBackToTheDefaults) {
    RestoreKeys restore({"KVPythonExePath", kExclude});
    KVUserDefaults& defaults = KVUserDefaults::instance();
    defaults.setPythonExePath(QStringLiteral("/somewhere/python3"));
    defaults.setExcludeFilePatternString(QStringLiteral("only-this"));
    // Brings the values to disk, so that there is a file to delete below.
    ASSERT_TRUE(store().flush());
    const QString path = store().filePath();
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(QFile::remove(path));
    // Setting the same path again makes the store take its values from that path afresh; with no
    // file there, the user's values are gone.
    store().setFilePath(path);
    EXPECT_EQ(defaults.pythonExePath(), QStringLiteral("/usr/bin/python3"));
    EXPECT_EQ(defaults.excludeFilePatternString(),
              KVUserDefaults::defaultValues().value(kExclude).toString());
    // "only-this" would give exactly one pattern, so more than one shows that the list was rebuilt
    // from the default string.
    EXPECT_GT(defaults.excludeFilePatterns()->size(), 1) << "the list follows the file's values";
}

TEST(KVUserDefaults, ExcludeListCanBeReadFromAnotherThreadWhileItChanges) {
    RestoreKeys restore({kExclude});
    KVUserDefaults& defaults = KVUserDefaults::instance();
    // Both variables are shared between the two threads, hence atomic.
    std::atomic<bool> stop = false;
    std::atomic<int> reads = 0;
    std::thread reader([&] {
        while (!stop.load()) {
            // The local shared_ptr keeps this list alive for the whole loop, even if the setter
            // replaces it in the meantime.
            const std::shared_ptr<const KVPatternList> patterns = defaults.excludeFilePatterns();
            for (const auto& pattern : *patterns)
                (void)pattern->isMatch(QStringLiteral("name.pyc"));
            ++reads;
        }
    });
    // The number makes each string differ from the one before, so each write replaces the list: i
    // = 7 gives "*.pyc, /\.o7$/i, build7".
    for (int i = 0; i < 300; ++i)
        defaults.setExcludeFilePatternString(QStringLiteral("*.pyc, /\\.o%1$/i, build%1").arg(i));
    // The writes may be over before the reader has got going, so wait until it has finished at
    // least ten passes.
    while (reads.load() < 10)
        std::this_thread::yield();
    stop = true;
    // Needed before the function returns: the thread uses locals by reference, and destroying a
    // std::thread that is still joinable ends the program.
    reader.join();
    // Whatever the number, each string written holds three patterns.
    EXPECT_EQ(defaults.excludeFilePatterns()->size(), 3);
}

TEST(KVUserDefaults, UnreadableDefaultValuesAreLoggedAndGiveNone) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray contents; // empty: no file
    };
    const Case cases[] = {
        {"missing", QByteArray()},
        {"not a property list", "<plist><dict><key>a</key>"},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString path = dir.path() + QStringLiteral("/defaults%1.plist").arg(index++);
        // The "missing" case writes no file, so its path leads nowhere.
        if (!c.contents.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        // A new capture for each case, so the count below covers this one read only.
        LogCapture log;
        EXPECT_TRUE(KVUserDefaults::readDefaultValues(path).isEmpty()) << c.name;
        // Exactly one line per failure; fatal because first() needs a line to return.
        ASSERT_EQ(log.lines().size(), 1) << c.name;
        EXPECT_TRUE(log.lines().first().contains(QStringLiteral("running on empty defaults"))) << c.name;
    }
    // The registered defaults are the resource's, the documentation home chosen where it is.
    QVariantMap resource = KVUserDefaults::readDefaultValues(QStringLiteral(":/Korvane-DefaultValues.plist"));
    const QString home = QStringLiteral("KVDocumentationHomeURLString");
    // The file holds the home as it was written, while defaultValues() has already chosen between
    // that and a local copy. The same choice is made here so that the two maps can be compared
    // whole.
    resource.insert(home,
                    KVUserDefaults::documentationHomeDefault(KVUserDefaults::LocalPythonDocumentationFolder,
                                                             resource.value(home).toString()));
    EXPECT_EQ(resource, KVUserDefaults::defaultValues());
}

TEST(KVUserDefaults, DocumentationHomeIsTheLocalCopyWhereOneIsInstalled) {
    const QString site = QStringLiteral("https://docs.python.org/3/");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(KVUserDefaults::documentationHomeDefault(folder.path(), site), site); // no index.html
    QFile index(folder.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // An empty index.html is enough, since only its presence counts.
    index.close();
    // The slash at the end of the folder must not turn into a double slash in the URL.
    EXPECT_EQ(KVUserDefaults::documentationHomeDefault(folder.path() + QStringLiteral("/"), site),
              QUrl::fromLocalFile(folder.filePath(QStringLiteral("index.html"))).toString());
    // A folder that does not exist gives the site, just like one without an index.html.
    EXPECT_EQ(KVUserDefaults::documentationHomeDefault(folder.filePath(QStringLiteral("missing")), site),
              site);
}
