// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class WTDocument;

// Tab cells redisplay when this is posted, whoever posts it.
extern const QString WTTabModelDidChangeNotification;

// A represented object that can be duplicated along with its tab. Content objects that do
// not offer this are left out of a tab's copy (its window may make the copy's own).
class WTCopyableObject {
public:
    virtual ~WTCopyableObject() = default;
    // A new object, owned by the caller.
    virtual std::unique_ptr<QObject> copyObject() const = 0;
};

// One document tab of a tabbed window: what it shows (type and URL string), its title, its
// place in the tab order, whether it is selected, its window's document and the content
// object the window made for it.
//
// Setting the URL string derives the title from it; subclasses override `setURLString` and
// every initialiser, the decoder and copying go through it, so construct plainly and then
// call `initWithURLStringType` or `initWithCoder`.
class WTTabModel : public QObject {
    Q_OBJECT

public:
    WTTabModel();
    ~WTTabModel() override;

    WTTabModel(const WTTabModel&) = delete;
    WTTabModel& operator=(const WTTabModel&) = delete;

    virtual void initWithURLStringType(const QString& URLString, const QString& type);
    // Reads the keyed form that `encodeWithCoder` writes.
    virtual void initWithCoder(const QVariantMap& coder);
    // Writes "type", "URLString", "index" and "selected"; title, document and content stay out.
    virtual void encodeWithCoder(QVariantMap& coder) const;

    // A new model of the receiver's own class with its URL string, type, title and a copy
    // of its content; it starts at index 0, unselected and without a document.
    std::unique_ptr<WTTabModel> copy() const;

    // "<WTTabModel 0x… title>", for the log.
    QString description() const;

    const QString& URLString() const { return m_URLString; }
    // Keeps the string and sets the title to its last path component (none for none).
    // Handing back the very string already held (or a shared copy of it) changes nothing,
    // so a title edited since survives.
    virtual void setURLString(const QString& URLString);

    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    // The document whose window holds the tab; not owned and never read here.
    WTDocument* document() const { return m_document; }
    void setDocument(WTDocument* document) { m_document = document; }

    // The content made for the tab. The model owns it and deletes it when it is replaced or
    // the model goes, unless it is already gone or has been taken back.
    QObject* representedObject() const { return m_representedObject.data(); }
    void setRepresentedObject(QObject* object);
    // Hands the content's ownership back to the caller; the model no longer holds it.
    QObject* takeRepresentedObject();

    std::uint64_t index() const { return m_index; }
    void setIndex(std::uint64_t index) { m_index = index; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    // The tab's content has changes not saved yet; the strip marks such a tab.
    bool isEdited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }

Q_SIGNALS:
    void URLStringChanged();
    void titleChanged();

protected:
    // A plain new instance of the receiver's own class, for `copy`. Subclasses answer theirs.
    virtual std::unique_ptr<WTTabModel> newInstance() const;

private:
    QString m_URLString;
    QString m_type;
    WTDocument* m_document = nullptr;
    QPointer<QObject> m_representedObject;
    QString m_title;
    std::uint64_t m_index = 0;
    bool m_selected = false;
    bool m_edited = false;
};
