// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/documents/IDEDocument.h"

IDEDocument::IDEDocument(QObject* parent) : platform::Document(parent) {}

IDEDocument::~IDEDocument() = default;
