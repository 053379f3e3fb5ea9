// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/tabs/KVTabModel.h"

#include "model/support/KVPlistReader.h"

#include <QDateTime>

namespace {

// Keeps a document tab's history and modification time, and converts the tab to and from a
// property list. Setting a URL normally goes through setURLStringStoreInHistory, which creates the
// history on first use, and fromPlist relies on that before it puts a saved location in place.
// Null texts are written as empty strings, so the three text keys hold a string in every saved
// tab.
QString orEmpty(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

KVTabModel::KVTabModel() = default;

KVTabModel::~KVTabModel() {
    // Raised before the history goes, so that a URL set during the teardown cannot create a new
    // one.
    m_dying = true;
    m_history.reset();
}

KVTabModel* KVTabModel::lastModified(const QList<KVTabModel*>& tabModels) {
    KVTabModel* latest = nullptr;
    for (KVTabModel* tabModel : tabModels) {
        if (tabModel && (!latest || tabModel->m_lastModified > latest->m_lastModified))
            latest = tabModel;
    }
    return latest;
}

std::unique_ptr<KVTabModel> KVTabModel::fromPlist(const QVariantMap& plist) {
    KVPlistReadScope scope(QStringLiteral("tab"));
    const KVPlistReader reader(plist, "KVTabModel");
    auto tabModel = std::make_unique<KVTabModel>();
    // Must come before the file location is handled: this call creates m_history, even for a null
    // URL, and the code below uses it unchecked.
    tabModel->setURLString(reader.stringOrNull(QStringLiteral("URLString")));
    tabModel->setType(reader.stringOrNull(QStringLiteral("type")));
    tabModel->setTitle(reader.stringOrNull(QStringLiteral("title")));
    tabModel->setIndex(reader.unsignedInteger(QStringLiteral("index")).value_or(0));
    tabModel->setSelected(reader.boolean(QStringLiteral("selected")).value_or(false));
    if (const std::optional<QVariantMap> form = reader.dictionary(QStringLiteral("fileLocation"))) {
        const KVFileLocation location = KVFileLocation::fromPlist(*form);
        // Two null strings compare equal, so without the null test a tab with no URL would accept
        // a location that has none either.
        if (!location.URLString().isNull() && location.URLString() == tabModel->URLString()) {
            tabModel->m_history->clear();
            tabModel->m_history->insert(location);
        }
    }
    return tabModel;
}

QVariantMap KVTabModel::asPlist() const {
    QVariantMap plist{
        {QStringLiteral("URLString"), orEmpty(URLString())},
        {QStringLiteral("type"), orEmpty(type())},
        {QStringLiteral("title"), orEmpty(title())},
        {QStringLiteral("index"), KVPlistUnsigned(index())},
        {QStringLiteral("selected"), isSelected()},
    };
    if (m_history) {
        if (const KVFileLocation* current = m_history->current())
            plist.insert(QStringLiteral("fileLocation"), current->asPlist());
    }
    return plist;
}

double KVTabModel::timeIntervalSinceReferenceDate() {
    static const qint64 referenceMSecs =
        QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // This is the wall clock, so setting the clock back can make a later change look older.
    return double(QDateTime::currentMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

void KVTabModel::modified() {
    m_lastModified = timeIntervalSinceReferenceDate();
}

bool KVTabModel::isMoreRecentlyModifiedThan(const KVTabModel* other) const {
    return !other || m_lastModified > other->m_lastModified;
}

void KVTabModel::setURLStringStoreInHistory(const QString& URLString, bool store) {
    // Names the base class because this class's own setURLString calls this method; a plain call
    // would recurse without end.
    WTTabModel::setURLString(URLString);
    if (!store || m_dying)
        return;
    if (!m_history)
        m_history = std::make_unique<KVHistory<KVFileLocation>>();
    m_history->insert(KVFileLocation::fileLocationWithURLString(URLString));
}

std::unique_ptr<WTTabModel> KVTabModel::newInstance() const {
    return std::make_unique<KVTabModel>();
}
