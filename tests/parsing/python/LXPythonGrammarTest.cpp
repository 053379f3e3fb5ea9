// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// The Python grammar's rules as the highlighter sees them: which rule colours each token,
// inside which rules, and how class and function headers recover from what they cannot read.
#include "parsing/grammars/python/LXPythonParser.h"
#include "parsing/grammars/python/LXRuleEventRecorder.h"
#include "parsing/parser/GMAssembly.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Recorder = LXRuleEventRecorder;

// Parses as the editor does: whitespace consumed silently, recovery on.
struct GrammarRun {
    // The recorder is declared before the parser because the parser's initializer takes its
    // address. Members are destroyed in reverse order, so the recorder also outlives the parser
    // that points to it.
    Recorder recorder;
    LXPythonParser parser{&recorder};
    QVariant result;
    platform::Error error;

    // The constructor does the whole run: both switches are set before parsing, and the recorder
    // is finished with the result afterwards, so the accessors below read a completed recording.
    // Passing false for recovery makes a failure end the parse and fill error instead of being
    // skipped over.
    explicit GrammarRun(const QString& text, bool recovery = true) {
        parser.setSilentlyConsumesWhitespace(true);
        parser.setEnableAutomaticErrorRecovery(recovery);
        result = parser.parseStringError(text, &error);
        recorder.finishWithResult(result);
    }

    std::string colours() const { return recorder.colours().toStdString(); }

    // Counts failure events, not failed parses: one text can recover several times and still give
    // a valid result, as "class A(B" does with 2.
    int failures() const {
        return int(
            std::count_if(recorder.events().begin(), recorder.events().end(), [](const Recorder::Event& e) {
                return e.type == Recorder::EventType::DidFailToMatch;
            }));
    }

    // Any event that carries the name is enough, so a rule that began and then failed counts as
    // entered through its opening event.
    bool entered(const char* rule) const {
        return std::any_of(recorder.events().begin(), recorder.events().end(),
                           [rule](const Recorder::Event& e) { return e.ruleName == QLatin1String(rule); });
    }

    // For every coloured token, "outer>...>rule=text", leaving out program and element.
    std::string paths() const {
        // The names of the rules now open, outermost first: a WillMatch event pushes its name and
        // a DidMatch event pops the last one. This works only as long as the two kinds of event
        // are nested properly.
        QStringList open;
        QStringList out;
        for (const Recorder::Event& e : recorder.events()) {
            switch (e.type) {
            case Recorder::EventType::WillMatchLeaf:
            case Recorder::EventType::WillMatchInterior:
                open.append(e.ruleName);
                break;
            case Recorder::EventType::DidMatchLeaf:
            case Recorder::EventType::DidMatchInterior: {
                // The path is built before the pop, so it ends in the rule that has just matched;
                // mid(2) cuts off program and element. With program, element, keyword and import
                // open, the token import gives "keyword>import=import". Tokens are listed when
                // their rule closes, so those of an inner rule come before the outer rule's own,
                // even if they stand later in the text.
                const QString path = open.mid(2).join(u'>');
                for (const GMTokenPtr& token : recorder.tokensOf(e))
                    out.append(path + u'=' + token->stringValue());
                open.removeLast();
                break;
            }
            // Tokens passed over during recovery were matched by no rule, so they are written as
            // skip= without a path.
            case Recorder::EventType::DidFailToMatch:
                for (const GMTokenPtr& token : recorder.tokensOf(e))
                    out.append(QStringLiteral("skip=") + token->stringValue());
                break;
            }
        }
        return out.join(u' ').toStdString();
    }
};

// One text with its expected outcome: colours is the space-separated list of rule=token pairs in
// the form of GrammarRun::colours(), and failures is the number of DidFailToMatch events, 0 where
// the grammar reads the text without recovering.
struct ColourRow {
    const char* text;
    const char* colours;
    int failures;
};

} // namespace

