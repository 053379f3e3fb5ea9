// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/highlighting/LXCleanLineStarts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The places of `text`, found line by line.
std::vector<std::uint64_t> placesOf(LXCleanLineStarts& starts, const QString& text) {
    const LXCleanLineStarts::Reader read = [&text](std::uint64_t from, std::uint64_t length) {
        return text.mid(qsizetype(from), qsizetype(length));
    };
    std::vector<std::uint64_t> places;
    for (std::uint64_t at = 0; at < std::uint64_t(text.size());) {
        at = starts.atOrAfter(at, read, std::uint64_t(text.size()));
        if (at < std::uint64_t(text.size()))
            places.push_back(at);
        ++at;
    }
    return places;
}

// The numbers (from 1) of the lines that begin at a place.
std::string linesAt(const QString& text, const std::vector<std::uint64_t>& places) {
    std::string lines;
    for (std::uint64_t place : places)
        lines += (lines.empty() ? "" : " ") + std::to_string(text.left(qsizetype(place)).count(u'\n') + 1);
    return lines;
}

} // namespace

TEST(LXCleanLineStarts, LinesBeginOutsideStringsBracketsAndLineJoins) {
    const struct {
        const char* text;
        const char* lines;
    } cases[] = {
        {"a\nb\nc", "1 2 3"},
        // A docstring's lines, with quotes of the other kind and escaped quotes inside it.
        {"def f():\n    \"\"\"Doc 'x\n    it's \\\"\"\" here\n    \"\"\"\nx = 1", "1 2 5"},
        {"s = '''a\n\"\"\"\nb'''\nt", "1 4"},
        // A triple quote never closed is code: the lines after it begin outside strings.
        {"x = 1\n\"\"\"never\ny = 2\nz", "1 2 3 4"},
        // Brackets over lines, quotes and brackets in comments, a string that ends with its line.
        {"f(a,\n  b)\n# it's (\ns = 'open\nt = 2", "1 3 4 5"},
        {"d = {\n  'k': [1,\n   2],\n}\ne", "1 5"},
        // A backslash joins lines, in code and inside a string in one quote.
        {"x = 1 + \\\n  2\ns = 'a\\\nb'\nz", "1 3 5"},
        {"f\"{a}\" + f'''{b}\n'''\nc", "1 3"},
    };
    for (const auto& c : cases) {
        LXCleanLineStarts starts;
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(linesAt(text, placesOf(starts, text)), c.lines) << c.text;
    }
}

// An edit forgets what follows it; after a triple quote read as code because it is never closed,
// an edit anywhere after it can close it, so everything from the quote on is found again.
TEST(LXCleanLineStarts, AnEditForgetsThePlacesThatMayDependOnIt) {
    LXCleanLineStarts starts;
    QString text = QStringLiteral("a\n\"\"\"b\nc\nd\ne");
    EXPECT_EQ(linesAt(text, placesOf(starts, text)), "1 2 3 4 5");
    text.append(QStringLiteral("\"\"\"\nf")); // closes the docstring
    starts.textChangedAt(std::uint64_t(text.size()) - 5);
    EXPECT_EQ(linesAt(text, placesOf(starts, text)), "1 2 6");
    text.insert(0, QStringLiteral("(\n")); // an open bracket before everything
    starts.textChangedAt(0);
    EXPECT_EQ(linesAt(text, placesOf(starts, text)), "1");
    starts.clear();
    EXPECT_EQ(linesAt(text, placesOf(starts, text)), "1");
}

// Walking a long text line by line reads each part of it about once: the editor asks for the
// places that way after a jump to a long file's end, and reading a chunk a line made that jump
// take minutes.
TEST(LXCleanLineStarts, AWalkLineByLineReadsALongTextAboutOnce) {
    const QString text = QStringLiteral("x = (1,\n     2)\n").repeated(20000);
    std::uint64_t read = 0;
    const LXCleanLineStarts::Reader reader = [&](std::uint64_t from, std::uint64_t length) {
        const QString part = text.mid(qsizetype(from), qsizetype(length));
        read += std::uint64_t(part.size());
        return part;
    };
    LXCleanLineStarts starts;
    std::uint64_t places = 0;
    for (std::uint64_t at = 0; at < std::uint64_t(text.size()); ++at) {
        at = starts.atOrAfter(at, reader, std::uint64_t(text.size()));
        places += at < std::uint64_t(text.size()) ? 1 : 0;
    }
    EXPECT_EQ(places, 20000u); // the first line of each pair
    EXPECT_LT(read, 4 * std::uint64_t(text.size()));
}
