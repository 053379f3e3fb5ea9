// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "toolkit/split/IDEUberViewLayoutRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounds up in single precision, as the squeeze's arithmetic does.
double ceilSingle(double value) {
    // The narrowing comes before the rounding: 113.000001 becomes 113 in single precision and
    // answers 113, where a double would round up to 114.
    return static_cast<double>(std::ceil(static_cast<float>(value)));
}

double ratio(double numerator, double denominator) {
    // NaN stands for "no ratio"; IDEUberViewResizeSplit looks for it with isfinite before it
    // shares out the extent.
    return denominator == 0 ? std::numeric_limits<double>::quiet_NaN() : numerator / denominator;
}

double clampTo(double value, double extent) {
    if (!std::isfinite(value))
        return 0;
    // The inner max keeps the upper bound at 0 or more, because std::clamp is undefined when its
    // bounds cross.
    return std::clamp(value, 0.0, std::max(0.0, extent));
}

} // namespace

double IDEUberViewConstrainLeadingDivider(const IDEUberViewDividerFacts& f, double p) {
    const double tol = f.tolerance;
    // The first match wins, so the limits come before the snap targets. With a maximum of 300, a
    // preferred extent of 290 and a tolerance of 22, a proposed 285 answers 300, not 290.
    if (f.maximum > 0 && p > f.maximum - tol)
        return f.maximum;
    if (f.trailingOpen && p > f.trailingStart - f.thickness - tol)
        return f.trailingStart;
    if (p > f.extent - f.thickness - tol)
        return f.extent;
    if (f.preferred - tol < p && p < f.preferred + tol)
        return f.preferred;
    if (f.alternate && *f.alternate - tol < p && p < *f.alternate + tol)
        return *f.alternate;
    if (0 <= p && p < tol)
        return 0;
    return p;
}

double IDEUberViewConstrainTrailingDivider(const IDEUberViewDividerFacts& f, double p) {
    const double tol = f.tolerance;
    // Trailing extents count back from the far edge, so a maximum becomes a lowest position: 300
    // out of 1000 gives 700.
    const double m = f.extent - f.maximum;
    const double pref = f.extent - f.preferred;
    if (m > 0 && p < m + tol)
        return m;
    if (p < f.middleStart + tol - f.thickness)
        return f.middleStart;
    // Stopping one thickness short gives the region behind the divider exactly its preferred
    // extent: with 1000 in all, 200 preferred and a thickness of 1, the answer is 799 and the
    // region starts at 800.
    if (pref - tol < p && p < pref + tol)
        return pref - f.thickness;
    if (f.extent - tol < p && p < f.extent)
        return f.extent - f.thickness;
    return p;
}

double IDEUberViewConstrainSubpaneDivider(const IDEUberViewSubpaneDividerFacts& f, double p) {
    const double tol = f.tolerance;
    const double snap = f.height - f.preferredBottom;
    if (!f.bottomOpen)
        return IDEUberViewClosedSubpanePosition;
    if (f.maximumBottom > 0 && p < (f.height - f.maximumBottom) - tol)
        return f.height - f.maximumBottom;
    // With a height of 600 and a thickness of 7, anything past 493 answers 500, which keeps 100
    // for the bottom sub-pane.
    if (p > f.height - f.thickness - IDEUberViewMinimumSubpaneExtent)
        return f.height - IDEUberViewMinimumSubpaneExtent;
    if (snap - tol < p && p < snap + tol)
        return snap;
    if (p >= 0 && (p < tol || p < IDEUberViewMinimumSubpaneExtent))
        return IDEUberViewMinimumSubpaneExtent;
    return p;
}

