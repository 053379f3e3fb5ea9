// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "app/application/IDEApplication.h"

#include <QFont>

#include <functional>

// Korvane's application object: the generic support folder and Scripts menu, and the font
// handler that turns a font chosen in the font dialog into the editor font.
class KVApplication : public IDEApplication {
    Q_OBJECT

public:
    using FontConversion = std::function<QFont(const QFont&)>;

    explicit KVApplication(const QString& supportFolder = QString(), QObject* parent = nullptr);
    ~KVApplication() override;

    static KVApplication* instance();

    // The end of launching: sets up the font handler.
    void finishLaunching();
    // 0.3 s later: closes a font dialog left open and makes this object the font handler.
    void setUpFontManager();
    bool isFontManagerSetUp() const { return m_fontManagerSetUp; }

    // Applies the font dialog's change to the editor font: the selected family and size
    // become a font, `convertFont` changes it as the dialog says, the result is stored back
    // and KVSelectedThemeDidChangeNotification posted.
    void myChangeFont(const FontConversion& convertFont);

protected:
    // The editor's panes: Themes and Text Editing.
    std::unique_ptr<platform::PreferencesWindow> makePreferencesWindow() override;

private:
    bool m_fontManagerSetUp = false;
};
