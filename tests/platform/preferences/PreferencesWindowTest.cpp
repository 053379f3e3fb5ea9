// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/PreferencesWindow.h"
#include "platform/MainQueue.h"
#include "platform/PreferencePane.h"
#include "platform/Presenter.h"
#include "platform/SettingsStore.h"
#include "tests/harness/MainQueueTurns.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// A pane whose form names its settings the way a Designer form does: by dynamic property.
class FormPane : public PreferencePane {
public:
    // Derives both names from one argument: "General" gives the identifier "General" and the title
    // "General Pane". The window test looks panes up by the first and compares the window title
    // with the second, so the suffix must stay in step with it.
    explicit FormPane(const QString& identifier = QStringLiteral("Editing"))
        : PreferencePane(identifier, identifier + QStringLiteral(" Pane")) {}

    // Counts calls, so a test can tell a second ensureLoaded() that does nothing from one that
    // builds the form twice.
    int loadViewCalls = 0;
    int awakeCalls = 0;
    // Holds the check box state at the moment the pane wakes. A new QCheckBox is unchecked, so
    // true here can only come from a binding that had already put the setting into it.
    bool checkedAtAwake = false;

protected:
    // Builds one control of each bindable kind and tags it with its key, without calling bind()
    // itself; the base class makes the bindings from the tags after this returns. The order of the
    // add() calls matters, because boundKeys() is expected to list the keys in that order.
    void loadView() override {
        ++loadViewCalls;
        auto* layout = new QVBoxLayout(this);
        // Gives the control two separate labels: the object name is how the tests find it with
        // findChild(), and the dynamic property is how the pane learns which setting it edits.
        auto add = [&](QWidget* control, const char* name, const char* key) {
            control->setObjectName(QString::fromLatin1(name));
            control->setProperty(settingsKeyProperty, QString::fromLatin1(key));
            layout->addWidget(control);
        };
        auto* check = new QCheckBox(this);
        add(check, "convertTabs", "LXConvertTabsToSpaces");
        auto* spin = new QSpinBox(this);
        // The range has to hold the values the tests use (4, 5 and 8), since a spin box clamps
        // what it is given and would then show and store another number.
        spin->setRange(1, 16);
        add(spin, "tabWidth", "LXTabWidth");
        auto* delay = new QDoubleSpinBox(this);
        delay->setRange(0, 10);
        add(delay, "delay", "LXAutocompletionDelay");
        auto* slider = new QSlider(this);
        // The slider keeps Qt's single step of 1, so one step from the default 30 gives the 31
        // that the control table expects.
        slider->setRange(0, 100);
        add(slider, "size", "TestSliderValue");
        auto* line = new QLineEdit(this);
        add(line, "python", "KVPythonExePath");
        auto* byIndex = new QComboBox(this);
        // This combo box has no value property, so its setting is the index: the registered
        // default 1 shows "b".
        byIndex->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        add(byIndex, "exportType", "KVExportType");
        auto* byText = new QComboBox(this);
        byText->addItems({QStringLiteral("Default"), QStringLiteral("Midnight")});
        // Switches this combo box from storing its index to storing its text, so the setting holds
        // "Midnight" and not 1. It is set while the form is being built, before the pane reads the
        // tags.
        byText->setProperty(settingsValueProperty, QStringLiteral("text"));
        add(byText, "theme", "KVSelectedThemeName");
        auto* label = new QLabel(this);
        add(label, "label", "TestLabelValue"); // not a control that edits anything
    }

    // Records what the pane sees when it wakes. The lookup is dereferenced unchecked, so it relies
    // on loadView() having created "convertTabs" first.
    void awakeFromNib() override {
        ++awakeCalls;
        checkedAtAwake = findChild<QCheckBox*>(QStringLiteral("convertTabs"))->isChecked();
    }
};

// A pane with no form of its own and so no settings, unless a test binds a control by hand. It
// stands in where only the identifier or the absence of keys matters.
class PlainPane : public PreferencePane {
public:
    explicit PlainPane(const QString& identifier) : PreferencePane(identifier, identifier) {}
};

