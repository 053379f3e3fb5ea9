// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/breakpoints/KVBreakpointCollection.h"
#include "model/project/KVTarget.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/PropertyList.h"
#include "platform/SettingsStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Gives the settings that new actions copy known values for one test.
class ActionSettings {
public:
    // Has to be made before the targets and actions under test, because they copy the settings
    // when they are constructed. The values go into shared settings, not into an object of the
    // test's own.
    ActionSettings() {
        KVUserDefaults::instance().setPythonExePath(QStringLiteral("/opt/bin/python3"));
        // The text between the two dictionaries is skipped when an action copies the list, so
        // three entries become two variables.
        KVUserDefaults::instance().setEnvironmentVariables(
            {QVariantMap{{"name", "PATH"}, {"value", "/usr/bin"}}, "not a dictionary",
             QVariantMap{{"name", "LANG"}, {"value", "C.UTF-8"}}});
    }
    // The keys are spelled out here and have to stay equal to those KVUserDefaults stores under;
    // otherwise the values would last into later tests.
    ~ActionSettings() {
        platform::SettingsStore::instance().remove(QStringLiteral("KVPythonExePath"));
        platform::SettingsStore::instance().remove(QStringLiteral("KVEnvironmentVariables"));
    }
};

// What an action makes of the list set by ActionSettings: both dictionaries in their order,
// without the text between them.
const QVariantList kVariables{QVariantMap{{"name", "PATH"}, {"value", "/usr/bin"}},
                              QVariantMap{{"name", "LANG"}, {"value", "C.UTF-8"}}};

} // namespace

TEST(KVProjectModel, NewTargetWritesTheDefaultsOfTheSettings) {
    ActionSettings settings;
    const KVTarget target;
    // The whole map is compared, so an extra key fails as well; a scheme without a test action
    // writes no entry for it. The interpreter path and the variables come from the settings, while
    // the names and the command are built in.
    const QVariantMap expected{
        {"name", "Default"},
        {"scheme", QVariantMap{{"name", "default"},
                               {"selectedActionName", "run"},
                               {"runAction", QVariantMap{{"pythonExePath", "/opt/bin/python3"},
                                                         {"commandString", "$(PROJECT_SOURCE_DIR)/main.py"},
                                                         {"environmentVariables", kVariables}}}}}};
    EXPECT_EQ(target.asPlist(), expected);
    const KVRunAction& run = *target.scheme()->runAction();
    EXPECT_EQ(run.name(), QStringLiteral("run"));
    EXPECT_EQ(run.displayName(), QStringLiteral("Run"));
    EXPECT_EQ(target.scheme()->testAction(), nullptr);
}

TEST(KVProjectModel, NewActionsCopyTheSettingsVariables) {
    ActionSettings settings;
    KVRunAction action;
    // The accessor gives access to the action's own list, so the change and the append below alter
    // the action in place. The settings must still say "/usr/bin" afterwards.
    action.environmentVariables()[0].setValue(QStringLiteral("/changed"));
    action.environmentVariables().append(KVEnvironmentVariable());
    EXPECT_EQ(KVUserDefaults::instance().environmentVariables().first().toMap().value("value"), "/usr/bin");

    // Emptying the settings now must not reach the action, which keeps its two copied variables
    // and the appended one, 3 in all.
    KVUserDefaults::instance().setEnvironmentVariables({});
    EXPECT_EQ(action.environmentVariables().size(), 3);
    EXPECT_EQ(action.environmentVariables().last(), KVEnvironmentVariable("UNTITLED", "A value"));
    EXPECT_EQ(KVTestAction().commandString(), QStringLiteral("$(PROJECT_SOURCE_DIR)/test.py"));
}