TEST(LXPythonGrammar, DefHeaderGivesExactlyTheThirtyTwoCallbacks) {
    GrammarRun run(QStringLiteral("def f(x):"));
    const QStringList expected = {
        "W-I program",
        "W-I element",
        "W-I definition",
        "W-I functionDef",
        "W-L functionKeyword",
        "D-L functionKeyword",
        "W-I functionNameAny",
        "W-L functionName",
        "D-L functionName",
        "D-I functionNameAny",
        "W-L openParen",
        "D-L openParen",
        "W-I functionParams",
        "W-I anyFunctionParam",
        "W-I functionParamOptDefault",
        "W-L functionParam",
        "D-L functionParam",
        "D-I functionParamOptDefault",
        "D-I anyFunctionParam",
        "D-I functionParams",
        "W-L closeParen",
        "D-L closeParen",
        "D-I functionDef",
        "D-I definition",
        "D-I element",
        "W-I element",
        "W-I separators",
        "W-L colon",
        "D-L colon",
        "D-I separators",
        "D-I element",
        "D-I program",
    };
    QStringList codes;
    for (const Recorder::Event& e : run.recorder.events())
        codes.append(Recorder::eventCode(e));
    // Joining the codes compares number, order and names in one step, so an extra, missing or
    // swapped callback shows up in a single readable difference.
    EXPECT_EQ(codes.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(run.colours(),
              "functionKeyword=def functionName=f openParen=( functionParam=x closeParen=) colon=:");
}

// Each row is parsed from scratch with recovery on, so rows cannot affect one another and a new
// one can go anywhere in the table. The rows check only the rule that holds each token; the rules
// around it are checked by HeadersAndStringsNestTheirRules.
TEST(LXPythonGrammar, EveryTokenIsColouredByTheRuleItsKindSelects) {
    // Only the first "=" of a pair separates rule and token, so "operators==" is the rule
    // operators with the token "=", and "operators=!=" is the token "!=". Tokens skipped by
    // recovery appear as skip=, as in "def if(x):". "class (B): x" has one failure but no skip=,
    // because recovery finds its "(" at once. In "b'x\ny' z" the first string ends with its line,
    // so the second quote opens a new string that runs to the end and holds " z". Whitespace
    // outside strings and comments gives no pair at all.
    const ColourRow rows[] = {
        {"x = 1", "identifier=x operators== number=1", 0},
        {"import os", "import=import identifier=os", 0},
        {"from a import b as c", "from=from identifier=a import=import identifier=b keyword=as identifier=c",
         0},
        {"print len(a.b)",
         "builtin=print builtin=len openParen=( identifier=a dot=. identifier=b closeParen=)", 0},
        {"True or None", "constant=True keyword=or constant=None", 0},
        {"self.x = super().__init__()",
         "languageVariable=self dot=. identifier=x operators== super=super openParen=( closeParen=) dot=. "
         "initFunction=__init__ openParen=( closeParen=)",
         0},
        {"@property\nd = {1: [2]};",
         "at=@ builtin=property identifier=d operators== openCurly={ number=1 colon=: openBracket=[ number=2 "
         "closeBracket=] closeCurly=} semi=;",
         0},
        {"x # c\ny", "identifier=x comment=# c identifier=y", 0},
        {"a ** b // c != d",
         "identifier=a operators=** identifier=b operators=// identifier=c operators=!= identifier=d", 0},
        {"async def f(): await x",
         "keyword=async functionKeyword=def functionName=f openParen=( closeParen=) colon=: keyword=await "
         "identifier=x",
         0},
        // A minus is an operator before the number, never part of it.
        {"x-1 [-1]", "identifier=x operators=- number=1 openBracket=[ operators=- number=1 closeBracket=]",
         0},
        {"x := 1e-6 @ y -> ...",
         "identifier=x operators=:= number=1e-6 at=@ identifier=y operators=-> operators=...", 0},
        // Soft keywords by their place: match and case that begin a statement ending in its
        // colon, and the wildcard of a case; elsewhere they are names.
        {"match p.x:\n    case [a, _]:\n        pass\n    case _ if a:\n        pass",
         "keyword=match identifier=p dot=. identifier=x colon=: keyword=case openBracket=[ identifier=a "
         "comma=, "
         "identifier=_ closeBracket=] colon=: keyword=pass keyword=case keyword=_ keyword=if identifier=a "
         "colon=: "
         "keyword=pass",
         0},
        {"match = re.match(x)\ncase(1)\nmatch(a,\n  b):\nf(match, case)",
         "identifier=match operators== identifier=re dot=. identifier=match openParen=( identifier=x "
         "closeParen=) identifier=case openParen=( number=1 closeParen=) keyword=match openParen=( "
         "identifier=a "
         "comma=, identifier=b closeParen=) colon=: identifier=f openParen=( identifier=match comma=, "
         "identifier=case closeParen=)",
         0},
        // A case clause with its body on its own line: a pattern, then a colon outside brackets.
        {"case 0: return \"zero\"\ncase [x, *rest] if x > 0: pass\ncase {\"k\": v}: f(v)\ncase _: pass",
         "keyword=case number=0 colon=: keyword=return string=\"zero\" keyword=case openBracket=[ "
         "identifier=x comma=, operators=* identifier=rest closeBracket=] keyword=if identifier=x "
         "operators=> number=0 colon=: keyword=pass keyword=case openCurly={ string=\"k\" colon=: "
         "identifier=v closeCurly=} colon=: identifier=f openParen=( identifier=v closeParen=) "
         "keyword=case keyword=_ colon=: keyword=pass",
         0},
        // Annotated names and attributes called case stay names.
        {"case: int = 0\ncase.x: int = 1\ncase = lambda: 0",
         "identifier=case colon=: builtin=int operators== number=0 identifier=case dot=. identifier=x "
         "colon=: builtin=int operators== number=1 identifier=case operators== keyword=lambda colon=: "
         "number=0",
         0},
        // The same at the interactive interpreter's prompts of a REPL transcript.
        {">>> match p:\n...     case _:\n...         pass",
         "operators=>> operators=> keyword=match identifier=p colon=: operators=... keyword=case keyword=_ "
         "colon=: operators=... keyword=pass",
         0},
        {"type Point = tuple\ntype(x)\ntype = 1",
         "keyword=type identifier=Point operators== builtin=tuple builtin=type openParen=( identifier=x "
         "closeParen=) builtin=type operators== number=1",
         0},
        // The debugger's prompt and error lines.
        {"(Pdb) p x", "pdbPrompt=(Pdb) identifier=p identifier=x", 0},
        {"class Debugger(Pdb):",
         "classKeyword=class className=Debugger openParen=( inheritedClass=Pdb closeParen=) colon=:", 0},
        {"*** NameError: name 'x' is not defined\nx",
         "pdbError=*** NameError: name 'x' is not defined identifier=x", 0},
        // Addresses read as words and symbols, and highlighting goes on after them.
        {"see http://x.org now",
         "identifier=see identifier=http colon=: operators=// identifier=x dot=. identifier=org "
         "identifier=now",
         0},
        {"www.python.org x", "identifier=www dot=. identifier=python dot=. identifier=org identifier=x", 0},
        // Class headers.
        {"class A(B, pkg.Mixin, object):",
         "classKeyword=class className=A openParen=( inheritedClass=B comma=, inheritedClass=pkg dot=. "
         "inheritedClass=Mixin comma=, builtin=object closeParen=) colon=:",
         0},
        {"class A():", "classKeyword=class className=A openParen=( closeParen=) colon=:", 0},
        // A class header without a base-class list ends at its name; the code after it is
        // classified as usual.
        {"class A:\n    x = f(1)",
         "classKeyword=class className=A colon=: identifier=x operators== identifier=f openParen=( number=1 "
         "closeParen=)",
         0},
        {"class A", "classKeyword=class className=A", 0},
        {"class (B): x", "classKeyword=class openParen=( inheritedClass=B closeParen=) colon=: identifier=x",
         1},
        {"class A(B", "classKeyword=class className=A openParen=( inheritedClass=B", 2},
        // A built-in word before a dot begins a dotted base name.
        {"class A(mod.B): x",
         "classKeyword=class className=A openParen=( inheritedClass=mod dot=. inheritedClass=B closeParen=) "
         "colon=: "
         "identifier=x",
         0},
        // Keyword arguments and expressions among the bases are ordinary code.
        {"class K(Base, metaclass=Meta, flag=True):",
         "classKeyword=class className=K openParen=( inheritedClass=Base comma=, builtin=metaclass "
         "operators== "
         "identifier=Meta comma=, identifier=flag operators== constant=True closeParen=) colon=:",
         0},
        {"class X(A if c else B, Generic[T],):",
         "classKeyword=class className=X openParen=( inheritedClass=A keyword=if identifier=c keyword=else "
         "identifier=B comma=, inheritedClass=Generic openBracket=[ identifier=T closeBracket=] comma=, "
         "closeParen=) colon=:",
         0},
        // Function headers.
        {"def __init__(self, x=1, *args, **kw):",
         "functionKeyword=def initFunction=__init__ openParen=( languageVariable=self comma=, "
         "functionParam=x "
         "operators== number=1 comma=, operators=* functionParam=args comma=, operators=** functionParam=kw "
         "closeParen=) colon=:",
         0},
        // A function named like a built-in keeps its name's colour.
        {"def len(s):",
         "functionKeyword=def functionName=len openParen=( functionParam=s closeParen=) colon=:", 0},
        {"def get(self): pass",
         "functionKeyword=def functionName=get openParen=( languageVariable=self closeParen=) colon=: "
         "keyword=pass",
         0},
        // A keyword is no function name: recovery resumes at "(".
        {"def if(x):", "functionKeyword=def skip=if openParen=( functionParam=x closeParen=) colon=:", 1},
        // Defaults that are no literal, annotations, bare "*" and "/", and comments in a
        // parameter list are ordinary code with their own colours.
        {"def f(x=y): z",
         "functionKeyword=def functionName=f openParen=( functionParam=x operators== identifier=y "
         "closeParen=) "
         "colon=: identifier=z",
         0},
        {"def f(x: int = 0, *, y=-1, z=g(1, 2), /, **kw) -> None:",
         "functionKeyword=def functionName=f openParen=( functionParam=x colon=: builtin=int operators== "
         "number=0 "
         "comma=, operators=* comma=, functionParam=y operators== operators=- number=1 comma=, "
         "functionParam=z "
         "operators== identifier=g openParen=( number=1 comma=, number=2 closeParen=) comma=, operators=/ "
         "comma=, "
         "operators=** functionParam=kw closeParen=) operators=-> constant=None colon=:",
         0},
        {"def b(file=None,  # c\n      # d\n      q=True,\n):",
         "functionKeyword=def functionName=b openParen=( builtin=file operators== constant=None comma=, "
         "comment=# c comment=# d functionParam=q operators== constant=True comma=, closeParen=) colon=:",
         0},
        // A header never closed ends at a keyword that only begins a statement.
        {"def f(x\nreturn 1",
         "functionKeyword=def functionName=f openParen=( functionParam=x keyword=return number=1", 0},
        // Cut off by the end of the text: the header and then the start recover there.
        {"def f(x, ", "functionKeyword=def functionName=f openParen=( functionParam=x comma=,", 2},
        {"def", "functionKeyword=def", 2},
        // Strings.
        {"\"a\" 'b'", "string=\"a\" string='b'", 0},
        {"r\"a\" u'a' Ur\"\"\"a\"\"\" BR'''a''' BR\"\"\"a\"\"\"",
         "rDoubleStr=r\"a\" uSingleStr=u'a' bigUrDoubleDoubleStr=Ur\"\"\"a\"\"\" "
         "bigBbigRSingleSingleStr=BR'''a''' "
         "bigBbigRDoubleDoubleStr=BR\"\"\"a\"\"\"",
         0},
        {"\"\"\"a\nb\"\"\" '''c'''", "doubleDocStr=\"\"\"a\nb\"\"\" singleDocStr='''c'''", 0},
        {"x = \"\"\"abc", "identifier=x operators== tripleDoubleQuote=\"\"\" identifier=abc", 0},
        {"'''abc", "tripleSingleQuote=''' identifier=abc", 0},
        // A string in one quote that is not closed ends with its line.
        {"r\"abc", "rDoubleStr=r\"abc", 0},
        {"b'x\ny' z", "bSingleStr=b'x identifier=y string=' z", 0},
        {"x = 'abc\ny = 1", "identifier=x operators== string='abc identifier=y operators== number=1", 0},
        // Every prefix of today's language.
        {"f\"a{b}c\" rf'x' fr\"\"\"y\"\"\" Rb'' BR\"\" u''",
         "fDoubleStr=f\"a{b}c\" rfSingleStr=rf'x' frDoubleDoubleStr=fr\"\"\"y\"\"\" bigRbSingleStr=Rb'' "
         "bigBbigRDoubleStr=BR\"\" uSingleStr=u''",
         0},
    };
    for (const ColourRow& row : rows) {
        GrammarRun run(QString::fromUtf8(row.text));
        // The result has to be valid even in rows that expect failures, since recovery carries the
        // parse through to the end of the text.
        EXPECT_TRUE(run.result.isValid()) << row.text;
        EXPECT_EQ(run.colours(), row.colours) << row.text;
        // Checked apart from the colours because a recovery that skips no token leaves no mark in
        // them: "class A(B" lists its four tokens normally and yet fails twice.
        EXPECT_EQ(run.failures(), row.failures) << row.text;
    }
}

TEST(LXPythonGrammar, HeadersAndStringsNestTheirRules) {
    // The headers are given without their final colon, which would belong to a separate element
    // and not to definition. In the pkg.Mixin base, dot comes before pkg because the dot's leaf
    // rule closes first, while inheritedClass hands over pkg and Mixin only when it closes itself.
    // A plain string is held by the rule string directly, whereas prefixed, triple-quoted and
    // unclosed triple quotes each have a rule of their own inside it. The row with None, 2, print
    // and 'a' shows that a parameter may also be a constant, a number, a built-in or a string.
    const std::pair<const char*, const char*> rows[] = {
        {"class A(B, pkg.Mixin, object)",
         "definition>classDef>classKeyword=class definition>classDef>className=A "
         "definition>classDef>openParen=( "
         "definition>classDef>classParams>anyClassParam>inheritedClass=B "
         "definition>classDef>classParams>comma=, "
         "definition>classDef>classParams>anyClassParam>inheritedClass>dot=. "
         "definition>classDef>classParams>anyClassParam>inheritedClass=pkg "
         "definition>classDef>classParams>anyClassParam>inheritedClass=Mixin "
         "definition>classDef>classParams>comma=, "
         "definition>classDef>classParams>anyClassParam>builtin=object "
         "definition>classDef>closeParen=)"},
        {"def __init__(self, x=1, *a)",
         "definition>functionDef>functionKeyword=def "
         "definition>functionDef>functionNameAny>languageFunction>initFunction=__init__ "
         "definition>functionDef>openParen=( "
         "definition>functionDef>functionParams>anyFunctionParam>languageVariable=self "
         "definition>functionDef>functionParams>comma=, "
         "definition>functionDef>functionParams>anyFunctionParam>functionParamOptDefault>functionParam=x "
         "definition>functionDef>functionParams>anyFunctionParam>functionParamOptDefault>defaultValue>"
         "operators== "
         "definition>functionDef>functionParams>anyFunctionParam>functionParamOptDefault>defaultValue>"
         "literal>number=1 "
         "definition>functionDef>functionParams>comma=, "
         "definition>functionDef>functionParams>anyFunctionParam>kwarg>operators=* "
         "definition>functionDef>functionParams>anyFunctionParam>kwarg>functionParam=a "
         "definition>functionDef>closeParen=)"},
        {"def f(x=\"a\")",
         "definition>functionDef>functionKeyword=def definition>functionDef>functionNameAny>functionName=f "
         "definition>functionDef>openParen=( "
         "definition>functionDef>functionParams>anyFunctionParam>functionParamOptDefault>functionParam=x "
         "definition>functionDef>functionParams>anyFunctionParam>functionParamOptDefault>defaultValue>"
         "operators== "
         "definition>functionDef>functionParams>anyFunctionParam>functionParamOptDefault>defaultValue>"
         "literal>"
         "string=\"a\" definition>functionDef>closeParen=)"},
        {"def f(None, 2, print, 'a')",
         "definition>functionDef>functionKeyword=def definition>functionDef>functionNameAny>functionName=f "
         "definition>functionDef>openParen=( "
         "definition>functionDef>functionParams>anyFunctionParam>constant=None "
         "definition>functionDef>functionParams>comma=, "
         "definition>functionDef>functionParams>anyFunctionParam>number=2 "
         "definition>functionDef>functionParams>comma=, "
         "definition>functionDef>functionParams>anyFunctionParam>builtin=print "
         "definition>functionDef>functionParams>comma=, "
         "definition>functionDef>functionParams>anyFunctionParam>string='a' "
         "definition>functionDef>closeParen=)"},
        {"import x", "keyword>import=import identifier=x"},
        {"r'a' '''b''' \"\"\"",
         "string>rSingleStr=r'a' string>singleDocStr='''b''' string>tripleQuote>tripleDoubleQuote=\"\"\""},
        {"\"a\" True", "string=\"a\" constant=True"},
        {"__del__ len", "languageFunction>delFunction=__del__ builtin=len"},
        {"( ; )", "braces>openParen=( separators>semi=; braces>closeParen=)"},
    };
    for (const auto& [text, paths] : rows) {
        GrammarRun run(QString::fromUtf8(text));
        // A path changes when a rule is moved under another one even if its token keeps its
        // colour, so this catches changes in the grammar's structure that the colour rows let
        // through.
        EXPECT_EQ(run.paths(), paths) << text;
    }
}

TEST(LXPythonGrammar, EmptyTextFailsInElementAndRecoversAtTheEnd) {
    // The braces matter: with QString() in their place the line would declare a function named run
    // instead of an object.
    GrammarRun run(QString{});
    EXPECT_TRUE(run.result.isValid());
    // Both rules are opened and neither is closed, as the failure takes the place of their closing
    // events. FAIL stands without a token because the empty text has nothing to skip. The result
    // is valid all the same, since recovery is on.
    EXPECT_EQ(run.recorder.trace().toStdString(), "W-I program\nW-I element\nFAIL\n");
}

TEST(LXPythonGrammar, AClassHeaderWithoutParenthesesEntersNoParameterList) {
    GrammarRun run(QStringLiteral("class A:\n    def f(self): pass\n"));
    EXPECT_EQ(run.failures(), 0);
    // After the class name the parser looks for an opening parenthesis before it enters the list
    // of bases, so a bare colon must lead to no classParams events. That functionDef is entered
    // shows that the method in the body is still read as a definition of its own.
    EXPECT_FALSE(run.entered("classParams"));
    EXPECT_TRUE(run.entered("functionDef"));
    // Empty parentheses are a second way round the list: both parentheses are matched in the
    // header, but classParams is not opened when nothing stands between them.
    GrammarRun empty(QStringLiteral("class A():"));
    EXPECT_FALSE(empty.entered("classParams"));
}

TEST(LXPythonGrammar, WithoutRecoveryAFailureBecomesTheErrorRecord) {
    // The first two rows fail where a rule has to choose among alternatives and none fits, so the
    // message names that rule. The last two fail where one particular token is required: "def f(x"
    // lacks its closing parenthesis and "def f x" its opening one.
    const std::pair<const char*, const char*> rows[] = {
        {"", "No viable alternative found in rule 'element'."},
        {"def if(x):", "No viable alternative found in rule 'functionNameAny'."},
        {"def f(x", "Expected : )\n"},
        {"def f x", "Expected : (\n"},
    };
    for (const auto& [text, message] : rows) {
        GrammarRun run(QString::fromUtf8(text), false);
        // With recovery off the same kinds of input that give a valid result elsewhere in these
        // tests have to give an invalid one, and the reason has to arrive in error.
        EXPECT_FALSE(run.result.isValid()) << text;
        EXPECT_EQ(run.error.domain, QStringLiteral("GramletErrorDomain")) << text;
        // Only a part of the reason is compared, so text around the message may change. The
        // newline that ends two of the messages pins the required token as the last thing on its
        // line.
        EXPECT_TRUE(run.error.failureReason.contains(QString::fromUtf8(message)))
            << text << ": " << run.error.failureReason.toStdString();
    }
}

TEST(LXPythonGrammar, ATokenOfNoClassifiableKindFailsThePredicateAndSkipsToTheEnd) {
    // The tokenizer set-up never makes URL tokens; a token list can still hold one.
    const QList<GMTokenPtr> tokens = {
        GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeWord, QStringLiteral("a"), 0),
        GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeURL, QStringLiteral("http://x"), 0),
        GMToken::tokenWithTokenTypeStringValueDoubleValue(GMTokenTypeWord, QStringLiteral("b"), 0),
    };
    {
        Recorder recorder;
        LXPythonParser parser(&recorder);
        EXPECT_TRUE(parser.parseTokensError(tokens, nullptr).isValid());
        // The word "a" is matched before this ending. The next element then opens pdbError, whose
        // predicate fails on the URL, and recovery passes over the URL and also over "b", although
        // "b" alone would be readable. Only the ending is compared, which leaves the events for
        // "a" free to change.
        EXPECT_TRUE(
            recorder.trace().endsWith(QStringLiteral("W-I element\nW-L pdbError\nFAIL \"http://x\" \"b\"\n")))
            << recorder.trace().toStdString();
    }
    {
        // The second half runs without a recorder and without recovery, so the failure is visible
        // only through the result and the error, whose description is looked up in userInfo.
        LXPythonParser parser;
        parser.setEnableAutomaticErrorRecovery(false);
        platform::Error error;
        EXPECT_FALSE(parser.parseTokensError(tokens, &error).isValid());
        EXPECT_EQ(error.userInfo.value(GMParser::errorDescriptionKey()).toString(),
                  QStringLiteral("Predicate failed"));
    }
}