// Puts a store on a temporary file in place of the shared one for the length of a test. The panes
// are handed no store, so swapping the shared instance is how a test controls what they read and
// write.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        auto store = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("Korvane.plist")));
        // The raw pointer is taken before the move. It stays valid while the store is the shared
        // instance, and must not be used after TearDown().
        m_store = store.get();
        m_previous = SettingsStore::exchangeInstance(std::move(store));
        // Defaults are a layer of their own: they supply values but do not count as stored, so
        // contains() is false for these keys until something sets them. The numbers are plain
        // ints, which matters when they are compared with the qint64 values of the control table.
        m_store->registerDefaults({
            {QStringLiteral("LXConvertTabsToSpaces"), true},
            {QStringLiteral("LXTabWidth"), 4},
            {QStringLiteral("LXAutocompletionDelay"), 0.5},
            {QStringLiteral("TestSliderValue"), 30},
            {QStringLiteral("KVPythonExePath"), QStringLiteral("/usr/bin/python3")},
            {QStringLiteral("KVExportType"), 1},
            {QStringLiteral("KVSelectedThemeName"), QStringLiteral("Default")},
        });
    }

    // The exchange returns the test's store as a temporary that dies in this statement. The
    // temporary folder is a member and is removed later, so a write made on destruction still has
    // somewhere to go.
    void TearDown() override { SettingsStore::exchangeInstance(std::move(m_previous)); }

    template <typename T> static T* control(PreferencePane& pane, const char* name) {
        return pane.findChild<T*>(QString::fromLatin1(name));
    }

    QTemporaryDir m_dir;
    SettingsStore* m_store = nullptr;
    std::unique_ptr<SettingsStore> m_previous;
};

// How each kind of control is read and driven by a test.
struct ControlCase {
    const char* name;
    const char* key;
    // The type counts as well as the value: the test compares type ids, so whole numbers are given
    // as qint64 and not as int.
    QVariant userValue;  // what the user's edit stores
    QVariant otherValue; // a value set in the settings from elsewhere
    std::function<QVariant(PreferencePane&)> shown;
    std::function<void(PreferencePane&)> userEdit; // makes the user's edit giving userValue
};

