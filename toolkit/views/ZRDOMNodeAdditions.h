// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#pragma once

#include <QString>

// What the page-node additions need of a web page's node; the documentation browser adapts
// the nodes it reads from the page to it.
class ZRDOMNode {
public:
    virtual ~ZRDOMNode() = default;
    virtual int nodeType() const = 0;           // 1 for elements
    virtual bool isElement() const = 0;
    virtual QString nodeName() const = 0;       // "A", "IMG", … as the page reports it
    virtual const ZRDOMNode* parentNode() const = 0;
    virtual int offsetTop() const { return 0; }
    virtual int offsetLeft() const { return 0; }
    virtual const ZRDOMNode* offsetParent() const { return nullptr; }
};

// The node itself or its nearest ancestor element whose lower-cased name is one of the
// comma-separated `tagList` (pieces taken as they are, not trimmed); "*" matches any element.
const ZRDOMNode* firstAncestorOrSelfByTagName(const ZRDOMNode* node, const QString& tagList);
// The element's offset from the top (left) of the page, summed over its offset parents.
double totalOffsetTop(const ZRDOMNode* node);
double totalOffsetLeft(const ZRDOMNode* node);
