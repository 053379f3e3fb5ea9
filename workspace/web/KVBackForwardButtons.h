// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "workspace/web/KVHistoryButtons.h"

#include <functional>
#include <memory>

class QWebEngineView;

// The documentation browser's back/forward button: its menu lists the page history of the
// web view it is given (the selected tab's), at most 16 entries, nearest first.
class KVBackForwardPopUpButton : public KVPressAndHoldButton {
    Q_OBJECT

public:
    using WebViewProvider = std::function<QWebEngineView*()>;
    explicit KVBackForwardPopUpButton(QWidget* parent = nullptr);

    void setWebViewProvider(WebViewProvider provider) { m_webViewProvider = std::move(provider); }
    QWebEngineView* webView() const { return m_webViewProvider ? m_webViewProvider() : nullptr; }

    std::unique_ptr<QMenu> menu() override;

private:
    WebViewProvider m_webViewProvider;
};