// Builds one row per control of FormPane. The names and keys repeat those in loadView() and must
// be changed together with them, as the casts in the lambdas are not checked for null.
std::vector<ControlCase> controlCases() {
    // Captures nothing, so the lambdas below can hold a copy of it after this function has
    // returned.
    auto find = [](PreferencePane& pane, const char* name) {
        return pane.findChild<QWidget*>(QString::fromLatin1(name));
    };
    return {
        {"convertTabs", "LXConvertTabsToSpaces", false, true,
         [=](PreferencePane& p) {
             return QVariant(qobject_cast<QCheckBox*>(find(p, "convertTabs"))->isChecked());
         },
         [=](PreferencePane& p) { qobject_cast<QCheckBox*>(find(p, "convertTabs"))->click(); }},
        {"tabWidth", "LXTabWidth", qint64(5), qint64(8),
         [=](PreferencePane& p) {
             return QVariant(qint64(qobject_cast<QSpinBox*>(find(p, "tabWidth"))->value()));
         },
         [=](PreferencePane& p) {
             auto* spin = qobject_cast<QSpinBox*>(find(p, "tabWidth"));
             // The edit goes through a real key press, which the spin box turns into one step up:
             // the default 4 becomes 5.
             spin->setFocus();
             QTest::keyClick(spin, Qt::Key_Up);
         }},
        {"delay", "LXAutocompletionDelay", 1.25, 2.5,
         [=](PreferencePane& p) {
             return QVariant(qobject_cast<QDoubleSpinBox*>(find(p, "delay"))->value());
         },
         [=](PreferencePane& p) { qobject_cast<QDoubleSpinBox*>(find(p, "delay"))->setValue(1.25); }},
        {"size", "TestSliderValue", qint64(31), qint64(70),
         [=](PreferencePane& p) {
             return QVariant(qint64(qobject_cast<QSlider*>(find(p, "size"))->value()));
         },
         [=](PreferencePane& p) {
             // Moves the slider as a user's step would, from 30 to 31, and not by assigning a
             // value.
             qobject_cast<QSlider*>(find(p, "size"))->triggerAction(QSlider::SliderSingleStepAdd);
         }},
        {"python", "KVPythonExePath", QStringLiteral("/usr/bin/python3x"), QStringLiteral("/opt/python"),
         [=](PreferencePane& p) { return QVariant(qobject_cast<QLineEdit*>(find(p, "python"))->text()); },
         [=](PreferencePane& p) {
             auto* line = qobject_cast<QLineEdit*>(find(p, "python"));
             line->setFocus();
             // Moves the caret to the end without selecting, so the typed "x" is appended to the
             // default path and replaces none of it.
             line->end(false);
             QTest::keyClicks(line, QStringLiteral("x"));
         }},
        {"exportType", "KVExportType", qint64(2), qint64(0),
         [=](PreferencePane& p) {
             return QVariant(qint64(qobject_cast<QComboBox*>(find(p, "exportType"))->currentIndex()));
         },
         [=](PreferencePane& p) { qobject_cast<QComboBox*>(find(p, "exportType"))->setCurrentIndex(2); }},
        {"theme", "KVSelectedThemeName", QStringLiteral("Midnight"), QStringLiteral("Midnight"),
         [=](PreferencePane& p) {
             return QVariant(qobject_cast<QComboBox*>(find(p, "theme"))->currentText());
         },
         [=](PreferencePane& p) { qobject_cast<QComboBox*>(find(p, "theme"))->setCurrentIndex(1); }},
    };
}

} // namespace

// Takes each control through the same round: show the default, store a user's edit, follow a
// change made elsewhere, and go back to the default. A new kind of control needs only a row in
// controlCases() and a widget in FormPane.
TEST_F(PreferencesTest, EveryKindOfBoundControlShowsStoresFollowsAndRestoresItsSetting) {
    for (const ControlCase& c : controlCases()) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        m_store->remove(key);
        FormPane pane;
        pane.ensureLoaded();
        pane.show();
        const QVariant defaultValue = c.shown(pane);
        // A default registered as int is widened to qint64 before comparing, because the table's
        // lambdas report whole numbers that way. Other types are compared as they are.
        EXPECT_EQ(defaultValue, m_store->value(key).typeId() == QMetaType::Int
                                    ? QVariant(qint64(m_store->integerValue(key)))
                                    : m_store->value(key));
        EXPECT_FALSE(m_store->contains(key)) << "showing a value must not store it";

        c.userEdit(pane);
        EXPECT_EQ(m_store->value(key), c.userValue);
        // QVariant equality can convert between number types, so an int 5 would pass the check
        // above; comparing type ids pins down what is actually stored.
        EXPECT_EQ(m_store->value(key).typeId(), c.userValue.typeId());

        // Removing the key first makes the next call a real change in every row. The theme row
        // uses "Midnight" for both values, so without this the control would already show it and
        // following would prove nothing.
        m_store->remove(key);
        m_store->setValue(key, c.otherValue);
        EXPECT_EQ(c.shown(pane), c.otherValue);

        // Restoring removes the stored value and does not write the default over it, so contains()
        // turns false while the control shows the default again.
        pane.restoreDefaults();
        EXPECT_FALSE(m_store->contains(key));
        EXPECT_EQ(c.shown(pane), defaultValue);
    }
}

