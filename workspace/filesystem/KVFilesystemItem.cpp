// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "workspace/filesystem/KVFilesystemItem.h"

#include "model/settings/KVUserDefaults.h"
#include "model/support/KVPaths.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Models the file tree as items that list their folder when first asked and keep that list until
// it is dropped by a reload. Listed children come from one cache keyed by path, so a folder read
// again hands out the same objects while the cache is kept. Paths that cannot be listed share a
// single empty list, and its identity, not its emptiness, marks a leaf. Archives hold only full
// paths, which are decoded into new items outside the cache.
QHash<QString, KVFilesystemItemRef>& cache() {
    static QHash<QString, KVFilesystemItemRef> items;
    return items;
}

QString expandTilde(const QString& path) {
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString lastPathComponent(const QString& path) {
    if (path == QLatin1String("/"))
        return path;
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    // "/usr/lib/" gives "lib"; a name without a slash comes back whole, since the index of -1
    // becomes 0.
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

const QString KVFilesystemItem::ProjectSettingsPath = QStringLiteral("korvane://Project Settings");

KVFilesystemItem::KVFilesystemItem(const QString& fullPath) {
    if (fullPath == ProjectSettingsPath) {
        m_fullPath = fullPath;
        m_relativePath = fullPath;
    } else {
        m_fullPath = expandTilde(fullPath);
        // Taken from the path before expansion, so an item made from "~" is still named "~" while
        // its full path is the home folder.
        m_relativePath = lastPathComponent(fullPath);
    }
}

QString KVFilesystemItem::pasteboardType() {
    return QStringLiteral("KVFilesystemItem");
}

KVFilesystemItemRef KVFilesystemItem::rootItem() {
    // Held apart from the cache: clearing that leaves the root alone, and looking up "/" by path
    // gives a different object.
    static const KVFilesystemItemRef root = std::make_shared<KVFilesystemItem>(QStringLiteral("/"));
    return root;
}

void KVFilesystemItem::clearCache() {
    // Drops only the cache's own references. Items held elsewhere live on, but a later lookup of
    // their path makes a new object.
    cache() = {};
}

KVFilesystemItemRef KVFilesystemItem::itemWithFullPath(const QString& path) {
    if (path.startsWith(ProjectSettingsPath))
        return std::make_shared<KVFilesystemItem>(path);
    // The key is the path as given, so "~" and the written-out home folder get separate items.
    KVFilesystemItemRef& slot = cache()[path];
    if (!slot)
        slot = std::make_shared<KVFilesystemItem>(path);
    return slot;
}

QVariantMap KVFilesystemItem::encode() const {
    return {{QStringLiteral("fullPath"), m_fullPath}};
}

KVFilesystemItemRef KVFilesystemItem::decode(const QVariantMap& archive) {
    const QString path = archive.value(QStringLiteral("fullPath")).toString();
    auto item = std::make_shared<KVFilesystemItem>(path);
    // Puts the archived path back verbatim, because the constructor expands a leading "~/".
    item->m_fullPath = path;
    item->m_relativePath = lastPathComponent(path);
    return item;
}

QByteArray KVFilesystemItem::archiveItems(const KVFilesystemItemList& items) {
    QVariantList list;
    for (const KVFilesystemItemRef& item : items)
        if (item)
            list.append(item->encode());
    const platform::Result<QByteArray> data = platform::propertyListToXml(list);
    return data ? data.value() : QByteArray();
}

KVFilesystemItemList KVFilesystemItem::unarchiveItems(const QByteArray& data) {
    KVFilesystemItemList items;
    const platform::Result<QVariant> list = platform::propertyListFromXml(data);
    if (!list)
        return items;
    for (const QVariant& entry : list.value().toList()) {
        const QVariantMap archive = entry.toMap();
        if (archive.value(QStringLiteral("fullPath")).toString().isEmpty())
            continue; // not one of ours
        items.append(decode(archive));
    }
    return items;
}

QString KVFilesystemItem::description() const {
    return QStringLiteral("<KVFilesystemItem %1 %2>")
        .arg(QStringLiteral("0x") + QString::number(quintptr(this), 16), m_fullPath);
}

void KVFilesystemItem::reloadChildren() {
    // Children are reset before the list goes because the cache may keep them alive: the next
    // listing would otherwise return the same objects with their old lists.
    if (m_children && m_children != leafList())
        for (const KVFilesystemItemRef& child : std::as_const(*m_children))
            child->reloadChildren();
    m_children.reset();
}

bool KVFilesystemItem::shouldExclude(const QString& name) {
    // The local pointer shares ownership, so the patterns stay alive throughout the loop. They are
    // matched against the bare name, not the path.
    const std::shared_ptr<const KVPatternList> patterns = KVUserDefaults::instance().excludeFilePatterns();
    if (!patterns)
        return false;
    for (const std::shared_ptr<const KVPattern>& pattern : *patterns)
        if (pattern && pattern->isMatch(name))
            return true;
    return false;
}

std::shared_ptr<KVFilesystemItemList> KVFilesystemItem::leafList() {
    // Shared by all leaves, so nothing may ever be appended to it.
    static const std::shared_ptr<KVFilesystemItemList> leaves = std::make_shared<KVFilesystemItemList>();
    return leaves;
}

// The returned reference is good only until a reload drops the list, so don't keep it across one.
const KVFilesystemItemList& KVFilesystemItem::children() {
    if (m_children)
        return *m_children;
    const QFileInfo info(m_fullPath);
    // These checks follow links, so a link to a folder can be opened like one, while a link that
    // leads nowhere becomes a leaf.
    if (m_fullPath == ProjectSettingsPath || !info.exists() || !info.isDir()) {
        m_children = leafList();
        return *m_children;
    }
    auto list = std::make_shared<KVFilesystemItemList>();
    // Folders first, then names without regard to case, as a desktop's file chooser lists
    // them: the file system's own order reads as random.
    QStringList names = QDir(m_fullPath)
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::DirsFirst | QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    // Added after the sorted names, so these come last, folders included.
    names += namesNotValidUtf8(m_fullPath, names);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.')) || shouldExclude(name))
            continue;
        list->append(itemWithFullPath(KVJoinedPath(m_fullPath, name)));
    }
    m_children = list;
    return *m_children;
}

QStringList KVFilesystemItem::namesNotValidUtf8(const QString& folder, const QStringList& listed) {
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QString decoded = QFile::decodeName(name);
        // A name is picked when decoding and encoding it does not give back the same bytes. Two
        // such names that decode alike appear once.
        if (QFile::encodeName(decoded) != name && !listed.contains(decoded) && !names.contains(decoded))
            names.append(decoded);
    }
    ::closedir(dir);
    names.sort(Qt::CaseInsensitive);
    return names;
}

