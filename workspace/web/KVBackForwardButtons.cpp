// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/web/KVBackForwardButtons.h"

#include "workspace/web/KVFaviconController.h"

#include <QMenu>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <algorithm>

namespace {
// Builds the history menu of the back/forward button from the current web view, nearest page
// first. The menu is made afresh on each call and belongs to the caller; it is null when there is
// no web view.
constexpr qsizetype kMaxPageHistoryItems = 16;
} // namespace

KVBackForwardPopUpButton::KVBackForwardPopUpButton(QWidget* parent) : KVPressAndHoldButton(parent) {}

std::unique_ptr<QMenu> KVBackForwardPopUpButton::menu() {
    QWebEngineView* view = webView();
    if (!view)
        return nullptr;
    QWebEngineHistory* history = view->history();
    QList<QWebEngineHistoryItem> items;
    if (goesBack()) {
        items = history->backItems(int(kMaxPageHistoryItems));
        // Qt lists back items oldest first: on page D after A, B and C it gives A, B, C, and the
        // menu needs C, B, A. Forward items already start with the nearest.
        std::reverse(items.begin(), items.end());
    } else {
        items = history->forwardItems(int(kMaxPageHistoryItems));
    }
    auto menu = std::make_unique<QMenu>();
    QPointer<QWebEngineView> target(view);
    for (const QWebEngineHistoryItem& item : items) {
        const QString urlString = item.url().toString();
        const QString title = item.title().isEmpty() ? urlString : item.title();
        QAction* action =
            menu->addAction(QIcon(KVFaviconController::instance().faviconForURL(urlString)), title);
        // The item is captured by value because the list is gone when the user picks an entry.
        connect(action, &QAction::triggered, view, [target, item] {
            if (target)
                target->history()->goToItem(item);
        });
    }
    return menu;
}
