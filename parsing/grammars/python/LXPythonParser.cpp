// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/grammars/python/LXPythonParser.h"

#include "parsing/grammars/python/LXPythonTokenizerSetUp.h"
#include "parsing/tokenizer/GMTokenizer.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

using LXPythonTables::Group;
using LXPythonTables::groupOf;
namespace Kind = LXPythonTables::Kind;

namespace {

// Prediction sets of the choice rules, made once.
struct Predictions {
    // Filled from the token table by group; the builtin rule also tests this set before it takes a
    // token.
    GMKindSet builtins;
    GMKindSet constants;
    // Tried before `functionNames` for the name of a function, so that these names get their own
    // rule.
    GMKindSet languageFunctions;
    // The 61 kinds that begin a string: a quoted string, the bare triple quotes, the
    // unprefixed triple-quoted and the prefixed strings.
    GMKindSet strings;
    GMKindSet tripleQuotes;
    // A function's name: a plain word, or a word that happens to be a built-in name
    // (`def get(self):`), which still colours as the function's name.
    GMKindSet functionNames;
    // What `literal` and `anyFunctionParam` begin with.
    GMKindSet literals;
    // Has to agree with the alternatives of anyFunctionParam, since functionParameter enters that
    // rule on the strength of this set.
    GMKindSet functionParams;
    // The words of a dotted name: plain words and built-in and special names.
    GMKindSet names;
    // Keywords that only begin statements, and so end a class or function header that was
    // never closed.
    GMKindSet statementOnly;

