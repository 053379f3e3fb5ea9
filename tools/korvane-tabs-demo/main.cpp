// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// A tabbed document window for trying the tab strip by hand:
//
//   korvane-tabs-demo [--swap A,B] [--close N] [--wait MS] [--screenshot FILE]
//
// New Tab and Close Tab are tool-bar buttons (and Ctrl+T, Ctrl+W); Ctrl+Alt+Left/Right switch
// tabs; dragging a tab along the strip swaps it with the tab it is dropped on; closing the last
// tab closes the window and quits. --swap drops tab A onto tab B through the strip's own drop
// handling, --close closes N tabs, --wait leaves MS milliseconds for the user (or a
// script driving the pointer) before those steps, --screenshot saves the window once drawn and
// quits.
#include "platform/PlatformBuiltIns.h"
#include "platform/PropertyList.h"
#include "toolkit/documents/WTDocument.h"
#include "toolkit/documents/WTDocumentController.h"
#include "toolkit/tabs/WTTabListItemStyleFlat.h"
#include "toolkit/tabs/WTTabModel.h"
#include "toolkit/tabs/WTTabsListView.h"
#include "toolkit/tabs/WTTabsListViewController.h"
#include "toolkit/utils/ZRUtilities.h"
#include "toolkit/windows/WTMainWindow.h"
#include "toolkit/windows/WTMainWindowController.h"
#include "toolkit/windows/WTTabDragging.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Tabs show a label naming their file; the selected tab's label fills the window.
class DemoWindowController : public WTMainWindowController {
public:
    QString defaultType() const override { return QStringLiteral("DemoTab"); }
    // Returns a factory, not a model, so each call of it yields a separate model owned by the
    // caller.
    WTTabModelFactory tabModelClass() const override {
        return [] { return std::make_unique<WTTabModel>(); };
    }

protected:
    // Builds the window's content from top to bottom: tool bar, tab strip, then the stack of
    // labels. The base class goes first. The stack exists only from here on, which is why
    // showSelectedContent() checks for it and is called once more at the end.
    void windowDidLoad() override {
        WTMainWindowController::windowDidLoad();
        auto* window = qobject_cast<QMainWindow*>(this->window());
        QToolBar* toolbar = window->addToolBar(QStringLiteral("Tabs"));
        toolbar->setMovable(false);
        // Passing this as the context object ties the connection to the controller's lifetime, so
        // the lambda cannot run after the controller is destroyed.
        QAction* newTabAction = toolbar->addAction(QStringLiteral("New Tab"), this, [this] { newTab(); });
        newTabAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
        QAction* closeTabAction =
            toolbar->addAction(QStringLiteral("Close Tab"), this, [this] { closeTab(); });
        closeTabAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));

        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        WTTabsListViewController* strip = tabsListViewController();
        // The style is asked for by name, so main registers the flat style before it creates a
        // document.
        strip->useStyleNamed(QStringLiteral("Flat"));
        if (WTTabsListView* list = strip->listView()) {
            list->setOrientation(1);
            list->setWantsTopBorder(true);
            list->setBackgroundGradient(ZRGradientFromRGBValues(0x9F9F9F, 0xAFAFAF));
            list->setNonMainBackgroundGradient(ZRGradientFromRGBValues(0xCCCCCC, 0xCFCFCF));
        }
        QWidget* stripView = strip->view();
        // The strip's height comes from its style, with any fraction cut off, or is 21 pixels when
        // the strip has no style.
        stripView->setFixedHeight(static_cast<int>(
            strip->listItemStyle() ? strip->listItemStyle()->preferredTabItemFixedExtent() : 21));
        layout->addWidget(stripView);
        m_stack = new QStackedWidget;
        // The stretch factor of 1 gives the stack all the height that the fixed strip leaves over.
        layout->addWidget(m_stack, 1);
        window->setCentralWidget(central);
        // Catches up with a selection made before the stack existed, which showSelectedContent()
        // ignored at the time.
        showSelectedContent();
    }

    // Makes the label that stands for a tab's content. The URL is only shown as text and nothing
    // is opened, so this never fails and leaves the error argument alone.
    std::unique_ptr<QObject> newRepresentedObjectWithContentsOfURLString(const QString& URLString,
                                                                         const QString&,
                                                                         platform::Error*) override {
        // Counts every label, including those for files: after four file labels, the next empty
        // tab reads "New tab 5".
        ++m_made;
        auto label =
            std::make_unique<QLabel>(URLString.isEmpty() ? QStringLiteral("New tab %1").arg(m_made)
                                                         : QStringLiteral("Contents of %1").arg(URLString));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        return label;
    }

    void selectedTabIndexDidChange() override { showSelectedContent(); }

private:
    // Brings the selected tab's label to the front. Labels enter the stack lazily, on their first
    // selection, and later selections find them there by index. If the represented object is not a
    // widget, the page shown before stays.
    void showSelectedContent() {
        if (!m_stack || !selectedTabModel())
            return;
        if (auto* label = qobject_cast<QWidget*>(selectedTabModel()->representedObject())) {
            if (m_stack->indexOf(label) < 0)
                m_stack->addWidget(label);
            m_stack->setCurrentWidget(label);
        }
        // The fallback title is given on selection, and only when the title is empty, so an
        // existing title is never overwritten.
        if (selectedTabModel()->title().isEmpty())
            selectedTabModel()->setTitle(QStringLiteral("Untitled"));
    }

    QStackedWidget* m_stack = nullptr;
    int m_made = 0;
};

