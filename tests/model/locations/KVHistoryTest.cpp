// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "model/locations/KVHistory.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Checks KVHistory, a list of visited items with a cursor for moving back and forward. The cursor
// counts from 1 and 0 means empty, so with A, B, C and cursor 2 the current item is B, the back
// list holds A and the forward list holds C. The main test replays tables of operations on one
// history and compares the answer, the cursor and all three lists after each step.
KVHistory<QString> historyOf(const QStringList& items) {
    KVHistory<QString> history;
    for (const QString& item : items)
        history.insert(item);
    return history;
}

// An empty history has a null current(), so a placeholder text is returned instead of reading
// through the pointer.
QString currentOf(const KVHistory<QString>& history) {
    return history.current() ? *history.current() : QStringLiteral("<none>");
}

} // namespace

TEST(KVHistory, NewHistoryHasNothing) {
    const KVHistory<QString> history;
    EXPECT_EQ(history.current(), nullptr);
    EXPECT_FALSE(history.canGoBack());
    EXPECT_FALSE(history.canGoForward());
    // No list at all, which does not compare equal to an empty list.
    EXPECT_EQ(history.backList(), std::nullopt);
    EXPECT_EQ(history.forwardList(), std::nullopt);
}

TEST(KVHistory, SequencesOfMoves) {
    // Each step: an operation on the history, then what it answers, the cursor and the lists.
    enum Op { Insert, Back, Forward, FastForward, Clear };
    struct Step {
        Op op;
        // Used by Insert; the other operations leave it empty.
        QString argument;
        // Used by Back and Forward; the other rows put 0.
        quint64 steps;
        const char* answer; // nullptr: no item
        quint64 cursor;
        QStringList list;
        std::optional<QStringList> backList;
        std::optional<QStringList> forwardList;
    };
    struct Sequence {
        const char* name;
        QStringList start;
        QList<Step> steps;
    };
    // In the second sequence the cursor starts at 4. Back by 0 answers nothing, back by 2 gives B
    // at cursor 2, forward by 5 is cut to the two items left and gives D, and back by 9 stops at A
    // with cursor 1. A move that cannot go anywhere answers nothing instead of repeating the
    // current item.
    const QList<Sequence> sequences = {
        {"insert after going back drops the forward part",
         {"A", "B", "C"},
         {{Back, {}, 1, "B", 2, {"A", "B", "C"}, QStringList{"A"}, QStringList{"C"}},
          {Insert, "D", 0, nullptr, 3, {"A", "B", "D"}, QStringList{"B", "A"}, std::nullopt}}},
        {"back lists nearest first and moves stop at the ends",
         {"A", "B", "C", "D"},
         {{Back, {}, 0, nullptr, 4, {"A", "B", "C", "D"}, QStringList{"C", "B", "A"}, std::nullopt},
          {Back, {}, 2, "B", 2, {"A", "B", "C", "D"}, QStringList{"A"}, QStringList{"C", "D"}},
          {Forward, {}, 5, "D", 4, {"A", "B", "C", "D"}, QStringList{"C", "B", "A"}, std::nullopt},
          {Forward, {}, 1, nullptr, 4, {"A", "B", "C", "D"}, QStringList{"C", "B", "A"}, std::nullopt},
          {Back, {}, 9, "A", 1, {"A", "B", "C", "D"}, std::nullopt, QStringList{"B", "C", "D"}},
          {Back, {}, 1, nullptr, 1, {"A", "B", "C", "D"}, std::nullopt, QStringList{"B", "C", "D"}},
          {FastForward, {}, 0, nullptr, 4, {"A", "B", "C", "D"}, QStringList{"C", "B", "A"}, std::nullopt}}},
        {"one item cannot go back", {"A"}, {{Back, {}, 1, nullptr, 1, {"A"}, std::nullopt, std::nullopt}}},
        {"an equal item is inserted again",
         {"A"},
         {{Insert, "A", 0, nullptr, 2, {"A", "A"}, QStringList{"A"}, std::nullopt},
          {Clear, {}, 0, nullptr, 0, {}, std::nullopt, std::nullopt}}},
    };
    for (const Sequence& sequence : sequences) {
        // The steps of a sequence share this history, so each row's expectations build on the rows
        // before it and their order matters.
        KVHistory<QString> history = historyOf(sequence.start);
        int index = 0;
        for (const Step& step : sequence.steps) {
            // Stays empty for Insert, FastForward and Clear, which is why their rows hold nullptr
            // as the answer.
            std::optional<QString> answer;
            switch (step.op) {
            case Insert:
                history.insert(step.argument);
                break;
            case Back:
                answer = history.goBackBy(step.steps);
                break;
            case Forward:
                answer = history.goForwardBy(step.steps);
                break;
            case FastForward:
                history.fastForward();
                break;
            case Clear:
                history.clear();
                break;
            }
            // The index goes up here and not inside the messages, because those are built just
            // when a check fails and the count would otherwise stand still.
            const std::string where = std::string(sequence.name) + ", step " + std::to_string(index++);
            EXPECT_EQ(answer,
                      step.answer ? std::optional<QString>(QString::fromLatin1(step.answer)) : std::nullopt)
                << where;
            EXPECT_EQ(history.cursor(), step.cursor) << where;
            EXPECT_EQ(history.list(), step.list) << where;
            EXPECT_EQ(history.backList(), step.backList) << where;
            EXPECT_EQ(history.forwardList(), step.forwardList) << where;
        }
    }
}

TEST(KVHistory, CurrentItemCanBeUpdatedInPlaceAndTheCursorStaysInRange) {
    KVHistory<QString> history = historyOf({"A", "B"});
    *history.current() = QStringLiteral("B2");
    // Writing through the pointer from current() changes the stored item itself; no item is added
    // and the cursor stays.
    EXPECT_EQ(history.list(), (QStringList{"A", "B2"}));
    // Cut to the number of items, 2, as a cursor of 10 would make current() point past the list.
    history.setCursor(10);
    EXPECT_EQ(history.cursor(), 2u);
    // The new list is shorter than the cursor, so the cursor has to drop from 2 to 1 along with
    // it.
    history.setList({QStringLiteral("X")});
    EXPECT_EQ(history.cursor(), 1u);
    EXPECT_EQ(currentOf(history), QStringLiteral("X"));
}