    // Sorts the token table's kinds into the sets by group, then adds the general kinds, such as
    // words and numbers, which are inserted by hand.
    Predictions() {
        strings.insert(GMTokenKindQuotedString);
        functionNames.insert(GMTokenKindWord);
        names.insert(GMTokenKindWord);
        for (const LXPythonTables::KindEntry& entry : LXPythonTables::kinds) {
            switch (entry.group) {
            case Group::Builtin:
                builtins.insert(entry.kind);
                functionNames.insert(entry.kind);
                names.insert(entry.kind);
                break;
            case Group::Constant:
                constants.insert(entry.kind);
                break;
            case Group::LanguageFunction:
                languageFunctions.insert(entry.kind);
                names.insert(entry.kind);
                break;
            case Group::LanguageVariable:
                names.insert(entry.kind);
                break;
            // A new definition also shows that the header before it was never closed.
            case Group::Definition:
                statementOnly.insert(entry.kind);
                break;
            case Group::TripleQuote:
                tripleQuotes.insert(entry.kind);
                strings.insert(entry.kind);
                break;
            case Group::DocString:
            case Group::PrefixedString:
                strings.insert(entry.kind);
                break;
            default:
                break;
            }
        }
        // These are looked up by their text, as their group also holds words that can stand inside
        // an expression. `if` and `else` are left out because a default may be `a if b else c`,
        // and taking them for a statement would cut the header short.
        for (const char16_t* keyword :
             {u"from", u"import", u"del", u"global", u"nonlocal", u"finally", u"return", u"continue", u"try",
              u"while", u"with", u"elif", u"pass", u"break", u"except", u"raise", u"assert"}) {
            for (const LXPythonTables::KindEntry& entry : LXPythonTables::kinds) {
                if (QStringView(entry.literal) == QStringView(keyword))
                    statementOnly.insert(entry.kind);
            }
        }
        // The order matters from here on: `literals` copies `constants` and `strings`, which the
        // loop above must have filled, and `functionParams` copies the finished `literals`. A kind
        // inserted into one of the sources later would not reach the copies.
        literals.insert(constants);
        literals.insert(GMTokenKindNumber);
        literals.insert(strings);
        literals.insert(Kind::languageVariable);
        functionParams.insert(literals);
        functionParams.insert(builtins);
        functionParams.insert(GMTokenKindSymbol);
        functionParams.insert(GMTokenKindWord);
    }
};

// Built at the first call and shared by every parser after that; a function's static is
// initialised once even when threads race for it.
const Predictions& predictions() {
    static const Predictions p;
    return p;
}

// The alternatives of `element`, in the order it tests them.
enum class ElementAlternative : std::uint8_t {
    // The end of input, or a kind below it, for which `element` raises an error.
    None,
    Keyword,
    Constant,
    LanguageVariable,
    LanguageFunction,
    Builtin,
    Definition,
    Identifier,
    String,
    Number,
    Comment,
    PdbPrompt,
    Braces,
    Separators,
    Operators,
    // What no other alternative claims; its rule then accepts the token just when the text begins
    // with "***".
    PdbError,
};

// The alternative of `element` that each kind selects, indexed by kind plus one. No kind is
// predicted by two alternatives, so one lookup gives what testing them in order would.
const std::array<ElementAlternative, LXPythonTables::lastKind + 2>& elementAlternatives() {
    // Two more places than lastKind: one for kind 0 and one for the end of input, -1, which the
    // shift by one puts at index 0.
    static const auto table = [] {
        std::array<ElementAlternative, LXPythonTables::lastKind + 2> t{};
        for (std::int64_t kind = 0; kind <= LXPythonTables::lastKind; ++kind) {
            // The value that stays for a kind which neither its group nor the inner switch
            // assigns.
            ElementAlternative a = ElementAlternative::PdbError;
            switch (groupOf(kind)) {
            case Group::Keyword:
                a = ElementAlternative::Keyword;
                break;
            case Group::Constant:
                a = ElementAlternative::Constant;
                break;
            case Group::LanguageVariable:
                a = ElementAlternative::LanguageVariable;
                break;
            case Group::LanguageFunction:
                a = ElementAlternative::LanguageFunction;
                break;
            case Group::Builtin:
                a = ElementAlternative::Builtin;
                break;
            case Group::Definition:
                a = ElementAlternative::Definition;
                break;
            case Group::TripleQuote:
            case Group::DocString:
            case Group::PrefixedString:
                a = ElementAlternative::String;
                break;
            case Group::PdbPrompt:
                a = ElementAlternative::PdbPrompt;
                break;
            case Group::Braces:
                a = ElementAlternative::Braces;
                break;
            case Group::Separators:
                a = ElementAlternative::Separators;
                break;
            // Kinds outside the groups are told apart one by one: words, quoted strings, numbers,
            // comments and symbols.
            case Group::None:
                switch (kind) {
                case GMTokenKindWord:
                    a = ElementAlternative::Identifier;
                    break;
                case GMTokenKindQuotedString:
                    a = ElementAlternative::String;
                    break;
                case GMTokenKindNumber:
                    a = ElementAlternative::Number;
                    break;
                case GMTokenKindComment:
                    a = ElementAlternative::Comment;
                    break;
                case GMTokenKindSymbol:
                    a = ElementAlternative::Operators;
                    break;
                default:
                    break;
                }
                break;
            }
            t[std::size_t(kind + 1)] = a;
        }
        t[0] = ElementAlternative::None; // the end of input
        return t;
    }();
    return table;
}

// Keeps the index within the table: kinds from -1 to lastKind map to 0 to lastKind + 1, and what
// lies outside is answered without a lookup.
ElementAlternative elementAlternativeFor(std::int64_t kind) {
    if (kind < -1)
        return ElementAlternative::None;
    if (kind > LXPythonTables::lastKind)
        return ElementAlternative::PdbError;
    return elementAlternatives()[std::size_t(kind + 1)];
}

} // namespace

// Registers the literal of each table entry with its kind, in ascending order of kind whatever
// order the table has. Sorting pointers leaves the constant table untouched.
LXPythonParser::LXPythonParser(GMParserDelegate* delegate) : GMCombinatorParser(delegate) {
    setStartRuleName(QStringLiteral("program"));
    setEnableAutomaticErrorRecovery(true);
    std::vector<const LXPythonTables::KindEntry*> byKind;
    for (const LXPythonTables::KindEntry& entry : LXPythonTables::kinds)
        byKind.push_back(&entry);
    std::sort(byKind.begin(), byKind.end(), [](auto* a, auto* b) { return a->kind < b->kind; });
    for (const LXPythonTables::KindEntry* entry : byKind)
        addTokenKind(QString::fromUtf16(entry->literal), entry->kind);
}