TEST(KVProjectModel, ReadersApplyNoDefaults) {
    // With known settings in place, a default that slipped into a reader would show up as
    // "/opt/bin/python3" where null is expected.
    ActionSettings settings;
    struct Case {
        const char* name;
        QVariantMap plist;
    };
    // An empty dictionary and a value that is no dictionary at all are read alike: the run action
    // exists, with null texts and no variables.
    const Case schemes[] = {
        {"empty run action", {{"name", "s"}, {"selectedActionName", "x"}, {"runAction", QVariantMap()}}},
        {"run action of the wrong kind", {{"name", "s"}, {"selectedActionName", "x"}, {"runAction", "run"}}},
    };
    for (const Case& c : schemes) {
        const std::shared_ptr<KVScheme> scheme = KVScheme::fromPlist(c.plist);
        EXPECT_EQ(scheme->name(), QStringLiteral("s")) << c.name;
        // The maps say "x", yet the scheme answers "run"; the stored name is not taken over.
        EXPECT_EQ(scheme->selectedActionName(), QStringLiteral("run")) << c.name;
        const KVRunAction& run = *scheme->runAction();
        EXPECT_TRUE(run.pythonExePath().isNull()) << c.name;
        EXPECT_TRUE(run.commandString().isNull()) << c.name;
        EXPECT_TRUE(run.environmentVariables().isEmpty()) << c.name;
        // The map gives the action no name, so this one comes with its kind and is there even when
        // nothing was read.
        EXPECT_EQ(run.name(), QStringLiteral("run")) << c.name;
    }

    // An empty map still gives a full tree of target, scheme and run action. The lines below
    // follow the pointers without checking them and rely on that.
    const std::shared_ptr<KVTarget> target = KVTarget::fromPlist({});
    EXPECT_TRUE(target->name().isNull());
    EXPECT_TRUE(target->scheme()->name().isNull());
    EXPECT_EQ(target->scheme()->selectedActionName(), QStringLiteral("run"));
    EXPECT_TRUE(target->scheme()->runAction()->environmentVariables().isEmpty());
    // What a form without values is written as: empty strings, every key present.
    EXPECT_EQ(target->asPlist().value("scheme").toMap().value("runAction").toMap(),
              (QVariantMap{
                  {"pythonExePath", ""}, {"commandString", ""}, {"environmentVariables", QVariantList()}}));
}

TEST(KVProjectModel, WrongKindsNeverCrashAndSkipOnlyWhatIsWrong) {
    // QVariant would gladly turn 12 into "12" and true into "true", so the readers have to look at
    // the type before taking a value. A wrong value costs its own field and leaves its neighbours
    // alone, as "main.py" shows.
    const QVariantMap plist{
        {"name", 12},
        {"scheme",
         QVariantMap{
             {"name", QVariantList{}},
             {"runAction", QVariantMap{{"pythonExePath", true},
                                       {"commandString", "main.py"},
                                       {"environmentVariables",
                                        QVariantList{"PATH=/bin", QVariantMap{{"name", "A"}, {"value", 1}},
                                                     QVariantList{}}}}}}}};
    const std::shared_ptr<KVTarget> target = KVTarget::fromPlist(plist);
    EXPECT_TRUE(target->name().isNull());
    const KVRunAction& run = *target->scheme()->runAction();
    EXPECT_TRUE(run.pythonExePath().isNull());
    EXPECT_EQ(run.commandString(), QStringLiteral("main.py"));
    // Of the three entries the text and the list are dropped. The dictionary stays although its
    // value is a number; just that value becomes null. The ASSERT protects first(), which needs an
    // item.
    ASSERT_EQ(run.environmentVariables().size(), 1);
    EXPECT_EQ(run.environmentVariables().first().name(), QStringLiteral("A"));
    EXPECT_TRUE(run.environmentVariables().first().value().isNull());

    EXPECT_TRUE(KVScheme::fromPlist({{"runAction", QVariantMap{{"environmentVariables", "x"}}}})
                    ->runAction()
                    ->environmentVariables()
                    .isEmpty());
}

