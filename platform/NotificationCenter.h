// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

// Named notifications delivered synchronously on the posting thread.
//
//   auto token = platform::NotificationCenter::instance().addObserver(
//       QStringLiteral("KVBreakpointsDidChangeNotification"), document, this,
//       [this](const platform::Notification& n) { breakpointsDidChange(n); });
//   platform::NotificationCenter::instance().post(QStringLiteral("KVBreakpointsDidChangeNotification"),
//   document);
//
// Keep the token (an ObserverToken member, or a vector of them): destroying it, or the
// context object given at registration, ends the observation. An empty name observes every
// name; a null object observes every sender.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    QObject* object = nullptr; // the sender, may be none
    QVariantMap userInfo;
};

using NotificationHandler = std::function<void(const Notification&)>;

namespace detail {
struct ObserverEntry;
}

// Owns one registration; unregisters on destruction or reset(). Movable, not copyable.
class [[nodiscard]] ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::shared_ptr<detail::ObserverEntry> entry) : m_entry(std::move(entry)) {}
    ObserverToken(ObserverToken&&) noexcept = default;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();

    void reset();
    bool isActive() const;

private:
    std::shared_ptr<detail::ObserverEntry> m_entry;
};

class NotificationCenter {
public:
    static NotificationCenter& instance();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `object` restricts delivery to that sender; `context`, when given, ends the
    // registration when it is destroyed (so the handler never runs on a dead receiver).
    ObserverToken addObserver(const QString& name, QObject* object, QObject* context,
                              NotificationHandler handler);
    ObserverToken addObserver(const QString& name, QObject* object, NotificationHandler handler) {
        return addObserver(name, object, nullptr, std::move(handler));
    }

    void post(const Notification& notification);
    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});

    // Number of live registrations; for tests and diagnostics.
    int observerCount() const;

private:
    friend class ObserverToken;
    void remove(const std::shared_ptr<detail::ObserverEntry>& entry);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<detail::ObserverEntry>> m_entries;
};

// Keeps several registrations of one owner; all end with it.
class ObserverTokens {
public:
    void add(ObserverToken token) { m_tokens.push_back(std::move(token)); }
    void clear() { m_tokens.clear(); }
    bool isEmpty() const { return m_tokens.empty(); }
    std::size_t size() const { return m_tokens.size(); }

private:
    std::vector<ObserverToken> m_tokens;
};

} // namespace platform