// Over text that is never freed, so that copies, which every rule event makes, share it
// without counting references.
const std::array<QString, LXPythonTables::ruleCount> LXPythonParser::s_ruleNames = [] {
    std::array<QString, LXPythonTables::ruleCount> n;
    for (int i = 0; i < LXPythonTables::ruleCount; ++i) {
        const QString name = QString::fromLatin1(LXPythonTables::rules[i].name);
        // Padded on both sides: Qt's hashing reads whole 16-byte blocks around short texts,
        // which must not reach outside the allocation.
        constexpr std::size_t pad = 8;
        // Room for the name, its closing zero and 8 units, 16 bytes, on either side: "program"
        // takes 7 + 1 + 16 = 24 units and begins at index 8. The empty parentheses zero the block,
        // so reads into the padding find defined values.
        char16_t* block = new char16_t[std::size_t(name.size()) + 1 + 2 * pad]();
        char16_t* text = block + pad;
        std::copy(name.utf16(), name.utf16() + name.size() + 1, text);
        // fromRawData does not copy, so the string points into the block for as long as it or a
        // copy of it lives. The block is therefore never deleted.
        n[std::size_t(i)] = QString::fromRawData(reinterpret_cast<const QChar*>(text), name.size());
    }
    return n;
}();

// Run at the start of each parse. The markers are set on the parser itself, while the tokenizer's
// states can be set up only once there is a tokenizer.
void LXPythonParser::applyTokenizerSetUp() {
    setStatementTerminator(QStringLiteral(":"));
    setSingleLineCommentMarker(QStringLiteral("#"));
    setBlockStartMarker(QStringLiteral(":"));
    setBlockEndMarker(QStringLiteral(""));
    setBraces(QStringLiteral("( ) [ ] { }"));
    if (tokenizer())
        LXPythonTokenizerSetUp::apply(*tokenizer());
}

void LXPythonParser::start() {
    execute([this] { applyTokenizerSetUp(); });
    // Both flags pass a message from one rule to the next. They are cleared here because a parse
    // that broke off between the setting and the reading would otherwise hand its flag to the next
    // text.
    m_softKeywordNext = false;
    m_afterCase = false;
    // The outermost recovery point: after an error that nothing further in has dealt with, just
    // the end of input is matched and `program` is not entered again.
    recoveryPoint(
        GMTokenKindEOF,
        [this] {
            program_();
            matchEOF(true);
        },
        [this] { matchEOF(true); });
}

// Calls the leaf rule the table holds for the next kind, through a pointer to member. False means
// that nothing was consumed, and callers read it in two ways: `keyword` then matches the token
// itself, while the brace, separator and language function rules raise an error.
bool LXPythonParser::enterLeafOfNextKind() {
    const std::int64_t kind = LA(1);
    // Also keeps the subtraction below within the table; the end of input and the general kinds
    // below firstKind stop here.
    if (kind < LXPythonTables::firstKind || kind > LXPythonTables::lastKind)
        return false;
    const RuleEntry entry = leafEntryByKind[kind - LXPythonTables::firstKind];
    if (!entry)
        return false;
    (this->*entry)();
    return true;
}

// The n-th token from the next one on, counted from 1, with whitespace passed over and nothing but
// leading whitespace consumed. With `match x` ahead, n = 2 gives `x`. If the text ends sooner the
// end token is returned, so callers may ask for more tokens than there are.
const GMToken& LXPythonParser::significantAhead(int n) {
    LA(1); // the whitespace before the next token is consumed
    for (std::int64_t i = 1;; ++i) {
        // The lookahead buffer must reach this token before it is indexed. Here `i` counts
        // whitespace tokens too, while `n` does not.
        sync(i);
        const GMToken& token = *lookahead()[std::size_t(p() + i - 1)];
        if (token.isWhitespace())
            continue;
        if (--n == 0 || token.tokenType() == GMTokenTypeEOF)
            return token;
    }
}