KVFilesystemItemRef KVFilesystemItem::childAtIndex(qsizetype index) {
    const KVFilesystemItemList& list = children();
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

KVFilesystemItemRef KVFilesystemItem::descendantAtFullPath(const QString& path) {
    // Only a textual prefix test: "/a" also accepts "/ab/c", but then looks for a child "b", whose
    // own path "/a/b" fails this same test.
    if (!path.startsWith(m_fullPath))
        return nullptr;
    if (path == m_fullPath)
        return shared_from_this();
    QString rest = path.mid(m_fullPath.size());
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    // From "/", the path "/usr/lib" leaves "usr/lib" and the piece "usr"; that child receives the
    // whole path again and finds "lib".
    const QString piece = rest.section(QLatin1Char('/'), 0, 0);
    for (const KVFilesystemItemRef& child : children())
        if (child->relativePath() == piece)
            return child->descendantAtFullPath(path);
    return nullptr;
}

bool KVFilesystemItem::isLeaf() {
    // Called for its effect: until the list is loaded there is nothing to compare, so this may
    // read the disk.
    children();
    return m_children == leafList();
}

namespace {

// The error of following the link to what it names: 0 when it leads somewhere, none when the
// path is no link.
std::optional<int> linkError(const QString& path) {
    if (!QFileInfo(path).isSymLink())
        return std::nullopt;
    struct stat info;
    // Follows the whole chain of links, so the error describes its end, not the first link.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? 0 : errno;
}

} // namespace

bool KVFilesystemItem::isLinkLoop() const {
    // An empty optional never equals a number, so a path that is no link gives false.
    return linkError(m_fullPath) == ELOOP;
}

bool KVFilesystemItem::isBrokenLink() const {
    const std::optional<int> error = linkError(m_fullPath);
    // Any failure other than a loop counts, such as a missing target or a folder on the way that
    // may not be entered.
    return error && *error != 0 && *error != ELOOP;
}

qint64 KVFilesystemItem::numberOfChildren() {
    // -1 stands for a leaf, which keeps it distinct from an empty folder's 0.
    return isLeaf() ? -1 : children().size();
}
