// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "toolkit/combo/ZRComboField.h"
#include "toolkit/combo/ZRComboFieldDataSource.h"
#include "toolkit/combo/ZRComboFieldDelegate.h"
#include "toolkit/combo/ZRComboFieldTextView.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace combotest {

// Suggestions from a list, completion by prefix among them, every question logged.
class FakeSource : public ZRComboFieldDataSource {
public:
    QStringList items{QStringLiteral("http://a"), QStringLiteral("http://b")};
    bool completes = true;
    // Not owned; null turns logging off.
    QStringList* log = nullptr;

    Operations answeredOperations() const override { return completes ? CompletedString : Operations(); }
    std::uint64_t numberOfItemsInComboField(ZRComboField&) override { return items.size(); }
    QString comboFieldObjectAtIndex(ZRComboField&, std::uint64_t index) override {
        // An index past the end gives an empty string, so a caller with a stale row number gets no
        // text.
        return index < std::uint64_t(items.size()) ? items[qsizetype(index)] : QString();
    }
    std::optional<QString> comboFieldCompletedString(ZRComboField&, const QString& text) override {
        if (log)
            log->append(QStringLiteral("complete ") + text);
        for (const QString& item : std::as_const(items)) {
            // Every string starts with the empty one, so without this check empty text would
            // complete to the first item.
            if (!text.isEmpty() && item.startsWith(text))
                return item;
        }
        return std::nullopt;
    }
};

// Notes callbacks as short words in the log it shares with FakeSource, so a test can check the
// order across both. Changing operations alters what it claims to answer, not what its methods do.
class FakeDelegate : public ZRComboFieldDelegate {
public:
    Operations operations = WillDismissPopUp | DidEscape | ControlTextDidBeginEditing | ControlTextDidChange |
                            ControlTextDidEndEditing | WriteDataToPasteboard;
    // When false, the request is still logged but refused, and the data stays untouched.
    bool writes = true;
    QStringList* log = nullptr;

    Operations answeredOperations() const override { return operations; }
    bool comboFieldWriteDataToPasteboard(ZRComboField& field, QMimeData& data) override {
        note("write");
        if (writes)
            data.setText(field.stringValue());
        return writes;
    }
    void comboFieldWillDismissPopUp(ZRComboField&) override { note("dismiss"); }
    void comboFieldDidEscape(ZRComboField&) override { note("escape"); }
    void controlTextDidBeginEditing(ZRComboField&) override { note("begin"); }
    void controlTextDidChange(ZRComboField&) override { note("change"); }
    void controlTextDidEndEditing(ZRComboField&) override { note("end"); }

private:
    void note(const char* what) {
        if (log)
            log->append(QString::fromLatin1(what));
    }
};

// A field that records the drags it would start.
class RecordingField : public ZRComboField {
public:
    using ZRComboField::ZRComboField;
    int drags = 0;
    QImage lastImage;
    QString lastText;

protected:
    // Starts no real drag. The data dies when this returns, so its text is copied out here.
    void beginImageDrag(const QImage& image, std::unique_ptr<QMimeData> data, const QPointF&) override {
        ++drags;
        lastImage = image;
        lastText = data->text();
    }
};

// A shown window of 400 by 200 with a 300 by 22 field at (10, 10).
class ComboFieldTest : public ::testing::Test {
public:
    void SetUp() override {
        source.log = &log;
        delegate.log = &log;
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        // Owned by the window as its parent, so a test that deletes it must also set field to
        // null.
        field = new RecordingField(window.get());
        field->setGeometry(10, 10, 300, 22);
        field->setDataSource(&source);
        field->setDelegate(&delegate);
        window->show();
        QCoreApplication::processEvents();
        // Showing the field may already cause entries; tests start from an empty log.
        log.clear();
    }
    // Detaches the delegate before the window destroys the field, so that this destruction logs
    // nothing through it. The field is skipped if a test has already deleted it.
    void TearDown() override {
        if (field)
            field->setDelegate(nullptr);
        window.reset();
    }

    ZRComboFieldTextView* editor() const { return field->fieldEditor(); }

    QStringList log;
    FakeSource source;
    FakeDelegate delegate;
    std::unique_ptr<QWidget> window;
    RecordingField* field = nullptr;
};

} // namespace combotest