// Decides from the source text rather than from tokens, since line ends and blanks may not show up
// as tokens. True at the start of a line, after its indentation, after an interpreter prompt or
// after a semicolon.
bool LXPythonParser::beginsStatement(const GMToken& token) {
    if (!tokenizer())
        return false;
    const QString& text = tokenizer()->string();
    qsizetype i = qsizetype(token.offset());
    // The offset is trusted only if the token's own text stands there; otherwise looking at the
    // characters before it would mean nothing.
    if (i > text.size() || QStringView(text).mid(i, token.stringValue().size()) != token.stringValue())
        return false;
    // Steps back over the indentation, so that the tests below see what stands before it.
    while (i > 0 && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\t' || text.at(i - 1) == u'\f'))
        --i;
    const auto atLineStart = [&text](qsizetype at) {
        return at == 0 || text.at(at - 1) == u'\n' || text.at(at - 1) == u'\r';
    };
    // A statement typed at the interactive interpreter's prompt (">>> ", "... ") in a REPL's
    // transcript begins after the prompt.
    if (i >= 3 && atLineStart(i - 3)) {
        const QStringView mark = QStringView(text).mid(i - 3, 3);
        if (mark == u">>>" || mark == u"...")
            return true;
    }
    // Reading the character before `i` needs i > 0, which holds because atLineStart has already
    // answered true for 0.
    return atLineStart(i) || text.at(i - 1) == u';';
}

// Tells a `match` or `case` header from ordinary use of the word by looking ahead without
// consuming. For `match x:` the colon is token 3 and the next line begins with token 4, so the
// answer is true; `match:` with nothing behind it gets to the next line at n = 3 and has no
// subject. With `bodyMayFollow`, the first colon outside brackets decides at once.
bool LXPythonParser::logicalLineEndsWithColon(bool bodyMayFollow) {
    // As far as a statement header reasonably runs.
    constexpr int longestHeader = 512;
    const GMToken& first = significantAhead(1);
    std::uint64_t line = first.lineNumber();
    std::int64_t lastKind = first.tokenKind();
    bool continued = false; // the line so far ends with a backslash
    int depth = 0;
    for (int n = 2; n <= longestHeader; ++n) {
        const GMToken& token = significantAhead(n);
        const std::int64_t kind = token.tokenKind();
        // The logical line ends at a token on another line, unless a bracket is open or a
        // backslash came last.
        if (kind == GMTokenKindEOF || (depth == 0 && token.lineNumber() != line && !continued))
            return lastKind == Kind::colon && n > 3;
        // Follows the tokens down the lines. In a subject such as `(a,` continued by `b):` on the
        // next line, the colon is then compared with the line of the closing bracket, not with
        // that of `match`.
        line = token.lineNumber();
        if (kind == GMTokenKindComment)
            continue;
        continued = kind == GMTokenKindSymbol && token.stringValue() == QLatin1String("\\");
        // A case clause's body may follow its pattern's colon on the same line; no pattern
        // begins with a dot (`case.x: int = 1` annotates an attribute).
        if (bodyMayFollow && n == 2 && kind == Kind::dot)
            return false;
        // `case x:` has its colon at n = 3; `case: int` has it at n = 2, with no pattern before
        // it, and is an annotation. The colon in `case {"a": 1}:` does not count while the curly
        // bracket is open.
        if (bodyMayFollow && depth == 0 && kind == Kind::colon)
            return n > 2;
        switch (groupOf(kind)) {
        case Group::Braces:
            if (kind == Kind::openParen || kind == Kind::openBracket || kind == Kind::openCurly)
                ++depth;
            else if (--depth < 0)
                return false; // inside brackets: no statement begins there
            break;
        default:
            // An assignment: `match = ...`.
            if (depth == 0 && kind == GMTokenKindSymbol && token.stringValue() == QLatin1String("="))
                return false;
        }
        lastKind = kind;
    }
    // No end within the limit: the word is taken for a plain name.
    return false;
}

// `match` and `case` are names unless their place makes them keywords, and `_` is one just where
// it directly follows `case`. The comparison of the text comes first, so the long lookahead is
// spared for nearly every word.
bool LXPythonParser::nextWordIsSoftKeyword(bool afterCase) {
    const GMToken& token = significantAhead(1);
    const QString& text = token.stringValue();
    if (afterCase)
        return text == QLatin1String("_");
    if (!(text.size() == 5 && text == QLatin1String("match")) &&
        !(text.size() == 4 && text == QLatin1String("case")))
        return false;
    // The length tells the two words apart: 4 is `case`, whose body may follow on the same line.
    return beginsStatement(token) && logicalLineEndsWithColon(text.size() == 4);
}

// True for `type X = int` and `type X[T] = list[T]`, where a name and then "=" or "[" follow on
// the same line. `type(x)` fails at the second token and `type = 3` does too, so both keep the
// built-in name.
bool LXPythonParser::nextBuiltinBeginsTypeStatement() {
    const GMToken& token = significantAhead(1);
    if (token.stringValue().size() != 4 || token.stringValue() != QLatin1String("type") ||
        !beginsStatement(token))
        return false;
    const std::uint64_t line = token.lineNumber();
    const GMToken& name = significantAhead(2);
    if (name.lineNumber() != line || !predictions().names.contains(name.tokenKind()))
        return false;
    const GMToken& after = significantAhead(3);
    return after.lineNumber() == line &&
           (after.tokenKind() == Kind::openBracket ||
            (after.tokenKind() == GMTokenKindSymbol && after.stringValue() == QLatin1String("=")));
}

// --- Top level

void LXPythonParser::program_body() {
    interior(ruleName(Rule::program),
             [this] { oneOrMorePredicted({GMTokenKindAny}, [this] { element_(); }); });
}

void LXPythonParser::element_body() {
    interior(ruleName(Rule::element), [this] {
        // Taken and cleared in one step, so that the mark left by `case` reaches just the element
        // right behind it.
        const bool afterCase = std::exchange(m_afterCase, false);
        switch (elementAlternativeFor(LA(1))) {
        case ElementAlternative::Keyword:
            keyword_();
            break;
        case ElementAlternative::Constant:
            constant_();
            break;
        case ElementAlternative::LanguageVariable:
            languageVariable_();
            break;
        case ElementAlternative::LanguageFunction:
            languageFunction_();
            break;
        case ElementAlternative::Builtin:
            if (nextBuiltinBeginsTypeStatement()) {
                // The next token has the kind of a built-in name, which `keyword` would turn down;
                // the flag makes it accept this one.
                m_softKeywordNext = true;
                keyword_();
            } else {
                builtin_();
            }
            break;
        case ElementAlternative::Definition:
            definition_();
            break;
        case ElementAlternative::Identifier:
            if (nextWordIsSoftKeyword(afterCase)) {
                // Has to be read before keyword_() consumes the word.
                const bool isCase = LS(1) == QLatin1String("case");
                m_softKeywordNext = true;
                keyword_();
                // Set after the keyword has been matched, for the next element: in `case _:` it
                // makes the low line a keyword.
                m_afterCase = isCase;
            } else {
                identifier_();
            }
            break;
        case ElementAlternative::String:
            string_();
            break;
        case ElementAlternative::Number:
            number_();
            break;
        case ElementAlternative::Comment:
            comment_();
            break;
        case ElementAlternative::PdbPrompt:
            pdbPrompt_();
            break;
        case ElementAlternative::Braces:
            braces_();
            break;
        case ElementAlternative::Separators:
            separators_();
            break;
        case ElementAlternative::Operators:
            operators_();
            break;
        case ElementAlternative::PdbError:
            pdbError_();
            break;
        case ElementAlternative::None:
            raiseNoViableAlternative(ruleName(Rule::element));
        }
    });
}

// --- Names, keywords and built-in names

void LXPythonParser::constant_body() {
    interior(ruleName(Rule::constant), [this] {
        if (!predicts(predictions().constants))
            raiseNoViableAlternative(ruleName(Rule::constant));
        // Keeps whatever kind was just found in the set, so one line serves all the constants.
        keep(LA(1));
    });
}

void LXPythonParser::languageFunction_body() {
    interior(ruleName(Rule::languageFunction), [this] {
        // The group is tested first because enterLeafOfNextKind would enter the leaf of any group;
        // a wrong token is thus refused before a rule is begun.
        if (groupOf(LA(1)) != Group::LanguageFunction || !enterLeafOfNextKind())
            raiseNoViableAlternative(ruleName(Rule::languageFunction));
    });
}

void LXPythonParser::keyword_body() {
    // `from`, `import`, `del`, `global` and `nonlocal` have leaf rules of their own; the other
    // keywords are matched here directly.
    interior(ruleName(Rule::keyword), [this] {
        // The caller has already decided by the context, and the token's own kind is that of a
        // word or a built-in name, so the group test below would fail. Clearing the flag here
        // limits it to this one token.
        if (std::exchange(m_softKeywordNext, false)) {
            keep(LA(1)); // a soft keyword, by its place
            return;
        }
        if (groupOf(LA(1)) != Group::Keyword)
            raiseNoViableAlternative(ruleName(Rule::keyword));
        if (!enterLeafOfNextKind())
            keep(LA(1));
    });
}

void LXPythonParser::builtin_body() {
    interior(ruleName(Rule::builtin), [this] {
        if (!predicts(predictions().builtins))
            raiseNoViableAlternative(ruleName(Rule::builtin));
        keep(LA(1));
    });
}

// --- Class and function headers

void LXPythonParser::definition_body() {
    interior(ruleName(Rule::definition), [this] {
        predictChoice(ruleName(Rule::definition), {
                                                      {{Kind::classKeyword}, [this] { classDef_(); }},
                                                      {{Kind::functionKeyword}, [this] { functionDef_(); }},
                                                  });
    });
}

// Reads the header up to its closing parenthesis in two parts, each with its own recovery point:
// the name up to "(", then the base classes up to ")". An error in the name thus does not lose the
// list. The colon and the body are left to `element`.
void LXPythonParser::classDef_body() {
    interior(ruleName(Rule::classDef), [this] {
        classKeyword_();
        // The base-class list is optional: `class A:` ends the header at its name.
        bool hasParameterList = true;
        recoveryPoint(
            Kind::openParen,
            [this, &hasParameterList] {
                className_();
                if (predicts({Kind::openParen}))
                    openParen_();
                else
                    hasParameterList = false;
            },
            [this] { openParen_(); });
        if (!hasParameterList)
            return;
        recoveryPoint(
            Kind::closeParen,
            [this] {
                // `class A():` has an empty list, and classParams needs at least one parameter.
                if (!predicts({Kind::closeParen}))
                    classParams_();
                closeHeader();
            },
            [this] { closeParen_(); });
    });
}

// Ends a header that is being typed and has no ")" yet. With `def f(a` and `return a` on the next
// line, the keyword stays unread and the statement is coloured as usual; anything else that is no
// ")" is an error for the recovery point around it.
void LXPythonParser::closeHeader() {
    if (!predicts({Kind::closeParen}) && predictions().statementOnly.contains(LA(1)))
        return;
    closeParen_();
}

// A comment may stand on its own line between parameters. Reading it here keeps it from hiding the
// name that follows from the tests of the parameter rules.
void LXPythonParser::headerComments() {
    while (predicts({GMTokenKindComment}))
        element_();
}

// Reads the rest of a parameter, such as an annotation or a default, as ordinary elements up to
// the comma or parenthesis that ends it. In `a: Dict[str, int] = {}, b` the comma after `str` is
// at depth 1 and is read as code; the one after `{}` is at depth 0 and stops the loop.
void LXPythonParser::headerCode() {
    int depth = 0;
    for (;;) {
        const std::int64_t kind = LA(1);
        // Tested at any depth, so that an open bracket inside an unfinished header cannot swallow
        // the statements below it.
        if (kind == GMTokenKindEOF || predictions().statementOnly.contains(kind))
            return;
        if (groupOf(kind) == Group::Braces) {
            const bool opens =
                kind == Kind::openParen || kind == Kind::openBracket || kind == Kind::openCurly;
            // Just a closing parenthesis at depth 0 belongs to the header. A stray "]" or "}"
            // there is read as code, and the depth does not drop below 0.
            if (!opens && kind == Kind::closeParen && depth == 0)
                return;
            if (opens)
                ++depth;
            else if (depth > 0)
                --depth;
        } else if (kind == Kind::comma && depth == 0) {
            return;
        }
        element_();
    }
}

// Base classes between commas. The caller has made sure that the list is not empty.
void LXPythonParser::classParams_body() {
    interior(ruleName(Rule::classParams), [this] {
        classParameter();
        while (predicts({Kind::comma})) {
            comma_();
            // Without this test `class A(B,):` would start another parameter at the closing
            // parenthesis.
            if (predicts({Kind::closeParen}))
                break; // a trailing comma
            classParameter();
        }
    });
}

// One entry of the list: comments, then a base class if a name begins it, then whatever is left.
// For `Generic[T]` the name is read as the base class and `[T]` by headerCode; `*bases` goes to
// headerCode as a whole.
void LXPythonParser::classParameter() {
    headerComments();
    // A keyword argument (`metaclass=M`) is no base class: its name is ordinary code.
    const GMToken& after = significantAhead(2);
    const bool keywordArgument =
        after.tokenKind() == GMTokenKindSymbol && after.stringValue() == QLatin1String("=");
    if (!keywordArgument && (predicts({GMTokenKindWord}) || predicts(predictions().builtins)))
        anyClassParam_();
    headerCode();
}

void LXPythonParser::anyClassParam_body() {
    interior(ruleName(Rule::anyClassParam), [this] {
        // A built-in name followed by "." begins a dotted name (`mod.Mixin`).
        const bool dotted = significantAhead(2).tokenKind() == Kind::dot &&
                            predictions().names.contains(significantAhead(3).tokenKind());
        // Of the built-in names, just those that stand alone go to `builtin`; one that begins a
        // dotted name goes on to the next test with the plain words.
        if (predicts(predictions().builtins) && !dotted)
            builtin_();
        else if (predicts({GMTokenKindWord}) || predicts(predictions().builtins))
            inheritedClass_();
        else
            raiseNoViableAlternative(ruleName(Rule::anyClassParam));
    });
}

void LXPythonParser::inheritedClass_body() {
    interior(ruleName(Rule::inheritedClass), [this] {
        keep(LA(1));
        // Looks at the dot and the name behind it before taking either. `a.b.c` is kept whole,
        // while a dot typed last is left to headerCode.
        while (predicts({Kind::dot}) && predictions().names.contains(significantAhead(2).tokenKind())) {
            dot_();
            keep(LA(1));
        }
    });
}

// Built like classDef, but the parentheses are required: a missing "(" is an error that the first
// recovery point handles. A return annotation and the colon come after the header and are read by
// `element`.
void LXPythonParser::functionDef_body() {
    interior(ruleName(Rule::functionDef), [this] {
        functionKeyword_();
        recoveryPoint(
            Kind::openParen,
            [this] {
                functionNameAny_();
                openParen_();
            },
            [this] { openParen_(); });
        recoveryPoint(
            Kind::closeParen,
            [this] {
                // `def f():` has nothing for functionParams, which needs at least one parameter.
                if (!predicts({Kind::closeParen}))
                    functionParams_();
                closeHeader();
            },
            [this] { closeParen_(); });
    });
}

void LXPythonParser::functionNameAny_body() {
    interior(ruleName(Rule::functionNameAny), [this] {
        predictChoice(ruleName(Rule::functionNameAny),
                      {
                          {predictions().languageFunctions, [this] { languageFunction_(); }},
                          {predictions().functionNames, [this] { functionName_(); }},
                      });
    });
}

// Keeps a built-in name by its own kind and otherwise insists on a plain word, so a keyword in the
// name's place is an error.
void LXPythonParser::keepDefinedName() {
    if (predicts(predictions().builtins))
        keep(LA(1));
    else
        keep(GMTokenKindWord);
}

void LXPythonParser::className_body() {
    // A class named like a built-in name (`class SyntaxError:` of a module's own) still
    // colours as the class's name.
    leaf(ruleName(Rule::className), [this] { keepDefinedName(); });
}

void LXPythonParser::functionName_body() {
    leaf(ruleName(Rule::functionName), [this] { keepDefinedName(); });
}

void LXPythonParser::functionParams_body() {
    interior(ruleName(Rule::functionParams), [this] {
        functionParameter();
        while (predicts({Kind::comma})) {
            comma_();
            // Stops at `def f(a, b,):` before another parameter is begun at the closing
            // parenthesis.
            if (predicts({Kind::closeParen}))
                break; // a trailing comma
            functionParameter();
        }
    });
}

// One parameter: comments, the name or literal that the rule knows, then annotation and default
// through headerCode. A beginning the rule does not know, such as a bracket, goes straight to
// headerCode and raises no error here.
void LXPythonParser::functionParameter() {
    headerComments();
    if (predicts(predictions().functionParams))
        anyFunctionParam_();
    headerCode();
}

void LXPythonParser::anyFunctionParam_body() {
    interior(ruleName(Rule::anyFunctionParam), [this] {
        // These seven sets together make up predictions().functionParams. A kind added to one
        // place must be added to the other, or functionParameter would enter a rule with no
        // alternative for it.
        predictChoice(ruleName(Rule::anyFunctionParam),
                      {
                          {predictions().constants, [this] { constant_(); }},
                          {{GMTokenKindNumber}, [this] { number_(); }},
                          {{Kind::languageVariable}, [this] { languageVariable_(); }},
                          {predictions().builtins, [this] { builtin_(); }},
                          {predictions().strings, [this] { string_(); }},
                          {{GMTokenKindSymbol}, [this] { kwarg_(); }},
                          {{GMTokenKindWord}, [this] { functionParamOptDefault_(); }},
                      });
    });
}

void LXPythonParser::kwarg_body() {
    // `*args`, `**kw`, and the bare `*` and `/` that mark where keyword-only and
    // positional-only parameters begin.
    interior(ruleName(Rule::kwarg), [this] {
        operators_();
        // For a bare `*` or `/` the comma or the closing parenthesis comes next and is left to the
        // caller. A built-in name after the stars is no plain word and is read by headerCode.
        if (predicts({GMTokenKindWord}))
            functionParam_();
    });
}

void LXPythonParser::functionParamOptDefault_body() {
    interior(ruleName(Rule::functionParamOptDefault), [this] {
        functionParam_();
        // In `x=10` the symbol leads to the default. In `x: int = 10` a colon comes first, which
        // has a kind of its own, so the rule ends after `x` and headerCode reads the rest.
        optionalPredicted({GMTokenKindSymbol}, [this] { defaultValue_(); });
    });
}

void LXPythonParser::defaultValue_body() {
    // A default that is no literal (`x=CONST`, `x=-1`) is ordinary code after the operator.
    interior(ruleName(Rule::defaultValue), [this] {
        operators_();
        // `literals` is the set that `literal` chooses from, so the rule is not entered without an
        // alternative for the token.
        if (predicts(predictions().literals))
            literal_();
    });
}

void LXPythonParser::literal_body() {
    interior(ruleName(Rule::literal), [this] {
        predictChoice(ruleName(Rule::literal),
                      {
                          {predictions().constants, [this] { constant_(); }},
                          {{GMTokenKindNumber}, [this] { number_(); }},
                          {predictions().strings, [this] { string_(); }},
                          {{Kind::languageVariable}, [this] { languageVariable_(); }},
                      });
    });
}

// --- Punctuation

void LXPythonParser::braces_body() {
    interior(ruleName(Rule::braces), [this] {
        // As in languageFunction, the group is tested before a leaf may be entered.
        if (groupOf(LA(1)) != Group::Braces || !enterLeafOfNextKind())
            raiseNoViableAlternative(ruleName(Rule::braces));
    });
}

void LXPythonParser::separators_body() {
    interior(ruleName(Rule::separators), [this] {
        if (groupOf(LA(1)) != Group::Separators || !enterLeafOfNextKind())
            raiseNoViableAlternative(ruleName(Rule::separators));
    });
}

// --- Debugger output

void LXPythonParser::pdbError_body() {
    leaf(ruleName(Rule::pdbError), [this] {
        // Checked before the token is taken. `element` sends every kind it cannot place here, and
        // without this test any of them would pass as debugger output.
        predicate([this] { return LS(1).startsWith(QLatin1String("***")); });
        matchAny(false);
    });
}

// --- Strings

void LXPythonParser::string_body() {
    // A plain quoted string is matched here; every other string kind by its own leaf rule.
    interior(ruleName(Rule::string), [this] {
        const std::int64_t kind = LA(1);
        // Tested apart from the switch because this kind belongs to no group of the token table.
        if (kind == GMTokenKindQuotedString) {
            keep(GMTokenKindQuotedString);
            return;
        }
        switch (groupOf(kind)) {
        case Group::TripleQuote:
            tripleQuote_();
            return;
        case Group::DocString:
        case Group::PrefixedString:
            // The result is not looked at, so each kind of these two groups needs its entry in the
            // leaf table; without one the rule would end with nothing matched.
            enterLeafOfNextKind();
            return;
        default:
            raiseNoViableAlternative(ruleName(Rule::string));
        }
    });
}

void LXPythonParser::tripleQuote_body() {
    interior(ruleName(Rule::tripleQuote), [this] {
        // Covers the bare triple quotes, single and double, which `string` sends here by their
        // group; a new kind in that group needs an alternative in this list.
        predictChoice(ruleName(Rule::tripleQuote),
                      {
                          {{Kind::tripleSingleQuote}, [this] { tripleSingleQuote_(); }},
                          {{Kind::tripleDoubleQuote}, [this] { tripleDoubleQuote_(); }},
                      });
    });
}
