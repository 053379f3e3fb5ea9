// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include "model/locations/KVFileLocation.h"
#include "model/locations/KVHistory.h"
#include "toolkit/tabs/WTTabModel.h"

#include <QList>
#include <QVariantMap>

#include <memory>

// The application's document tab: the toolkit's tab plus the history of file locations visited in
// it and the time of its last text change. Every URL the tab is given is recorded in its history
// (as a line-1 location) unless the caller says otherwise. The project file keeps its
// property-list form for every open tab.
class KVTabModel : public WTTabModel {
    Q_OBJECT

public:
    KVTabModel();
    ~KVTabModel() override;

    // The tab with the greatest last-modified time, the earlier one on equal times; null for none.
    static KVTabModel* lastModified(const QList<KVTabModel*>& tabModels);

    // Reads "URLString" (recorded in a new history), "type", "title", "index", "selected" and
    // "fileLocation", which becomes the history's only item when it names the tab's URL string.
    // The content object is not made here.
    static std::unique_ptr<KVTabModel> fromPlist(const QVariantMap& plist);
    // The five fixed keys, and "fileLocation" with the history's current location when there is one.
    QVariantMap asPlist() const;

    // Marks the tab modified now.
    void modified();
    // True when `other` is null, else whether this tab was modified strictly later.
    bool isMoreRecentlyModifiedThan(const KVTabModel* other) const;

    void setURLString(const QString& URLString) override { setURLStringStoreInHistory(URLString, true); }
    void setURLStringStoreInHistory(const QString& URLString, bool store);

    // Null until the first URL is recorded.
    KVHistory<KVFileLocation>* history() const { return m_history.get(); }
    void setHistory(std::unique_ptr<KVHistory<KVFileLocation>> history) { m_history = std::move(history); }

    // Seconds since 1 January 2001 00:00 UTC; 0 until the first change.
    double lastModified() const { return m_lastModified; }
    void setLastModified(double lastModified) { m_lastModified = lastModified; }

    // Seconds since 1 January 2001 00:00 UTC, now.
    static double timeIntervalSinceReferenceDate();

protected:
    std::unique_ptr<WTTabModel> newInstance() const override;

private:
    bool m_dying = false;
    std::unique_ptr<KVHistory<KVFileLocation>> m_history;
    double m_lastModified = 0;
};
