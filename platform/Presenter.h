// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Everything the user is shown and answers outside a window's own views: alert panels, alert
// sheets, sheets, save panels and beeps. Tests put a RecordingPresenter in place to see what
// the user would have seen and to answer for them.
//
//   platform::Alert alert;
//   alert.style = platform::Alert::Critical;
//   alert.messageText = tr("Could not create file “%1”").arg(name);
//   alert.addButton(tr("OK"));
//   platform::Presenter::instance().runModalAlert(alert);    // AlertFirstButtonReturn
//
//   platform::Presenter::instance().beginSheet(sheet, window, [](int returnCode) { ... });
//   platform::Presenter::endSheet(sheet, button->property("tag").toInt()); // from the sheet
//
// A sheet is a window-modal dialog; its continuation runs on the next main-queue turn after
// the sheet ended, with the pressed button's tag as return code (1 confirms by convention).

#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace platform {

inline constexpr int AlertFirstButtonReturn = 1000;
inline constexpr int AlertSecondButtonReturn = 1001;
inline constexpr int AlertThirdButtonReturn = 1002;
// The older alert-sheet return codes.
inline constexpr int AlertDefaultReturn = 1;
inline constexpr int AlertAlternateReturn = 0;
inline constexpr int AlertOtherReturn = -1;

struct AlertButton {
    QString title;
    int returnCode = AlertFirstButtonReturn;
};

struct Alert {
    enum Style { Warning, Informational, Critical };
    Style style = Warning;
    QString messageText;
    QString informativeText;
    std::vector<AlertButton> buttons; // the first is the default button
    // The button Escape and the panel's close button answer. None named: the first, which is
    // the choice that changes nothing (Keep Changes, Cancel before Delete), never the others.
    std::optional<int> cancelButtonReturnCode;

    // Adds a button answering AlertFirstButtonReturn + its position, or `returnCode`.
    Alert& addButton(const QString& title);
    Alert& addButton(const QString& title, int returnCode);
    // Adds a button as addButton does, the one Escape answers ("Cancel" after "Don't Save").
    Alert& addCancelButton(const QString& title);
    // The return code of the first button ("OK" when there is none).
    int defaultReturnCode() const;
    // The return code Escape gives.
    int cancelReturnCode() const { return cancelButtonReturnCode.value_or(defaultReturnCode()); }
};

class Presenter {
public:
    static Presenter& instance();
    // Puts `presenter` in place of the shared one and hands back the previous one.
    static std::unique_ptr<Presenter> exchangeInstance(std::unique_ptr<Presenter> presenter);

    virtual ~Presenter() = default;

    virtual void beep();
    // Shows the alert as an application-modal panel and answers the pressed button's code.
    virtual int runModalAlert(const Alert& alert);
    // Shows the alert as a sheet on `window`; `completion` gets the code on a later turn.
    virtual void beginAlertSheet(const Alert& alert, QWidget* window, std::function<void(int)> completion);
    // Opens `sheet` window-modal on `window`; `completion` gets the return code (see endSheet)
    // on the main-queue turn after the sheet ended. The sheet is hidden, not deleted.
    virtual void beginSheet(QDialog* sheet, QWidget* window, std::function<void(int)> completion);
    // Asks where to save; empty when the user cancelled.
    virtual QString runSavePanel(QWidget* window, const QString& suggestedName, const QString& folder);
    // Asks for a file to open, of the kinds `nameFilter` lets through ("Projects (*.korvane)");
    // empty when the user cancelled.
    virtual QString runOpenPanel(QWidget* window, const QString& nameFilter);
    // Asks for a folder in a sheet on `window` (new folders may be made there), titled with what
    // the folder is for and with `prompt` on its button; `completion` gets the chosen folder, or
    // an empty text when cancelled, on a later turn.
    virtual void beginChooseFolderSheet(QWidget* window, const QString& title, const QString& prompt,
                                        std::function<void(const QString&)> completion);

    // Ends a sheet begun with beginSheet() with `returnCode`.
    static void endSheet(QDialog* sheet, int returnCode);
};

// Records what the user would have seen and answers alerts from a script of return codes
// (the default button's code when the script is empty). Sheets are shown for real, so a test
// can press their buttons or call endSheet().
class RecordingPresenter : public Presenter {
public:
    struct ShownAlert {
        Alert alert;
        bool asSheet = false;
        QPointer<QWidget> window;
    };

    int beeps = 0;
    std::vector<ShownAlert> alerts;
    std::deque<int> answers;       // return codes to give, first first
    std::deque<QString> savePaths; // answers of save panels; empty means cancelled
    std::deque<QString> openPaths; // answers of open panels; empty means cancelled
    int openPanelsRun = 0;
    std::deque<QString> folderPaths; // answers of folder sheets; empty means cancelled
    QStringList folderSheetTitles;   // the titles of the folder sheets begun
    int sheetsBegun = 0;

    void beep() override;
    int runModalAlert(const Alert& alert) override;
    void beginAlertSheet(const Alert& alert, QWidget* window, std::function<void(int)> completion) override;
    void beginSheet(QDialog* sheet, QWidget* window, std::function<void(int)> completion) override;
    QString runSavePanel(QWidget* window, const QString& suggestedName, const QString& folder) override;
    QString runOpenPanel(QWidget* window, const QString& nameFilter) override;
    void beginChooseFolderSheet(QWidget* window, const QString& title, const QString& prompt,
                                std::function<void(const QString&)> completion) override;

    QStringList messageTexts() const;

private:
    int nextAnswer(const Alert& alert);
};

// Installs a RecordingPresenter for the lifetime of the object.
class ScopedRecordingPresenter {
public:
    ScopedRecordingPresenter();
    ~ScopedRecordingPresenter();
    ScopedRecordingPresenter(const ScopedRecordingPresenter&) = delete;
    ScopedRecordingPresenter& operator=(const ScopedRecordingPresenter&) = delete;

    RecordingPresenter& operator*() { return *m_recording; }
    RecordingPresenter* operator->() { return m_recording; }

private:
    RecordingPresenter* m_recording;
    std::unique_ptr<Presenter> m_previous;
};

} // namespace platform