IDEUberViewResizeLayout IDEUberViewResizeSplit(const IDEUberViewResizeFacts& f, IDEUberViewDragStart& start) {
    const double w = f.extent;
    const double t = f.thickness;
    // A record whose middle is no longer -1 is left alone, so one capture serves the later resizes
    // until the record is reset.
    if (start.middle == -1 && (start.afterDrag || f.middleCurrent > 0)) {
        start.middle = f.middleCurrent;
        start.trailingRatio = ratio(f.leadingCurrent, f.trailingCurrent);
        start.leadingRatio = ratio(f.trailingCurrent, f.leadingCurrent);
    }
    // Not captured yet: the side regions keep their stored sizes.
    const bool collapsed = start.middle != -1 && start.middle <= 0;

    const auto whole = [](double v) { return std::isfinite(v) ? std::max(0.0, std::trunc(v)) : 0.0; };
    const double l = whole(collapsed ? f.leadingCurrent : f.leadingStored);
    const double r = whole(collapsed ? f.trailingCurrent : f.trailingStored);

    IDEUberViewResizeLayout out;
    out.leadingExtent = l;
    out.trailingExtent = r;
    out.trailingStart = f.trailingStartCurrent;
    if (f.leadingOpen && f.trailingOpen) {
        out.middleStart = l + t;
        // An extent of 1000 with sides of 200 and 300 and a thickness of 1 leaves 498, from 201;
        // the trailing region then starts at 700.
        out.middleExtent = w - l - r - 2 * t;
        out.trailingStart = out.middleStart + out.middleExtent + t;
    } else if (f.leadingOpen) {
        out.middleStart = l + t;
        out.middleExtent = w - l - t;
    } else if (f.trailingOpen) {
        out.middleStart = 0;
        out.middleExtent = w - r - t;
        out.trailingStart = out.middleExtent + t;
    } else {
        out.middleStart = 0;
        out.middleExtent = w;
    }

    if (collapsed || out.middleExtent < IDEUberViewMinimumMiddleExtent) {
        const double m = collapsed ? 0 : IDEUberViewMinimumMiddleExtent;
        if (f.leadingOpen && f.trailingOpen) {
            const double rightRatio = collapsed ? start.trailingRatio : ratio(l, r);
            const double leftRatio = collapsed ? start.leadingRatio : ratio(r, l);
            double left = 0;
            double right = 0;
            if (!std::isfinite(rightRatio) || !std::isfinite(leftRatio)) {
                // A side of 0 gives no ratio: the sides share what the middle leaves evenly.
                const double shared = w - m - 2 * t;
                // Only one half is rounded and the other takes the remainder, so nothing is lost:
                // 375 gives 187 and 188.
                left = std::floor(shared / 2);
                right = shared - left;
            } else if (collapsed) {
                if (rightRatio > leftRatio) {
                    // The smaller side comes from the ratio and the larger takes the rest. For an
                    // extent of 400, a thickness of 1 and a ratio of 0.5, v is 98, left 302 and
                    // right 96; the two dividers make up 400.
                    const double v = ceilSingle(w / 2 * leftRatio - 2 * t);
                    left = w - v;
                    right = w - left - m - 2 * t;
                } else {
                    const double v = ceilSingle(w / 2 * rightRatio);
                    right = w - v;
                    left = w - right - m - 2 * t;
                }
            } else {
                const double k = rightRatio;
                const double kPrime = leftRatio;
                if (kPrime > k) {
                    // For an extent of 400, a thickness of 1 and stored sides of 150 and 250, k is
                    // 0.6 and v is 113, so left is 139 and right 235; with the middle's 24 and two
                    // dividers that is 400.
                    const double v = ceilSingle(w / 2 * k - k * m / 2);
                    left = m + 2 * t + v;
                    right = w - left - m - 2 * t;
                } else {
                    const double v = ceilSingle(w / 2 * kPrime - kPrime * m / 2);
                    right = v + m;
                    left = w - right - m - 2 * t;
                }
            }
            out.leadingExtent = left;
            out.trailingExtent = right;
            out.middleStart = left + t;
            out.trailingStart = w - right;
        } else if (f.leadingOpen) {
            out.leadingExtent = w - m - t;
            out.middleStart = out.leadingExtent + t;
        } else if (f.trailingOpen) {
            out.trailingExtent = w - t - m;
            out.trailingStart = t + m;
        }
        out.middleExtent = m;
    }

    // Each value is clamped by itself, for extents too small to hold the minimum. With 20 in all,
    // a thickness of 1 and only the leading side open, the leading extent of -5 becomes 0 and the
    // middle's 24 becomes 20.
    out.leadingExtent = clampTo(out.leadingExtent, w);
    out.middleStart = clampTo(out.middleStart, w);
    out.middleExtent = clampTo(out.middleExtent, w);
    out.trailingStart = clampTo(out.trailingStart, w);
    out.trailingExtent = clampTo(out.trailingExtent, w);
    return out;
}
