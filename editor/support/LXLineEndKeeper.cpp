// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/support/LXLineEndKeeper.h"

#include "editor/support/LXLineEnds.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Beyond this many changed lines the lines between the changes are not matched one by one.
constexpr int kMaxChangedLines = 4000;

// The pairs (i, j) of equal elements of a shortest edit from `a` to `b` (the greedy
// difference algorithm), or none when more than `maxD` elements differ.
std::optional<std::vector<std::pair<int, int>>> matchedPairs(const std::vector<std::size_t>& a,
                                                             const std::vector<std::size_t>& b, int maxD) {
    const int n = int(a.size());
    const int m = int(b.size());
    const int limit = std::min(n + m, maxD);
    std::vector<int> v(std::size_t(2 * limit + 3), 0);
    const int offset = limit + 1;
    std::vector<std::vector<int>> trace; // v over k in [-d, d] after each step d
    for (int d = 0; d <= limit; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[std::size_t(offset + k - 1)] < v[std::size_t(offset + k + 1)]))
                        ? v[std::size_t(offset + k + 1)]
                        : v[std::size_t(offset + k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && a[std::size_t(x)] == b[std::size_t(y)])
                ++x, ++y;
            v[std::size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
                std::vector<std::pair<int, int>> pairs;
                int cx = n, cy = m;
                for (int step = d; step > 0; --step) {
                    const std::vector<int>& prev = trace[std::size_t(step - 1)]; // k in [-(step-1), step-1]
                    auto at = [&](int kk) { return prev[std::size_t(kk + step - 1)]; };
                    const int ck = cx - cy;
                    const bool down = ck == -step || (ck != step && at(ck - 1) < at(ck + 1));
                    const int pk = down ? ck + 1 : ck - 1;
                    const int px = at(pk);
                    const int py = px - pk;
                    const int sx = down ? px : px + 1; // where the snake of this step began
                    while (cx > sx) {
                        pairs.emplace_back(cx - 1, cy - 1);
                        --cx, --cy;
                    }
                    cx = px, cy = py;
                }
                while (cx > 0 && cy > 0) {
                    pairs.emplace_back(cx - 1, cy - 1);
                    --cx, --cy;
                }
                std::reverse(pairs.begin(), pairs.end());
                return pairs;
            }
        }
        trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
    }
    return std::nullopt;
}

} // namespace

LXLineEndKeeper::LXLineEndKeeper(const QString& original) {
    // Most files end every line alike: then every line, kept or new, gets that end, and no
    // copy of the lines is needed.
    QStringView firstEnd;
    bool uniform = true;
    for (qsizetype i = 0; i < original.size() && uniform;) {
        const qsizetype endLength = LXLineEndLengthAt(original, i);
        if (endLength == 0) {
            ++i;
            continue;
        }
        const QStringView end = QStringView(original).mid(i, endLength);
        if (firstEnd.isNull())
            firstEnd = end;
        else
            uniform = end == firstEnd;
        i += endLength;
    }
    if (uniform) {
        m_uniform = true;
        if (!firstEnd.isNull())
            m_newLineEnd = firstEnd.toString();
        return;
    }
    m_uniform = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < original.size();) {
        const qsizetype endLength = LXLineEndLengthAt(original, i);
        if (endLength == 0) {
            ++i;
            continue;
        }
        m_lines.append(original.mid(start, i - start));
        m_ends.append(original.mid(i, endLength));
        i += endLength;
        start = i;
    }
    m_lines.append(original.mid(start));
    m_ends.append(QString());
    if (m_ends.size() > 1)
        m_newLineEnd = m_ends.front();
}

QString LXLineEndKeeper::textWithOwnLineEnds(const QString& edited) const {
    if (m_uniform) {
        if (m_newLineEnd == u"\n")
            return edited;
        QString out = edited;
        out.replace(u'\n', m_newLineEnd);
        return out;
    }
    const QStringList lines = edited.split(u'\n');
    // The end each edited line gets: the original's where the line is one of the original's
    // lines left as it was, the first kind of end otherwise.
    QStringList ends(lines.size(), m_newLineEnd);
    ends.last() = QString();

    const int n = int(m_lines.size());
    const int m = int(lines.size());
    int prefix = 0;
    while (prefix < n && prefix < m && m_lines[prefix] == lines[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && m_lines[n - 1 - suffix] == lines[m - 1 - suffix])
        ++suffix;
    // Lines before and after the changes keep their ends; the last line stays without one.
    for (int i = 0; i < prefix && i < m - 1; ++i)
        ends[i] = m_ends[i].isEmpty() ? m_newLineEnd : m_ends[i];
    for (int k = 2; k <= suffix; ++k) // the last line (k = 1) has no end
        ends[m - k] = m_ends[n - k].isEmpty() ? m_newLineEnd : m_ends[n - k];

    // Between them, lines equal to one of the original's, in order, keep that line's end, and
    // so do the lines around each change that the change left in their place.
    auto endOf = [this](int originalLine) {
        return m_ends[originalLine].isEmpty() ? m_newLineEnd : m_ends[originalLine];
    };
    auto block = [&](int oa, int ob, int ca, int cb) {
        if (oa >= ob || ca >= cb)
            return;
        QString o, c;
        for (int i = oa; i < ob; ++i)
            o += m_lines[i] + u'\n';
        for (int j = ca; j < cb; ++j)
            c += lines[j] + u'\n';
        qsizetype same = 0;
        while (same < o.size() && same < c.size() && o[same] == c[same])
            ++same;
        qsizetype sameAtEnd = 0;
        while (sameAtEnd < o.size() - same && sameAtEnd < c.size() - same &&
               o[o.size() - 1 - sameAtEnd] == c[c.size() - 1 - sameAtEnd])
            ++sameAtEnd;
        qsizetype at = -1;
        for (int j = ca; j < cb; ++j) {
            at += lines[j].size() + 1; // this line's "\n" in c
            if (j >= m - 1)
                continue;
            if (at < same)
                ends[j] = endOf(oa + (j - ca));
            else if (at >= c.size() - sameAtEnd)
                ends[j] = endOf(ob - cb + j);
        }
    };
    std::vector<std::size_t> a, b;
    for (int i = prefix; i < n - suffix; ++i)
        a.push_back(qHash(m_lines[i]));
    for (int j = prefix; j < m - suffix; ++j)
        b.push_back(qHash(lines[j]));
    std::vector<std::pair<int, int>> pairs;
    if (!a.empty() && !b.empty())
        pairs = matchedPairs(a, b, kMaxChangedLines).value_or(std::vector<std::pair<int, int>>{});
    int oi = prefix, cj = prefix;
    for (const auto& [i, j] : pairs) {
        const int o = prefix + i, c = prefix + j;
        if (m_lines[o] != lines[c])
            continue; // equal hashes of different lines
        block(oi, o, cj, c);
        if (c < m - 1)
            ends[c] = endOf(o);
        oi = o + 1, cj = c + 1;
    }
    block(oi, n - suffix, cj, m - suffix);

    QString out;
    out.reserve(edited.size() + lines.size());
    for (int j = 0; j < m; ++j) {
        out += lines[j];
        out += ends[j];
    }
    return out;
}
