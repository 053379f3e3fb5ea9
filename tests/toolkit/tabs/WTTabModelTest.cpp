// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTTabModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A content object that can be copied, counting how many of its kind are alive.
class CopyableContent : public QObject, public WTCopyableObject {
public:
    // QObject cannot be copied, so every instance, including those from copyObject(), is built
    // here. That keeps the count in balance with the destructor.
    explicit CopyableContent(int value) : value(value) { ++alive; }
    ~CopyableContent() override { --alive; }
    std::unique_ptr<QObject> copyObject() const override { return std::make_unique<CopyableContent>(value); }

    int value;
    // Shared by all tests in the process. A test that leaks content breaks the check for 0 at the
    // start of the copy test.
    static inline int alive = 0;
};

// A subclass that records every URL it is given, as the application's tab model does.
class RecordingTabModel : public WTTabModel {
public:
    // Records before forwarding, so a call is counted even when the base class finds nothing to
    // change.
    void setURLString(const QString& URLString) override {
        recorded.append(URLString);
        WTTabModel::setURLString(URLString);
    }
    QStringList recorded;

protected:
    // Gives copy() an object of this class to fill. The dynamic_cast in the initialiser test fails
    // without it.
    std::unique_ptr<WTTabModel> newInstance() const override { return std::make_unique<RecordingTabModel>(); }
};

// An equal string that shares no data with `s`.
QString distinctCopy(const QString& s) {
    // The constructor from a pointer and a size copies the characters. Returning `s` itself would
    // share its data, as QString is implicitly shared.
    return QString(s.constData(), s.size());
}

} // namespace

TEST(WTTabModelTest, PlainModelHoldsNothing) {
    WTTabModel model;
    // isNull() is stricter than isEmpty(): a string set to "" would fail here.
    EXPECT_TRUE(model.URLString().isNull());
    EXPECT_TRUE(model.type().isNull());
    EXPECT_TRUE(model.title().isNull());
    EXPECT_EQ(model.document(), nullptr);
    EXPECT_EQ(model.representedObject(), nullptr);
    EXPECT_EQ(model.index(), 0u);
    EXPECT_FALSE(model.isSelected());
}