class DemoDocument : public WTDocument {
public:
    // Fills the controller with four tabs and selects the first before handing it to the document,
    // so the document never holds a controller without tabs.
    void makeWindowControllers() override {
        auto* controller = new DemoWindowController;
        for (const char* name : {"main.py", "models.py", "views.py", "tests.py"})
            controller->addTabWithContentsOfURLString(
                QStringLiteral("/project/src/%1").arg(QLatin1String(name)), QString(), nullptr);
        controller->setSelectedTabIndex(0);
        addWindowController(controller);
    }
};

class DemoDocumentController : public WTDocumentController {
public:
    // The type argument is ignored: any requested type yields the same kind of document.
    platform::Document* makeDocument(const QString&) override { return new DemoDocument; }
};

// Drops tab `from` onto tab `to` as a drag along the strip would.
bool dropTab(DemoWindowController& controller, std::uint64_t from, std::uint64_t to) {
    // The cast is unchecked and relies on the window's strip controller being the draggable kind.
    auto* strip = static_cast<WTDraggableTabsListViewController*>(controller.tabsListViewController());
    WTTabsListView* list = strip->listView();
    QMimeData data;
    // The same payload a real drag carries: the tab's drag dictionary as an XML property list,
    // stored under the tab pasteboard type.
    data.setData(WTTabPboardType,
                 platform::propertyListToXml(strip->dragDictionaryForTabAtIndex(from)).value());
    ZRDraggingInfo info;
    info.mimeData = &data;
    // Naming the strip's own list as the source makes this a drag within one strip, not one from
    // elsewhere.
    info.source = list;
    std::uint64_t index = to;
    ZRListViewDropOperation operation = ZRListViewDropOperation::On;
    // As in a real drag, validation comes first and anything but a move ends the drop before a tab
    // is touched. Acceptance then gets the same index and operation variables, with whatever
    // validation left in them.
    if (strip->listViewValidateDropProposedIndexDropOperation(*list, info, index, operation) !=
        Qt::MoveAction)
        return false;
    return strip->listViewAcceptDropIndexDropOperation(*list, info, index, operation);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    // This and the style registration come before any document or window is made, since the
    // window's setup looks the style up by name.
    platform::registerPlatformBuiltIns();
    WTTabListItemStyleFlat::registerStyle();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A tabbed document window."));
    parser.addHelpOption();
    const QCommandLineOption swapOption(
        QStringLiteral("swap"), QStringLiteral("Drop tab A onto tab B (\"A,B\")."), QStringLiteral("A,B"));
    const QCommandLineOption closeOption(QStringLiteral("close"), QStringLiteral("Close N tabs."),
                                         QStringLiteral("n"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the window and quit."), QStringLiteral("file"));
    const QCommandLineOption waitOption(QStringLiteral("wait"), QStringLiteral("Wait MS before the steps."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({swapOption, closeOption, waitOption, shotOption});
    parser.process(app);

    DemoDocumentController documents;
    // Removing a document quits only when none is left. The lambda may hold documents by reference
    // because that object lives until main returns, after the event loop has ended.
    QObject::connect(&documents, &platform::DocumentController::documentRemoved, &app, [&documents] {
        if (documents.documents().isEmpty()) {
            std::printf("the last tab closed its window\n");
            QApplication::quit();
        }
    });
    documents.newDocument();
    auto* controller = dynamic_cast<DemoWindowController*>(documents.frontWindowController());
    // Everything below uses the demo's own controller type, so main gives up with status 1 if the
    // front window has another or there is none.
    if (!controller)
        return 1;
    controller->window()->resize(560, 220);

    const QString shot = parser.value(shotOption);
    controller->showWindow();
    // Runs the steps from the event loop, at least 100 ms after the window is shown; --wait 2000
    // makes that 2100 ms. The references captured here are to locals of main, which stay alive
    // while it waits in exec().
    QTimer::singleShot(100 + parser.value(waitOption).toInt(), &app, [&] {
        if (parser.isSet(swapOption)) {
            const QStringList parts = parser.value(swapOption).split(QLatin1Char(','));
            // Anything but exactly two comma-separated parts is reported as a refused drop without
            // trying one.
            const bool swapped =
                parts.size() == 2 && dropTab(*controller, parts[0].toULongLong(), parts[1].toULongLong());
            std::printf("%s\n", swapped ? "swapped" : "drop refused");
        }
        // Without --close the empty value converts to 0 and the loop does nothing.
        const int closes = parser.value(closeOption).toInt();
        for (int i = 0; i < closes; ++i) {
            // Checked before each close, because the controller must not be used once its document
            // is gone. Asking for more closes than there are tabs therefore just stops here.
            if (documents.documents().isEmpty())
                return;
            // The selected index is read anew on each pass, since closing a tab can change it.
            controller->closeTabAtIndex(controller->selectedTabIndex());
        }
        // Covers the case where the loop's final pass closed the last tab, as --close 4 does with
        // the four starting tabs.
        if (documents.documents().isEmpty())
            return;
        QStringList titles;
        for (WTTabModel* model : controller->tabModels())
            titles << model->title();
        std::printf("tabs: %s (selected %llu)\n", qPrintable(titles.join(QStringLiteral(", "))),
                    static_cast<unsigned long long>(controller->selectedTabIndex()));
        if (!shot.isEmpty()) {
            // A further 300 ms in the event loop lets the window redraw after the swap and closes
            // before it is grabbed. Without --screenshot the window stays open for use by hand.
            QTimer::singleShot(300, &app, [&] {
                const bool saved = controller->window()->grab().save(shot);
                std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(shot));
                // A failed save becomes exit status 1, which exec() hands back to main.
                QApplication::exit(saved ? 0 : 1);
            });
        }
    });
    return QApplication::exec();
}
