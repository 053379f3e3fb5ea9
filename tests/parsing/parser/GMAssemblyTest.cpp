// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "tests/parsing/tokenizer/TokenizerTestSupport.h"

#include "parsing/parser/GMAST.h"
#include "parsing/parser/GMAssembly.h"

#include <gtest/gtest.h>

namespace {

// Checks the stack of objects on which a parse builds its result, then the tree nodes made from
// tokens. Tokens are built by hand with word(), so no tokenizer or parser takes part. An assembly
// is filled through push, pushToken or consume and read back as short texts, which lets tokens and
// plain values be compared alike. The steps inside a test depend on each other: later expectations
// rest on what the earlier lines left on the stack.
GMTokenPtr word(const char* text) {
    return GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeWord, QString::fromUtf8(text), 0);
}

// Turns each object into its description, so a mixed stack can be compared with plain strings: a
// token "a" gives "a", a QVariant(1) gives "1".
QStringList texts(const QVariantList& objects) {
    QStringList out;
    for (const QVariant& o : objects)
        out << GMAssembly::descriptionOfObject(o);
    return out;
}

TEST(GMAssembly, stackBasics) {
    GMAssembly a;
    // Popping an empty stack is allowed and answers an invalid variant.
    EXPECT_FALSE(a.pop().isValid());
    EXPECT_TRUE(a.isStackEmpty());
    a.push(QVariant());
    EXPECT_TRUE(a.isStackEmpty()) << "pushing none changes nothing";

    a.consume(GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeWhitespace, " ", 0));
    EXPECT_TRUE(a.isStackEmpty());
    EXPECT_EQ(a.objectsConsumed(), 0u) << "whitespace is dropped unless preserved";
    // The switch acts on later tokens only. The space dropped before it is not counted afterwards,
    // so the count below is 1 and not 2.
    a.setPreservesWhitespaceTokens(true);
    a.consume(GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeWhitespace, " ", 0));
    EXPECT_EQ(a.objectsConsumed(), 1u);

    GMAssembly b;
    b.consume(word("a"));
    b.pushToken(word("b"));
    EXPECT_EQ(b.description(), "[a, b]");
    EXPECT_EQ(GMAssembly::tokenFromObject(b.pop())->stringValue(), "b");
}

TEST(GMAssembly, objectsAboveAFence) {
    GMAssembly a;
    for (const char* t : {"x", "{", "a", "b"})
        a.pushToken(word(t));
    // The objects come back in pop order, topmost first, hence b before a. The fence passed here
    // is a new token, so it is found by equality and not by identity.
    EXPECT_EQ(texts(a.objectsAbove(QVariant::fromValue(word("{")))), (QStringList{"b", "a"}));
    EXPECT_EQ(texts(a.stack()), (QStringList{"x", "{"})) << "the fence, an equal token, stays on top";

    // A fence that is not on the stack stops nothing: everything is taken and the stack ends
    // empty.
    EXPECT_EQ(texts(a.objectsAbove(QVariant::fromValue(word("?")))), (QStringList{"{", "x"}));
    EXPECT_TRUE(a.isStackEmpty());

    a.push(QVariant(1));
    a.push(QVariant(2));
    // An invalid variant as the fence matches neither number, so both are taken.
    EXPECT_EQ(a.objectsAbove(QVariant()).size(), 2);
    EXPECT_TRUE(a.isStackEmpty());
}

// Consumed tokens wait above the stack as plain handles; every way of reading or writing the
// stack must see them in their place, and delegates that take them directly must find them.
TEST(GMAssembly, consumedTokensKeepTheirPlaceOnTheStack) {
    GMAssembly a;
    a.consume(word("a"));
    a.consume(word("b"));
    EXPECT_FALSE(a.isStackEmpty());
    EXPECT_TRUE(a.onlyConsumedOnStack());
    ASSERT_EQ(a.consumedOnTop().size(), 2u);
    EXPECT_EQ(a.consumedOnTop().back()->stringValue(), "b");

    // The number now lies above a and b, and c is consumed after it. The two sorts of entry must
    // interleave in the order of the calls.
    a.push(QVariant(1));
    a.consume(word("c"));
    EXPECT_FALSE(a.onlyConsumedOnStack());
    EXPECT_EQ(a.description(), "[a, b, 1, c]");
    EXPECT_EQ(texts(a.stack()), QStringList({"a", "b", "1", "c"}));

    a.consume(word("d"));
    EXPECT_EQ(GMAssembly::descriptionOfObject(a.pop()), "d");
    a.discardTop(); // c
    EXPECT_EQ(a.pop().toInt(), 1);
    a.consume(word("e"));
    // At this point a and b are left, since d, c, 1 and e have each been taken off the top.
    a.discardTop(); // e
    EXPECT_EQ(texts(a.objectsAbove(QVariant::fromValue(word("a")))), QStringList({"b"}));
    EXPECT_EQ(texts(a.stack()), QStringList({"a"}));

    a.consume(word("f"));
    a.setStack({QVariant(2)});
    EXPECT_EQ(texts(a.stack()), QStringList({"2"})) << "a new stack replaces the consumed tokens too";
    // The first call removes the 2; the second finds an empty stack and must do nothing.
    a.discardTop();
    a.discardTop();
    EXPECT_TRUE(a.isStackEmpty());
    // Counts a to f. The pushed 1 and the 2 given to setStack are not consumed objects, and taking
    // objects off does not lower the count.
    EXPECT_EQ(a.objectsConsumed(), 6u);
}

TEST(GMAssembly, gatheredTokens) {
    GMAssembly a;
    EXPECT_EQ(a.consumedObjectsJoinedByString(","), "");
    a.setGathersConsumedTokens(true);
    for (const char* t : {"a", "b", "c"})
        a.consume(word(t));
    a.consume(GMToken::EOFToken());
    // The end index is excluded: 0 to 3 covers a, b and c, while the end token at index 3 stays
    // out.
    EXPECT_EQ(a.objectsFromToSeparatedBy(0, 3, "/"), "a/b/c");
    EXPECT_EQ(a.lastConsumedObjectsJoinedByString(2, " "), QString::fromUtf8("c \u00ABEOF\u00BB"));
    // After the bracketed stack come the gathered tokens, each followed by a slash; the end token
    // is left out of that part.
    EXPECT_EQ(a.description(), QString::fromUtf8("[a, b, c, \u00ABEOF\u00BB]a/b/c/"));
}

TEST(GMAST, treeDescriptionAndEquality) {
    auto a = GMAST::ASTWithToken(word("a"));
    a->addChild(GMAST::ASTWithToken(word("b")));
    a->addChild(GMAST::ASTWithToken(word("c")));
    EXPECT_EQ(a->treeDescription(), "(a b c)");

    auto nested = GMAST::ASTWithToken(word("a"));
    auto b = GMAST::ASTWithToken(word("b"));
    b->addChild(GMAST::ASTWithToken(word("c")));
    nested->addChild(b);
    EXPECT_EQ(nested->description(), "(a (b c))");

    // A node without a token is nil and prints only its children, without the parentheses that a
    // node with a token puts around them.
    GMAST root;
    root.addChild(GMAST::ASTWithToken(word("b")));
    root.addChild(GMAST::ASTWithToken(word("c")));
    EXPECT_EQ(root.treeDescription(), "b c");
    EXPECT_TRUE(root.isNil());

    EXPECT_TRUE(*a == *a->copy());
    // Both trees hold a, b and c; only the nesting differs, so equality has to compare the shape
    // too.
    EXPECT_FALSE(*a == *nested);
    EXPECT_EQ(a->type(), platform::NotFound);
}

} // namespace
