// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// A document whose contents are one text, and a controller that makes such documents.

#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "platform/UndoManager.h"
#include "platform/WindowController.h"

namespace platform::testing {

// Gives document tests a small document whose text travels as UTF-8 through dataOfType and
// readFromData. Either direction can be made to fail: writing by setting failWrite, which gives
// code 1, and reading by data that starts with BAD, which gives code 2. The controller returns a
// new TextDocument whatever type is asked for.
class TextDocument : public Document {
public:
    QString text;
    bool failWrite = false;
    int windowsLoaded = 0;

    void setText(const QString& newText) {
        const QString old = text;
        // Keeps the old text by value. Undoing calls setText again, which registers the opposite
        // change and so supplies the redo.
        undoManager()->registerUndo(this, [this, old] { setText(old); });
        text = newText;
    }

    Result<QByteArray> dataOfType(const QString&) override {
        if (failWrite)
            return Error{QStringLiteral("Test"), 1, QStringLiteral("no data"), {}, {}};
        return text.toUtf8();
    }
    Result<void> readFromData(const QByteArray& data, const QString&) override {
        // Refused before text is assigned, so a failed read keeps the earlier contents.
        if (data.startsWith("BAD"))
            return Error{QStringLiteral("Test"), 2, QStringLiteral("not a text document"), {}, {}};
        text = QString::fromUtf8(data);
        return {};
    }
    void makeWindowControllers() override { addWindowController(new WindowController); }
    void windowControllerDidLoadWindow(WindowController*) override { ++windowsLoaded; }
};

class TextDocumentController : public DocumentController {
public:
    Document* makeDocument(const QString&) override { return new TextDocument; }
};

} // namespace platform::testing
