// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/views/ZRDOMNodeAdditions.h"

#include <QStringList>

// Climbs from a page node in two ways: over parent nodes to find an element by name, and over
// offset parents to add up positions. Both begin with the node itself and accept null, giving null
// or 0.
const ZRDOMNode* firstAncestorOrSelfByTagName(const ZRDOMNode* node, const QString& tagList)
{
    const bool any = tagList == QLatin1String("*");
    const QStringList tags = any ? QStringList() : tagList.split(QLatin1Char(','));
    for (const ZRDOMNode* current = node; current; current = current->parentNode()) {
        if (current->nodeType() != 1)
            continue;
        // Only the node's name is lower-cased, so the list must be in lower case: "a,img" finds an
        // "IMG" node, "IMG" does not.
        if (any ? current->isElement() : tags.contains(current->nodeName().toLower()))
            return current;
    }
    return nullptr;
}

namespace {

template <typename Offset>
double totalOffset(const ZRDOMNode* node, Offset offset)
{
    if (!node)
        return 0;
    // Offsets of 12, 30 and 100 up the chain give 142.
    long long sum = offset(node);
    for (const ZRDOMNode* parent = node->offsetParent(); parent && parent->isElement();
         parent = parent->offsetParent())
        sum += offset(parent);
    return static_cast<double>(sum);
}

} // namespace

double totalOffsetTop(const ZRDOMNode* node)
{
    return totalOffset(node, [](const ZRDOMNode* n) { return n->offsetTop(); });
}

double totalOffsetLeft(const ZRDOMNode* node)
{
    return totalOffset(node, [](const ZRDOMNode* n) { return n->offsetLeft(); });
}