TEST(LXPythonGrammar, TheKindTablesAnswerEveryLiteral) {
    LXPythonParser parser;
    // Each entry is looked up in both directions, literal to kind and kind to literal. This also
    // keeps the table one to one: if two entries shared a literal or a kind, one of them would get
    // the other's answer and fail.
    for (const LXPythonTables::KindEntry& entry : LXPythonTables::kinds) {
        const QString literal = QString::fromUtf16(entry.literal);
        EXPECT_EQ(parser.tokenKindForString(literal), entry.kind) << literal.toStdString();
        EXPECT_EQ(parser.stringForTokenKind(entry.kind), literal);
    }
    // The names are indexed by kind starting at 0, so the table needs one more place than the
    // highest kind. A kind added above lastKind without raising it would fall outside.
    EXPECT_EQ(parser.tokenKindNameTab().size(), LXPythonTables::lastKind + 1);
    // Word and Any are general kinds of token, not literals of the language, and are checked by
    // number because other code may rely on their places.
    EXPECT_EQ(parser.stringForTokenKind(4), QStringLiteral("Word"));
    EXPECT_EQ(parser.stringForTokenKind(13), QStringLiteral("Any"));
    // The lookup respects case: "True" is coloured as a constant in the rows above, while "true"
    // is not known as a literal and gives 0.
    EXPECT_EQ(parser.tokenKindForString(QStringLiteral("true")), 0);
}

