// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace detail {
struct ObserverEntry {
    QString name;
    QObject* object = nullptr;
    QPointer<QObject> objectGuard; // tells a dead sender from a new one at the same address
    bool hasContext = false;
    QPointer<QObject> context;
    NotificationHandler handler;
    std::atomic<bool> active{true};
    NotificationCenter* center = nullptr;

    bool matches(const Notification& n) const {
        if (!active.load())
            return false;
        if (hasContext && !context)
            return false;
        if (!name.isEmpty() && name != n.name)
            return false;
        if (object && (object != n.object || !objectGuard))
            return false;
        return true;
    }
};
} // namespace detail

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        reset();
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

ObserverToken::~ObserverToken() {
    reset();
}

void ObserverToken::reset() {
    if (!m_entry)
        return;
    m_entry->active.store(false);
    if (m_entry->center)
        m_entry->center->remove(m_entry);
    m_entry.reset();
}

bool ObserverToken::isActive() const {
    return m_entry && m_entry->active.load();
}

NotificationCenter& NotificationCenter::instance() {
    // Never destroyed: tokens held by other long-lived objects may unregister at exit.
    static auto* center = new NotificationCenter;
    return *center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, QObject* object, QObject* context,
                                              NotificationHandler handler) {
    auto entry = std::make_shared<detail::ObserverEntry>();
    entry->name = name;
    entry->object = object;
    entry->objectGuard = object;
    entry->hasContext = context != nullptr;
    entry->context = context;
    entry->handler = std::move(handler);
    entry->center = this;
    {
        std::lock_guard lock(m_mutex);
        // Drop registrations whose context died since the last change.
        std::erase_if(m_entries, [](const auto& e) { return e->hasContext && !e->context; });
        m_entries.push_back(entry);
    }
    return ObserverToken(entry);
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<detail::ObserverEntry>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& e : m_entries) {
            if (e->matches(notification))
                targets.push_back(e);
        }
    }
    // Handlers run without the lock, so they may add or remove observers and post again;
    // one removed during this delivery is skipped.
    for (const auto& e : targets) {
        if (e->matches(notification))
            e->handler(notification);
    }
}

void NotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo) {
    post(Notification{name, object, userInfo});
}

int NotificationCenter::observerCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) {
        return e->active.load() && (!e->hasContext || e->context);
    }));
}

void NotificationCenter::remove(const std::shared_ptr<detail::ObserverEntry>& entry) {
    std::lock_guard lock(m_mutex);
    std::erase(m_entries, entry);
}

} // namespace platform