TEST(WTTabModelTest, TitleIsTheLastPathComponentOfTheURLString) {
    // A trailing slash does not count as a component of its own, so "a/b/" gives "b". A path that
    // is nothing but a slash stays "/", and text without a slash is its own title.
    const struct {
        const char* URLString;
        const char* title;
    } cases[] = {
        {"a/b/c.py", "c.py"},
        {"/home/user/project/main.py", "main.py"},
        {"REPL", "REPL"},
        {"korvane://Project Settings", "Project Settings"},
        {"https://docs.python.org/3/library/", "library"},
        {"a/b/", "b"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        WTTabModel model;
        model.initWithURLStringType(QString::fromUtf8(c.URLString),
                                    QStringLiteral("KVTabModelTypeSourceCodeFile"));
        // QString treats null and empty as equal in a comparison, so the last row accepts either
        // kind of title.
        EXPECT_EQ(model.title(), QString::fromUtf8(c.title)) << c.URLString;
        EXPECT_EQ(model.type(), QStringLiteral("KVTabModelTypeSourceCodeFile"));
    }
}

TEST(WTTabModelTest, SettingTheHeldStringAgainKeepsAnEditedTitle) {
    WTTabModel model;
    model.setURLString(QStringLiteral("a/b/c.py"));
    model.setTitle(QStringLiteral("edited"));

    // The string passed in shares its data with the one the model holds. The setter recognises it
    // and leaves the title alone.
    model.setURLString(model.URLString());
    EXPECT_EQ(model.title(), QStringLiteral("edited"));

    // An equal string that is not the held one derives the title again.
    model.setURLString(distinctCopy(model.URLString()));
    EXPECT_EQ(model.title(), QStringLiteral("c.py"));

    // A null URL clears the title as well, so no title outlives the string it was derived from.
    model.setURLString(QString());
    EXPECT_TRUE(model.URLString().isNull());
    EXPECT_TRUE(model.title().isNull());
}

TEST(WTTabModelTest, ObserversHearOfURLAndTitleChanges) {
    WTTabModel model;
    QSignalSpy urlSpy(&model, &WTTabModel::URLStringChanged);
    QSignalSpy titleSpy(&model, &WTTabModel::titleChanged);

    model.setURLString(QStringLiteral("a/x.py"));
    EXPECT_EQ(urlSpy.count(), 1);
    EXPECT_EQ(titleSpy.count(), 1);

    model.setTitle(QStringLiteral("renamed"));
    EXPECT_EQ(titleSpy.count(), 2);
    // Setting the title it already has is not a change, so the count stays at 2.
    model.setTitle(QStringLiteral("renamed"));
    EXPECT_EQ(titleSpy.count(), 2);

    // The title goes from "renamed" back to the derived "x.py", which is the third title signal
    // after "x.py" and "renamed".
    model.setURLString(distinctCopy(model.URLString()));
    EXPECT_EQ(urlSpy.count(), 1);   // the same text
    EXPECT_EQ(titleSpy.count(), 3); // title derived again
}

TEST(WTTabModelTest, InitialisersGoThroughTheOverridableSetter) {
    RecordingTabModel made;
    // The initialisers are ordinary calls made after construction, when a virtual call reaches the
    // subclass. Called from a base class constructor, the setter would not reach this override.
    made.initWithURLStringType(QStringLiteral("a.py"), QStringLiteral("T"));
    EXPECT_EQ(made.recorded, QStringList{QStringLiteral("a.py")});

    QVariantMap coder;
    made.encodeWithCoder(coder);
    RecordingTabModel decoded;
    decoded.initWithCoder(coder);
    EXPECT_EQ(decoded.recorded, QStringList{QStringLiteral("a.py")});

    std::unique_ptr<WTTabModel> copy = made.copy();
    auto* recordingCopy = dynamic_cast<RecordingTabModel*>(copy.get());
    ASSERT_NE(recordingCopy, nullptr) << "a copy is of the receiver's own class";
    // The single entry comes from the copy's own setter call, since the base class knows nothing
    // of `recorded`.
    EXPECT_EQ(recordingCopy->recorded, QStringList{QStringLiteral("a.py")});
}

TEST(WTTabModelTest, CodingKeepsTypeURLIndexAndSelectionOnly) {
    WTTabModel model;
    model.initWithURLStringType(QStringLiteral("src/pkg/mod.py"),
                                QStringLiteral("KVTabModelTypeSourceCodeFile"));
    // Differs from the derived "mod.py", so the decoded title shows whether the edit was stored.
    model.setTitle(QStringLiteral("edited"));
    model.setIndex(5);
    model.setSelected(true);
    model.setRepresentedObject(new QObject);
    // Only whether the pointer is null matters here. It does not point at a document, so nothing
    // may dereference it.
    model.setDocument(reinterpret_cast<WTDocument*>(&model));

    QVariantMap coder;
    model.encodeWithCoder(coder);
    // QVariantMap keeps its keys sorted with capitals before small letters, which is why
    // "URLString" comes first.
    EXPECT_EQ(QStringList(coder.keys()), (QStringList{QStringLiteral("URLString"), QStringLiteral("index"),
                                                      QStringLiteral("selected"), QStringLiteral("type")}));

    WTTabModel decoded;
    decoded.initWithCoder(coder);
    EXPECT_EQ(decoded.type(), model.type());
    EXPECT_EQ(decoded.URLString(), model.URLString());
    EXPECT_EQ(decoded.index(), 5u);
    EXPECT_TRUE(decoded.isSelected());
    EXPECT_EQ(decoded.title(), QStringLiteral("mod.py"));
    EXPECT_EQ(decoded.document(), nullptr);
    EXPECT_EQ(decoded.representedObject(), nullptr);
}

TEST(WTTabModelTest, CopyCarriesTitleAndContentButStartsUnplaced) {
    ASSERT_EQ(CopyableContent::alive, 0);
    {
        // The inner block destroys the model and its copy before the last count is taken.
        WTTabModel model;
        model.initWithURLStringType(QStringLiteral("a/main.py"),
                                    QStringLiteral("KVTabModelTypeSourceCodeFile"));
        // Setting a URL derives a title, so a copy has to take over the title after the URL or it
        // would end up as "main.py".
        model.setTitle(QStringLiteral("main.py (copy)"));
        model.setIndex(3);
        model.setSelected(true);
        model.setDocument(reinterpret_cast<WTDocument*>(&model));
        model.setRepresentedObject(new CopyableContent(42));

        std::unique_ptr<WTTabModel> copy = model.copy();
        EXPECT_EQ(copy->URLString(), model.URLString());
        EXPECT_EQ(copy->type(), model.type());
        EXPECT_EQ(copy->title(), QStringLiteral("main.py (copy)"));
        EXPECT_EQ(copy->index(), 0u);
        EXPECT_FALSE(copy->isSelected());
        EXPECT_EQ(copy->document(), nullptr);
        auto* content = dynamic_cast<CopyableContent*>(copy->representedObject());
        ASSERT_NE(content, nullptr);
        EXPECT_NE(content, model.representedObject());
        EXPECT_EQ(content->value, 42);
        // One object belongs to the model and one to the copy, which shows that the content was
        // duplicated and not shared.
        EXPECT_EQ(CopyableContent::alive, 2);

        // Content that cannot be copied is left out instead of failing the copy.
        model.setRepresentedObject(new QObject);
        EXPECT_EQ(CopyableContent::alive, 1) << "the replaced content is deleted";
        EXPECT_EQ(model.copy()->representedObject(), nullptr);
    }
    EXPECT_EQ(CopyableContent::alive, 0) << "models delete the content they own";
}

TEST(WTTabModelTest, ContentDeletedElsewhereOrTakenBackIsNotDeletedAgain) {
    WTTabModel model;
    auto* gone = new CopyableContent(1);
    model.setRepresentedObject(gone);
    delete gone;
    // The model has to notice that its content was deleted from outside and answer null instead of
    // a dangling pointer.
    EXPECT_EQ(model.representedObject(), nullptr);

    auto* kept = new CopyableContent(2);
    model.setRepresentedObject(kept);
    // Taking the object hands ownership back to the caller, so the test has to delete it.
    EXPECT_EQ(model.takeRepresentedObject(), kept);
    EXPECT_EQ(model.representedObject(), nullptr);
    // Replaces nothing, as the object was already taken. Deleting it here would drop the count to
    // 0 and make the `delete` below a second one.
    model.setRepresentedObject(nullptr);
    EXPECT_EQ(CopyableContent::alive, 1);
    delete kept;
}

TEST(WTTabModelTest, DescriptionNamesTheTitle) {
    WTTabModel model;
    EXPECT_TRUE(model.description().startsWith(QStringLiteral("<WTTabModel 0x")));
    // A model without a title prints "(null)" in its place.
    EXPECT_TRUE(model.description().endsWith(QStringLiteral(" (null)>")));
    model.setURLString(QStringLiteral("x/y.py"));
    EXPECT_TRUE(model.description().endsWith(QStringLiteral(" y.py>")));
}
