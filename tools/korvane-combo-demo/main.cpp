// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// korvane-combo-demo: a location combo field over two tab-bar controllers, the navigator with
// its three icon buttons and a page of titled facet tabs. The field suggests recently visited
// locations and completes them inline; Up and Down walk the suggestions, Escape closes them.
//
//   korvane-combo-demo [--type TEXT] [--progress N] [--select N] [--screenshot FILE]
//
// --type types TEXT into the field as keystrokes; --select clicks the navigator button N;
// --screenshot saves the window once it is drawn and quits.
#include "platform/PlatformBuiltIns.h"
#include "toolkit/combo/ZRComboField.h"
#include "toolkit/combo/ZRComboFieldDataSource.h"
#include "toolkit/combo/ZRComboFieldDelegate.h"
#include "toolkit/combo/ZRComboFieldTextView.h"
#include "toolkit/tabbar/KVNavTabBarItem.h"
#include "toolkit/tabbar/KVTabBarFilesystemButtonCell.h"
#include "toolkit/tabbar/ZRTabBarController.h"
#include "toolkit/tabbar/ZRTabBarItem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Recently visited locations, newest first; the suggestions are those that hold the text.
class RecentLocations : public ZRComboFieldDataSource {
public:
    QStringList visited{QStringLiteral("https://docs.python.org/3/library/os.html"),
                        QStringLiteral("https://docs.python.org/3/library/pdb.html"),
                        QStringLiteral("https://docs.python.org/3/tutorial/index.html"),
                        QStringLiteral("https://pypi.org/project/jedi/")};
    // What the field is offered, as opposed to the full history in visited. It must stay declared
    // after visited, because members are initialized in declaration order and this one copies it.
    // Until the first filter, all four locations are shown.
    QStringList shown = visited;

    Operations answeredOperations() const override { return CompletedString; }
    std::uint64_t numberOfItemsInComboField(ZRComboField&) override { return shown.size(); }
    QString comboFieldObjectAtIndex(ZRComboField&, std::uint64_t index) override {
        // value() yields an empty string for an index outside the list, where operator[] would
        // require a valid one.
        return shown.value(qsizetype(index));
    }
    std::optional<QString> comboFieldCompletedString(ZRComboField&, const QString& text) override {
        for (const QString& location : std::as_const(shown)) {
            // Completion needs a case-sensitive prefix, while filter() takes any case-insensitive
            // substring. Typing "python" therefore shows the three docs.python.org locations but
            // completes none, since they start with "https". Among several matches the newest
            // wins, as the list order is kept.
            if (location.startsWith(text))
                return location;
        }
        return std::nullopt;
    }
    void filter(const QString& typed) {
        // Rebuilt from visited each time rather than narrowed, so deleting characters brings
        // locations back. Empty text is contained in every location and restores the whole list.
        shown.clear();
        for (const QString& location : std::as_const(visited)) {
            if (location.contains(typed, Qt::CaseInsensitive))
                shown.append(location);
        }
    }
};

// Rebuilds the suggestions before the field shows them, and writes the dragged location.
class DemoDelegate : public ZRComboFieldDelegate {
public:
    // Keeps a reference, so the locations must outlive the delegate. It is the same object the
    // field uses as its data source, which is how a filter run here changes what the field lists.
    explicit DemoDelegate(RecentLocations& locations) : m_locations(locations) {}
    Operations answeredOperations() const override {
        return ControlTextDidChange | DidEscape | WriteDataToPasteboard;
    }
    void controlTextDidChange(ZRComboField& field) override { m_locations.filter(field.stringValue()); }
    void comboFieldDidEscape(ZRComboField&) override { std::printf("escape: the page takes the focus\n"); }
    bool comboFieldWriteDataToPasteboard(ZRComboField& field, QMimeData& data) override {
        // The location goes out both as a URL and as plain text, so that a target taking either
        // form can use it.
        data.setUrls({QUrl(field.stringValue())});
        data.setText(field.stringValue());
        return true;
    }

private:
    RecentLocations& m_locations;
};

// A stand-in icon for the panes whose own icon cells live with the debugger: a round mark.
class DotButtonCell : public KVTabBarButtonCell {
public:
    explicit DotButtonCell(bool square) : m_square(square) {}
    void drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame, QWidget* view) override {
        const bool main = isMainFor(view);
        // A 10 by 10 mark around the centre of the frame: a centre of (20, 12) gives a mark from
        // (15, 7) to (25, 17).
        const QRectF mark(frame.center().x() - 5, frame.center().y() - 5, 10, 10);
        QPainterPath path;
        if (m_square)
            path.addRoundedRect(mark, 2, 2);
        else
            path.addEllipse(mark);
        // The gradient runs upwards, from the bottom left corner to the top left, as y grows
        // downwards in a QPainter by default.
        fillIconPath(painter, path, iconGradientForMainHighlighted(main, isHighlighted()), mark.bottomLeft(),
                     mark.topLeft(), iconShadowForMainHighlighted(main, isHighlighted()));
        // Stroked after the fill so that the outline lies on top of it.
        painter.strokePath(path, QPen(iconStrokeColorForMainHighlighted(main, isHighlighted()), 1.0));
    }

private:
    bool m_square;
};

