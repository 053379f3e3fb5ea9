// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class KVFilesystemItem;
using KVFilesystemItemRef = std::shared_ptr<KVFilesystemItem>;
using KVFilesystemItemList = QList<KVFilesystemItemRef>;

// One file or folder of the file navigator, listed lazily from disk. Items come from a
// class-wide cache, one per path, so the outline sees the same object for a path every time.
// Main thread only.
class KVFilesystemItem : public std::enable_shared_from_this<KVFilesystemItem> {
public:
    // The pseudo path of the project settings page.
    static const QString ProjectSettingsPath;

    explicit KVFilesystemItem(const QString& fullPath);

    // The drag pasteboard type, "KVFilesystemItem".
    static QString pasteboardType();
    // The shared item for "/".
    static KVFilesystemItemRef rootItem();
    // Starts a new cache; items handed out before stay valid for as long as they are held.
    static void clearCache();
    // A new item every time for the project settings path; otherwise the cached item for that
    // exact string (made and cached on first request).
    static KVFilesystemItemRef itemWithFullPath(const QString& path);

    // The archived form of the drag pasteboard and the saved expanded state: {"fullPath": …}.
    QVariantMap encode() const;
    // A free-standing item (not the cached one).
    static KVFilesystemItemRef decode(const QVariantMap& archive);
    // An item list as pasteboard data (an XML property list of archives) and back.
    static QByteArray archiveItems(const KVFilesystemItemList& items);
    static KVFilesystemItemList unarchiveItems(const QByteArray& data);

    // "<KVFilesystemItem 0x… /path>".
    QString description() const;
    friend bool operator==(const KVFilesystemItem& a, const KVFilesystemItem& b) {
        return a.m_fullPath == b.m_fullPath;
    }

    // Forgets the listings below (without listing anything new) so the next request reads the
    // disk again.
    void reloadChildren();
    static bool shouldExclude(const QString& name);
    // The names in `folder` that are not valid UTF-8, as text (each invalid byte a replacement
    // character), that `listed` does not hold: the folder's listing leaves them out, and the
    // navigator shows them, after the others, so that no file of the folder goes unseen.
    static QStringList namesNotValidUtf8(const QString& folder, const QStringList& listed);

    // The entries of the folder: dot-entries and excluded names left out, in file-system order.
    // A file, a missing path or the pseudo path has the shared leaf list.
    const KVFilesystemItemList& children();
    KVFilesystemItemRef childAtIndex(qsizetype index);
    // The item for a path below this one (listing folders on the way), or none.
    KVFilesystemItemRef descendantAtFullPath(const QString& path);
    bool isLeaf();
    // A symbolic link that leads back to itself, alone or through others: it opens nothing.
    bool isLinkLoop() const;
    // A symbolic link to nothing, or to what cannot be reached, other than a loop.
    bool isBrokenLink() const;
    // -1 for a leaf.
    qint64 numberOfChildren();

    const QString& relativePath() const { return m_relativePath; }
    void setRelativePath(const QString& path) { m_relativePath = path; }
    const QString& fullPath() const { return m_fullPath; }
    void setFullPath(const QString& path) { m_fullPath = path; }
    void setChildren(std::shared_ptr<KVFilesystemItemList> children) { m_children = std::move(children); }
    const QIcon& icon() const { return m_icon; }
    void setIcon(const QIcon& icon) { m_icon = icon; }

private:
    static std::shared_ptr<KVFilesystemItemList> leafList();

    QString m_fullPath;
    std::shared_ptr<KVFilesystemItemList> m_children;
    QString m_relativePath;
    QIcon m_icon;
};