TEST(LXPythonGrammar, EveryRuleRunsAndSendsTheCallbacksOfItsKind) {
    // A text that reaches every rule: every literal in a form that its rule takes.
    QString text;
    // Building most of the text from the table means that a literal added there is tried here
    // without a change to the test, provided its group can stand on a line by itself.
    for (const LXPythonTables::KindEntry& entry : LXPythonTables::kinds) {
        const QString literal = QString::fromUtf16(entry.literal);
        switch (entry.group) {
        case LXPythonTables::Group::DocString:
        case LXPythonTables::Group::PrefixedString: {
            // These literals hold an opening and a closing delimiter with a comma between them,
            // and the comma is replaced by the letter a: an opening r" and a closing " give r"a".
            // The search starts at index 1, so a comma in first place would not be taken for the
            // separator.
            const qsizetype comma = literal.indexOf(u',', 1);
            text += literal.left(comma) + u'a' + literal.mid(comma + 1) + u'\n';
            break;
        }
        case LXPythonTables::Group::Definition:
        // Both groups are left to the fixed text below. A definition keyword needs a header after
        // it, and an open triple quote this early could pair with a later one and turn the lines
        // between them into one string.
        case LXPythonTables::Group::TripleQuote:
            break;
        default:
            // The newline keeps neighbouring literals apart; without it two operators in a row
            // could be read as one longer symbol, and two words as a single name.
            text += literal + u'\n';
        }
    }
    // The fixed part reaches the rules that no single literal does: plain, dotted and built-in
    // bases, a parameter with a default, a starred one, defaults that are a constant and a string,
    // a special method name, a name, a number, a comment, a plain string and the debugger's error
    // line. The two triple quotes come last, where nothing after them can close them.
    text += QStringLiteral("class A(B, pkg.C, object):\n"
                           "def f(self, x=1, *a, y=None, z='s'):\n"
                           "def __init__(): x 1 # c\n + 'q'\n*** e\n'''\n\"\"\"");
    GrammarRun run(text);
    // A failure would skip tokens, and the rules meant to take them would then be reported as
    // missing further down; the trace printed here shows where it happened.
    EXPECT_EQ(run.failures(), 0) << run.recorder.trace().toStdString();

    QSet<QString> seen;
    for (const Recorder::Event& e : run.recorder.events()) {
        // A failure event is not a callback of a rule's kind, so it is left out of the leaf and
        // interior check.
        if (e.type == Recorder::EventType::DidFailToMatch)
            continue;
        const bool leaf =
            e.type == Recorder::EventType::WillMatchLeaf || e.type == Recorder::EventType::DidMatchLeaf;
        // The array's iterators are plain pointers, so the search gives a pointer to the entry, or
        // the end pointer when an event carries a name that the table does not have.
        const auto* rule = std::find_if(
            std::begin(LXPythonTables::rules), std::end(LXPythonTables::rules),
            [&](const LXPythonTables::RuleEntry& r) { return e.ruleName == QLatin1String(r.name); });
        // This has to be an ASSERT, since the next line reads through the pointer and must not do
        // so at the end of the table.
        ASSERT_NE(rule, std::end(LXPythonTables::rules)) << e.ruleName.toStdString();
        // Opening and closing events are both checked, so a rule listed as a leaf may not close as
        // an interior one, nor the other way round.
        EXPECT_EQ(rule->isLeaf, leaf) << e.ruleName.toStdString();
        seen.insert(e.ruleName);
    }
    // Names in seen have all been found in the table, so a lower count means that some rule never
    // ran. The count alone would not say which, so the loop after it names each missing rule.
    EXPECT_EQ(seen.size(), LXPythonTables::ruleCount);
    for (const LXPythonTables::RuleEntry& r : LXPythonTables::rules)
        EXPECT_TRUE(seen.contains(QLatin1String(r.name))) << r.name;
}