class Pane : public ZRViewController {
public:
    explicit Pane(const QString& title, QObject* parent) : ZRViewController(QString(), parent) {
        // The title has to be set before the view is made, because newView() uses it as the
        // label's text.
        setTitle(title);
    }

protected:
    std::unique_ptr<QWidget> newView() override {
        auto label = std::make_unique<QLabel>(title());
        label->setAlignment(Qt::AlignCenter);
        // Makes the label paint its own background instead of letting the parent show through.
        label->setAutoFillBackground(true);
        return label;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    platform::registerPlatformBuiltIns();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The navigator tab bar and the location combo field."));
    parser.addHelpOption();
    const QCommandLineOption typeOption(QStringLiteral("type"), QStringLiteral("Type into the field."),
                                        QStringLiteral("text"));
    const QCommandLineOption progressOption(QStringLiteral("progress"),
                                            QStringLiteral("Load progress, 0 to 1."), QStringLiteral("n"),
                                            QStringLiteral("0.6"));
    const QCommandLineOption selectOption(QStringLiteral("select"),
                                          QStringLiteral("Click navigator button N."), QStringLiteral("n"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the window and quit."), QStringLiteral("file"));
    parser.addOptions({typeOption, progressOption, selectOption, shotOption});
    // Handles --help and unknown options itself by printing a message and ending the program, so
    // the code below sees only arguments that parsed.
    parser.process(app);

    // The field's data source and delegate outlive the window that holds the field.
    RecentLocations locations;
    DemoDelegate delegate(locations);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane tab bar and combo field"));
    window.resize(560, 340);

    auto* field = new ZRComboField(&window);
    field->setGeometry(10, 10, 540, 22);
    field->awakeFromNib();
    field->setDataSource(&locations);
    field->setDelegate(&delegate);
    // Without the option this is 0.6. Text that is not a number converts to 0, and the value is
    // not limited to the range here.
    field->setProgress(parser.value(progressOption).toDouble());
    field->addButtonWithSize(QSize(16, 16))->setText(QStringLiteral("↻"));

    // Declared after the window, so it is destroyed before it. The panes get this controller as
    // their parent, which is why they are created with plain new.
    ZRTabBarController navigator;
    std::vector<Pane*> panes;
    QList<ZRViewController*> navigatorPanes;
    for (const char* title : {"Files", "Stack Trace", "Breakpoints"}) {
        auto* pane = new Pane(QString::fromLatin1(title), &navigator);
        std::unique_ptr<ZRButtonCell> cell;
        // The number of panes made so far picks the icon: the first gets the filesystem cell, the
        // second (size 1) a round mark and the third (size 2) a square one.
        if (panes.empty())
            cell = std::make_unique<KVTabBarFilesystemButtonCell>();
        else
            cell = std::make_unique<DotButtonCell>(panes.size() == 2);
        // The item takes over the cell, so a new one is made on each pass. The item is in place
        // before the controller is handed the panes below.
        pane->setTabBarItem(KVNavTabBarItem::makeNavigatorItem(pane->title(), std::move(cell)));
        panes.push_back(pane);
        navigatorPanes.append(pane);
    }
    navigator.view()->setParent(&window);
    navigator.view()->setGeometry(10, 50, 260, 280);
    navigator.setViewControllers(navigatorPanes);

    ZRTabBarController facets;
    QList<ZRViewController*> facetPages;
    // These pages get no tab bar item here, only a title.
    for (const char* title : {"Run", "Environment", "Arguments"})
        facetPages.append(new Pane(QString::fromLatin1(title), &facets));
    facets.view()->setParent(&window);
    facets.view()->setGeometry(290, 50, 260, 280);
    facets.setViewControllers(facetPages);

    window.show();
    navigator.layoutSubviews();
    facets.layoutSubviews();

    const QString typed = parser.value(typeOption);
    // Kept apart from the number because toInt() gives 0 for a missing value too, and 0 is a valid
    // button.
    const bool select = parser.isSet(selectOption);
    const int selectIndex = parser.value(selectOption).toInt();
    // The delay lets the event loop start and the window appear first. Capturing by reference
    // works because these locals live in main until exec() returns, and the timer is tied to the
    // window.
    QTimer::singleShot(50, &window, [&] {
        // With three navigator buttons, 0 to 2 are clicked and other numbers are ignored.
        if (select && selectIndex >= 0 && selectIndex < navigator.tabBarItems().size())
            navigator.tabBarItems()[selectIndex]->button()->click();
        if (!typed.isEmpty()) {
            // Focus comes first so that the editor receives the characters as it would from a
            // user.
            field->fieldEditor()->setFocus();
            for (QChar c : typed) {
                // The key code is 0, so the event carries its character as text only. sendEvent()
                // delivers at once and does not take ownership, so the event can live on the stack
                // and one character is handled before the next is sent.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(field->fieldEditor(), &press);
            }
        }
    });
    const QString shot = parser.value(shotOption);
    if (!shot.isEmpty()) {
        // 300 ms falls after the 50 ms step above, so the picture includes the click and the typed
        // text.
        QTimer::singleShot(300, &window, [&] {
            const bool saved = window.grab().save(shot);
            std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(shot));
            // Makes exec() below return this code, so a script can tell from the exit status
            // whether the picture was written.
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
