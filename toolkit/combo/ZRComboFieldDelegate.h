// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QFlags>

class QMimeData;
class ZRComboField;

// What a ZRComboField tells the one who hosts it: the editing notices of a text field, the
// drop-down closing, Escape with the drop-down closed, and the drag of its location by the
// icon. Each operation is sent only when the delegate names it in answeredOperations().
class ZRComboFieldDelegate {
public:
    enum Operation : unsigned {
        WriteDataToPasteboard = 1u << 0,
        WillDismissPopUp = 1u << 1,
        DidEscape = 1u << 2,
        ControlTextDidBeginEditing = 1u << 3,
        ControlTextDidChange = 1u << 4,
        ControlTextDidEndEditing = 1u << 5,
    };
    Q_DECLARE_FLAGS(Operations, Operation)

    virtual ~ZRComboFieldDelegate() = default;
    virtual Operations answeredOperations() const { return {}; }
    bool answers(Operation operation) const { return answeredOperations().testFlag(operation); }

    // Writes the location being dragged; false cancels the drag.
    virtual bool comboFieldWriteDataToPasteboard(ZRComboField&, QMimeData&) { return false; }
    virtual void comboFieldWillDismissPopUp(ZRComboField&) {}
    virtual void comboFieldDidEscape(ZRComboField&) {}
    virtual void controlTextDidBeginEditing(ZRComboField&) {}
    virtual void controlTextDidChange(ZRComboField&) {}
    virtual void controlTextDidEndEditing(ZRComboField&) {}
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZRComboFieldDelegate::Operations)
