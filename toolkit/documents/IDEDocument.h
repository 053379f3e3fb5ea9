// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "platform/Document.h"

// The generic IDE layer of every document window's document. It adds nothing of its own; the
// IDE window layer and its subclasses meet documents through it.
class IDEDocument : public platform::Document {
    Q_OBJECT

public:
    explicit IDEDocument(QObject* parent = nullptr);
    ~IDEDocument() override;
};