TEST_F(PreferencesTest, APaneLoadsOnceAndWakesAfterItsBindingsAreMade) {
    m_store->setValue(QStringLiteral("LXConvertTabsToSpaces"), true);
    FormPane pane;
    EXPECT_FALSE(pane.isLoaded());
    pane.ensureLoaded();
    // The second call is the point of the test: both counters must still be 1 afterwards.
    pane.ensureLoaded();
    EXPECT_TRUE(pane.isLoaded());
    EXPECT_EQ(pane.loadViewCalls, 1);
    EXPECT_EQ(pane.awakeCalls, 1);
    EXPECT_TRUE(pane.checkedAtAwake);
    EXPECT_EQ(pane.boundKeys(),
              (QStringList{QStringLiteral("LXConvertTabsToSpaces"), QStringLiteral("LXTabWidth"),
                           QStringLiteral("LXAutocompletionDelay"), QStringLiteral("TestSliderValue"),
                           QStringLiteral("KVPythonExePath"), QStringLiteral("KVExportType"),
                           QStringLiteral("KVSelectedThemeName")}))
        << "the label names a key but edits nothing, so it is not bound";
}

TEST_F(PreferencesTest, BindingRefusesWhatCannotBeBound) {
    PlainPane pane(QStringLiteral("p"));
    auto* check = new QCheckBox(&pane);
    auto* plainButton = new QPushButton(&pane);
    EXPECT_FALSE(pane.bind(nullptr, QStringLiteral("A")));
    EXPECT_FALSE(pane.bind(check, QString()));
    EXPECT_FALSE(pane.bind(plainButton, QStringLiteral("A")))
        << "a button that cannot be checked holds no value";
    EXPECT_TRUE(pane.bind(check, QStringLiteral("A")));
    // A control holds one key at a time. The refused second bind must leave the first in place,
    // which the next lines check from both sides.
    EXPECT_FALSE(pane.bind(check, QStringLiteral("B")));
    EXPECT_EQ(pane.boundKeys(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(pane.controlForKey(QStringLiteral("A")), check);
    EXPECT_EQ(pane.controlForKey(QStringLiteral("B")), nullptr);
}

TEST_F(PreferencesTest, TheLineEditKeepsItsCaretWhileTheUserTypes) {
    FormPane pane;
    pane.ensureLoaded();
    auto* line = control<QLineEdit>(pane, "python");
    line->setFocus();
    // Writing the stored text back with setText() would throw the caret to the end after the first
    // letter, and "Y" would land there. Two letters typed at position 4 must leave the caret at 6.
    line->setCursorPosition(4); // inside "/usr|/bin/python3"
    QTest::keyClicks(line, QStringLiteral("XY"));
    EXPECT_EQ(m_store->stringValue(QStringLiteral("KVPythonExePath")), QStringLiteral("/usrXY/bin/python3"));
    EXPECT_EQ(line->cursorPosition(), 6);
}

TEST_F(PreferencesTest, TheWindowSelectsItsFirstPaneAndLoadsTheOthersWhenShown) {
    PreferencesWindow window;
    auto* editing = new FormPane(QStringLiteral("Editing"));
    auto* general = new FormPane(QStringLiteral("General"));
    EXPECT_TRUE(window.addPane(editing));
    EXPECT_TRUE(window.addPane(general));
    // Identifiers decide what is a duplicate, not the class or the title: this is a PlainPane, yet
    // it clashes with the FormPane named "General".
    auto* duplicate = new PlainPane(QStringLiteral("General"));
    EXPECT_FALSE(window.addPane(duplicate));
    // A refused pane is not taken over by the window, so the caller still owns it and has to
    // delete it.
    delete duplicate;
    EXPECT_FALSE(window.addPane(nullptr));

    EXPECT_EQ(window.panes().size(), 2u);
    // Adding the first pane selects and loads it at once, before the window is shown. The second
    // stays unloaded until it is selected.
    EXPECT_EQ(window.selectedPane(), editing);
    EXPECT_TRUE(editing->isLoaded());
    EXPECT_FALSE(general->isLoaded());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Editing Pane"));
    EXPECT_EQ(window.toolbar()->actions().size(), 2);

    QAction* generalAction = window.actionForPane(QStringLiteral("General"));
    ASSERT_NE(generalAction, nullptr);
    // Selects through the toolbar action, as a click would, so this also checks that the action is
    // wired to the pane, the checked state and the title.
    generalAction->trigger();
    EXPECT_EQ(window.selectedPane(), general);
    EXPECT_TRUE(general->isLoaded());
    EXPECT_TRUE(generalAction->isChecked());
    EXPECT_FALSE(window.actionForPane(QStringLiteral("Editing"))->isChecked());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General Pane"));
    // An unknown identifier is refused and leaves the current selection alone.
    EXPECT_FALSE(window.selectPane(QStringLiteral("Nowhere")));
    EXPECT_EQ(window.selectedPane(), general);

    // Showing the window keeps the pane chosen earlier and does not jump back to the first.
    window.showPreferences();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.selectedPane(), general);
}

TEST_F(PreferencesTest, RestoringDefaultsAsksFirstAndTouchesOnlyTheSelectedPane) {
    PreferencesWindow window;
    auto* editing = new FormPane(QStringLiteral("Editing"));
    auto* other = new PlainPane(QStringLiteral("Other"));
    window.addPane(editing);
    window.addPane(other);
    auto* otherCheck = new QCheckBox(other);
    // Gives the unselected pane a setting of its own, so the test can see whether restoring
    // reaches beyond the selected one.
    other->bind(otherCheck, QStringLiteral("KVStatusBarVisible"));
    window.show();

    m_store->setValue(QStringLiteral("LXTabWidth"), 8);
    m_store->setValue(QStringLiteral("KVStatusBarVisible"), true);

    struct Case {
        const char* name;
        int answer;
        bool restored;
    };
    // The order matters: the cancelled round leaves the stored 8 in place, and the confirmed round
    // then has something to remove.
    for (const Case& c : {Case{"cancelled", AlertSecondButtonReturn, false},
                          Case{"confirmed", AlertFirstButtonReturn, true}}) {
        SCOPED_TRACE(c.name);
        // A new presenter for each round starts with no recorded alerts, so a size of 1 means this
        // click asked exactly once.
        ScopedRecordingPresenter presenter;
        // The answer must be queued before the click, since the recording presenter replies in
        // place of a user.
        presenter->answers.push_back(c.answer);
        ASSERT_TRUE(window.restoreDefaultsButton()->isEnabled());
        QTest::mouseClick(window.restoreDefaultsButton(), Qt::LeftButton);
        ASSERT_EQ(presenter->alerts.size(), 1u);
        EXPECT_TRUE(presenter->alerts.front().asSheet);
        EXPECT_EQ(presenter->alerts.front().window, &window);
        EXPECT_EQ(presenter->alerts.front().alert.buttons.front().title, QStringLiteral("Restore Defaults"));
        // The sheet's continuation runs on a later turn: wait for a job queued behind it.
        EXPECT_TRUE(m_store->contains(QStringLiteral("LXTabWidth")));
        waitPastMainQueueJobsDueWithin(0);
        EXPECT_EQ(m_store->contains(QStringLiteral("LXTabWidth")), !c.restored);
        // After a cancel the spin box still shows the stored 8; after a restore it falls back to
        // the registered 4.
        EXPECT_EQ(control<QSpinBox>(*editing, "tabWidth")->value(), c.restored ? 4 : 8);
        EXPECT_TRUE(m_store->contains(QStringLiteral("KVStatusBarVisible")));
    }
}

TEST_F(PreferencesTest, APaneWithoutSettingsOffersNoRestore) {
    PreferencesWindow window;
    window.addPane(new PlainPane(QStringLiteral("About")));
    EXPECT_FALSE(window.restoreDefaultsButton()->isEnabled());
    ScopedRecordingPresenter presenter;
    // Called directly, because a disabled button would swallow the click. The method itself must
    // also decline to ask when the pane has no settings.
    window.confirmRestoreDefaults();
    EXPECT_TRUE(presenter->alerts.empty());
}
