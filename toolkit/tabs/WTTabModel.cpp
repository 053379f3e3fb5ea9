// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/tabs/WTTabModel.h"

// Holds what one tab stands for and saves it to and from a QVariantMap. Setting the URL also
// derives the title from its last path component, so a title of its own has to be set after the
// URL. The model owns its represented object: replacing it deletes the old one, and
// takeRepresentedObject() gives it up undeleted. Change signals compare values, with null and
// empty text counted as different.
const QString WTTabModelDidChangeNotification = QStringLiteral("WTTabModelDidChangeNotification");

namespace {

// The last component of a slash-separated path or URL: "c.py" for "a/b/c.py", "b" for "a/b/",
// "REPL" for "REPL", "/" for "/".
QString lastPathComponent(const QString& path) {
    qsizetype end = path.size();
    // Drops trailing slashes but keeps one character, so "///" ends as "/". For "a/b/" end becomes
    // 3, the last slash before it is at 1, and mid(2, 1) gives "b".
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 1 && path.at(0) == QLatin1Char('/'))
        return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

// Whether two strings are the very same text object: the same characters in memory (an
// implicitly shared copy counts), not merely equal text.
bool isSameString(const QString& a, const QString& b) {
    return a.isNull() == b.isNull() && a.size() == b.size() && a.constData() == b.constData();
}

} // namespace

WTTabModel::WTTabModel() = default;

WTTabModel::~WTTabModel() {
    // Assigned directly, not through the setters, so no URL or title signal goes out during
    // destruction.
    m_URLString = QString();
    m_type = QString();
    m_document = nullptr;
    // Deletes the content the model still owns.
    setRepresentedObject(nullptr);
    m_title = QString();
}

void WTTabModel::initWithURLStringType(const QString& URLString, const QString& type) {
    setURLString(URLString);
    setType(type);
}

void WTTabModel::initWithCoder(const QVariantMap& coder) {
    // A missing key yields a null string, 0 or false. The title is not stored; setURLString()
    // derives it again.
    setType(coder.value(QStringLiteral("type")).toString());
    setURLString(coder.value(QStringLiteral("URLString")).toString());
    setIndex(coder.value(QStringLiteral("index")).toULongLong());
    setSelected(coder.value(QStringLiteral("selected")).toBool());
}

void WTTabModel::encodeWithCoder(QVariantMap& coder) const {
    coder.insert(QStringLiteral("type"), m_type);
    coder.insert(QStringLiteral("URLString"), m_URLString);
    coder.insert(QStringLiteral("index"), QVariant::fromValue<qulonglong>(m_index));
    coder.insert(QStringLiteral("selected"), m_selected);
}

std::unique_ptr<WTTabModel> WTTabModel::newInstance() const {
    return std::make_unique<WTTabModel>();
}

std::unique_ptr<WTTabModel> WTTabModel::copy() const {
    std::unique_ptr<WTTabModel> model = newInstance();
    model->setURLString(m_URLString);
    model->setType(m_type);
    // Comes after the URL, whose setter would overwrite it with the derived title.
    model->setTitle(m_title);
    if (const QObject* content = m_representedObject.data()) {
        // Only content that can copy itself is duplicated, and the new model owns the copy.
        // Sharing the pointer instead would have both models delete it.
        if (const auto* copyable = dynamic_cast<const WTCopyableObject*>(content))
            model->setRepresentedObject(copyable->copyObject().release());
    }
    return model;
}

QString WTTabModel::description() const {
    return QStringLiteral("<WTTabModel 0x%1 %2>")
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(m_title.isNull() ? QStringLiteral("(null)") : m_title);
}

void WTTabModel::setURLString(const QString& URLString) {
    // Only the very same text object stops here. Equal text held separately sends no URL signal
    // but still resets the title below.
    if (isSameString(URLString, m_URLString))
        return;
    const bool changed = URLString != m_URLString || URLString.isNull() != m_URLString.isNull();
    m_URLString = URLString;
    // Sent before the title is set, so a handler still sees the old title.
    if (changed)
        Q_EMIT URLStringChanged();
    setTitle(URLString.isNull() ? QString() : lastPathComponent(URLString));
}

void WTTabModel::setTitle(const QString& title) {
    const bool changed = title != m_title || title.isNull() != m_title.isNull();
    m_title = title;
    if (changed)
        Q_EMIT titleChanged();
}

void WTTabModel::setRepresentedObject(QObject* object) {
    // Without this check, setting the current object again would delete the one being kept.
    if (object == m_representedObject.data())
        return;
    QObject* old = m_representedObject.data();
    m_representedObject = object;
    // Deleted last, when the model already points to the new object.
    delete old;
}

// Ownership passes to the caller, and the model's destructor no longer deletes the object.
QObject* WTTabModel::takeRepresentedObject() {
    QObject* object = m_representedObject.data();
    m_representedObject = nullptr;
    return object;
}