TEST(KVProjectModel, RoundTripKeepsVariablesInOrder) {
    QVariantList variables;
    // The names are out of alphabetical order, so sorting or keying by name on the way would show.
    // Values are the names in lower case, such as "z" for "Z", which ties each value to its
    // variable.
    for (const char* name : {"Z", "A", "M", "B"})
        variables.append(QVariantMap{{"name", name}, {"value", QString::fromLatin1(name).toLower()}});
    const QVariantMap plist{
        {"name", "Tool"},
        {"scheme", QVariantMap{{"name", "default"},
                               {"selectedActionName", "run"},
                               {"runAction", QVariantMap{{"pythonExePath", "/usr/bin/python3"},
                                                         {"commandString", "$(PROJECT_ROOT_DIR)/tool.py"},
                                                         {"environmentVariables", variables}}}}}};
    EXPECT_EQ(KVTarget::fromPlist(plist)->asPlist(), plist);
}

TEST(KVProjectModel, ActionsAreMadeOnceWithTheFirstRunAction) {
    KVScheme scheme;
    const std::shared_ptr<KVRunAction> first = scheme.runAction();
    // The first call makes the list of actions and it is kept from then on. Calling it before
    // setRunAction matters: the list then holds the original run action.
    const QList<std::shared_ptr<KVAction>> before = scheme.actions();
    scheme.setRunAction(std::make_shared<KVRunAction>());
    const QList<std::shared_ptr<KVAction>> after = scheme.actions();
    ASSERT_EQ(before.size(), 1);
    // Shared pointers compare by address, so this asks for the same action objects and not just
    // equal ones.
    EXPECT_EQ(before, after);
    EXPECT_EQ(after.first(), first);
    // Replacing the run action changes what runAction() returns but not the list, so from here on
    // the two refer to different objects.
    EXPECT_NE(scheme.runAction(), first);
}

TEST(KVProjectModel, ActionKindsDescribeThemselves) {
    EXPECT_EQ(KVRunAction::actionKind().name, QStringLiteral("run"));
    EXPECT_EQ(KVRunAction::actionKind().iconName, QStringLiteral("NSImageNameRightFacingTriangleTemplate"));
    EXPECT_EQ(KVTestAction::actionKind().name, QStringLiteral("test"));
    EXPECT_EQ(KVTestAction::actionKind().displayName, QStringLiteral("Test"));
    EXPECT_EQ(KVTestAction::actionKind().iconName, QStringLiteral("NSImageNameListViewTemplate"));
    EXPECT_EQ(KVRunAction::actionKind().facetClassNames, QStringList{"KVActionArgumentsFacet"});
    // Held as the base class, so kind() has to answer for the object's real class and not for the
    // pointer's type.
    const std::shared_ptr<KVAction> action = std::make_shared<KVTestAction>();
    EXPECT_EQ(action->kind().name, QStringLiteral("test"));
}

TEST(KVProjectModel, SampleProjectTargetsReadAndWriteBackUnchanged) {
    // KORVANE_SOURCE_DIR has to be defined by the build as a string literal, because it is joined
    // with the path at compile time.
    QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/examples/Hello/Hello.korvane"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const platform::Result<QVariant> plist = platform::propertyListFromXml(file.readAll());
    ASSERT_TRUE(plist.ok()) << plist.error().failureReason.toStdString();
    const QVariantMap project = plist.value().toMap();
    const QVariantList targets = project.value("targets").toList();
    // Checked with ASSERT because first() below needs an item.
    ASSERT_EQ(targets.size(), 1);
    const std::shared_ptr<KVTarget> target = KVTarget::fromPlist(targets.first().toMap());
    EXPECT_EQ(target->name(), QStringLiteral("Default"));
    EXPECT_EQ(target->scheme()->runAction()->pythonExePath(), QStringLiteral("/usr/bin/python3"));
    // Compared with the map as it was read, so a key in the sample that the model does not write
    // back would fail here.
    EXPECT_EQ(target->asPlist(), targets.first().toMap());
    EXPECT_TRUE(KVBreakpointCollection::fromPlist(project.value("breakpoints").toMap()).isEmpty());
    // An empty collection has to write exactly the form found in the sample, so a change to that
    // form needs a change to the sample file too.
    EXPECT_EQ(KVBreakpointCollection().asPlist(), project.value("breakpoints").toMap());
}
