/*
 * Compiles a pattern text read from a stream into an automaton, then steps that automaton one
 * character at a time. Compile loads the stream into text_ and lexes it into lexems_, each with
 * its line and column. TParser then builds a tree of alternatives and blocks by recursive descent.
 * Errors from the load, the lexer, the parser or the transition build are gathered in errors_ and
 * thrown together as one EcxRegExprError. Once the automaton exists and compiled_ is set, Feed,
 * FeedText, StepBack, Restart and the state queries work on it. With updateOn_ set, forced
 * characters are added after steps and removed before stepping back, through the callbacks.
 */
#include "ui/editors/RegExpr.h"

#include <algorithm>

#include "platform/core/FormatSettings.h"
#include "ui/core/CoreClasses.h"
#include "ui/editors/framework/EditorStrings.h"

namespace {

AnsiString Text(const AnsiString& resource) {
    return GetResourceStringText(&resource);
}

// Resolves the resource text and puts one argument into it, for messages that name a symbol.
AnsiString Text(const AnsiString& resource, const AnsiString& argument) {
    return Format(GetResourceStringText(&resource), {argument});
}

// NUL counts as blank, so a stream of zero bytes is reported as an empty source and NULs between
// lexems are skipped.
bool IsBlank(char ch) {
    return ch == 0 || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Returns -1 for anything that is not a hex digit; LexEscape checks for that before it uses the
// value.
int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Used as the argument of "missing" and "illegal symbol" messages when the symbol involved is a
// quote.
const AnsiString QuoteArgument = " ' ";

} // namespace

AnsiString TcxRegExprError::FullMessage() const {
    AnsiString result;
    if (Line > 0) {
        result = Text(scxRegExprLine) + IntToStr(Line);
        if (Char > 0) result += ", " + Text(scxRegExprChar) + IntToStr(Char);
        result += ": ";
    }
    return result + Message;
}

// ---------------------------------------------------------------------------------------------
// Recursive descent over the lexems; collects every error it meets, except that crossing a
// limit ends the parse where it was crossed.
class TcxRegExpr::TParser {
public:
    explicit TParser(TcxRegExpr& owner) : owner_(owner), lexems_(owner.lexems_) {}

    // A TooComplex throw ends the descent, but the partial tree is still returned; the error
    // already recorded makes Compile raise before that tree is used.
    std::unique_ptr<TcxRegExprParserAlts> Parse() {
        auto top = std::make_unique<TcxRegExprParserAlts>();
        try {
            ParseAlts(*top, false);
        } catch (const TooComplex&) {
        }
        return top;
    }

private:
    struct TooComplex {};
    // How one alternative ended: at a '|' (another alternative follows), at the ')' closing its
    // group, or at the end of the lexems.
    enum class AltEnd { Bar, Close, End };

    // Null past the last lexem; every loop below stops on it.
    const TcxLexem* Peek() const {
        return pos_ < static_cast<size_t>(lexems_.Count()) ? &lexems_[pos_] : nullptr;
    }
    // Accepts null, so callers can test Peek() directly.
    static bool IsOp(const TcxLexem* lexem, char op) {
        return lexem && lexem->Code == cxLexemOperator && lexem->Value[0] == op;
    }
    void Error(const TcxLexem& at, const AnsiString& message) {
        owner_.errors_.Add(at.Line, at.Char, message);
    }
    // Counts states about to be made; past the limit the parse ends here.
    void Count(size_t states, const TcxLexem& at) {
        // Written as a subtraction so the sum cannot overflow; states_ grows only after the check
        // passes, so it never exceeds the limit. With a limit of 100, states_ 98 and 3 new states:
        // 3 > 2, so the parse stops.
        if (states > cxRegExprMaxStates - states_) {
            Error(at, Text(scxRegExprTooComplex));
            throw TooComplex{};
        }
        states_ += states;
    }

    void ParseAlts(TcxRegExprParserAlts& alts, bool inGroup) {
        // Alternatives are parsed while each one ends at a bar; Close or End ends the list.
        while (ParseAlt(alts, inGroup) == AltEnd::Bar) {
        }
    }

    AltEnd ParseAlt(TcxRegExprParserAlts& alts, bool inGroup) {
        const TcxLexem* first = Peek();
        // Reached when the text ends right after '|' or '('; the error has no position because
        // there is no lexem to point at.
        if (!first) {
            owner_.errors_.Add(0, 0, Text(scxRegExprCantCreateEmptyAlt));
            return AltEnd::End;
        }
        // A leading '|' is consumed and reported, and no item is added for it; parsing goes on so
        // that later errors are still collected.
        if (IsOp(first, '|')) {
            Error(*first, Text(scxRegExprCantCreateEmptyAlt));
            ++pos_;
            return AltEnd::Bar;
        }
        // "()" or "(a|)" reaches here: the ')' is consumed and Close ends the enclosing group.
        if (inGroup && IsOp(first, ')')) {
            Error(*first, Text(scxRegExprCantCreateEmptyBlock));
            ++pos_;
            return AltEnd::Close;
        }
        TcxRegExprParserAlt alt;
        AltEnd end = AltEnd::End;
        // Each lexem is consumed before dispatch, so the helpers below find pos_ already past it.
        while (const TcxLexem* lexem = Peek()) {
            ++pos_;
            if (lexem->Code == cxLexemOperator) {
                const char op = lexem->Value[0];
                // At top level a ')' falls through to the switch and is reported as an illegal
                // symbol.
                if (op == ')' && inGroup) {
                    end = AltEnd::Close;
                    break;
                }
                if (op == '|') {
                    end = AltEnd::Bar;
                    break;
                }
                // Operators not listed here are dropped without an error.
                switch (op) {
                case '(':
                    ParseGroup(*lexem, alt);
                    break;
                case '*':
                case '+':
                case '?':
                    ApplyQuantifier(alt, *lexem);
                    break;
                case '{':
                    ParseCounted(alt, *lexem);
                    break;
                case '[':
                    ParseSet(alt, *lexem);
                    break;
                case ')':
                case '-':
                case ']':
                case '}':
                    Error(*lexem, Text(scxRegExprIllegalSymbol, lexem->Value));
                    break;
                default:
                    break;
                }
            } else if (lexem->Code == cxLexemInteger) {
                Error(*lexem, Text(scxRegExprIllegalIntegerValue));
            } else if (lexem->Code == cxLexemReference) {
                ParseReference(*lexem, alt);
            } else {
                // Every remaining lexem (literal, class, separator) becomes one simple item that
                // costs one state.
                AddSimple(alt, MakeItem(*lexem), *lexem);
            }
        }
        alts.Items.push_back(std::move(alt));
        return end;
    }

    // The Not variants build the same item with inverse set; every literal, and any other code,
    // becomes a symbol of its first character.
    static std::unique_ptr<TcxRegExprItem> MakeItem(const TcxLexem& lexem) {
        switch (lexem.Code) {
        case cxLexemAll:
            return std::make_unique<TcxRegExprAll>();
        case cxLexemIdLetter:
            return std::make_unique<TcxRegExprIdLetter>(false);
        case cxLexemNotIdLetter:
            return std::make_unique<TcxRegExprIdLetter>(true);
        case cxLexemDigit:
            return std::make_unique<TcxRegExprDigit>(false);
        case cxLexemNotDigit:
            return std::make_unique<TcxRegExprDigit>(true);
        case cxLexemSpace:
            return std::make_unique<TcxRegExprSpace>(false);
        case cxLexemNotSpace:
            return std::make_unique<TcxRegExprSpace>(true);
        case cxLexemDateSeparator:
            return std::make_unique<TcxRegExprDateSeparator>();
        case cxLexemTimeSeparator:
            return std::make_unique<TcxRegExprTimeSeparator>();
        default:
            return std::make_unique<TcxRegExprSymbol>(lexem.Value[0]);
        }
    }

    void AddSimple(TcxRegExprParserAlt& alt, std::unique_ptr<TcxRegExprItem> item, const TcxLexem& at) {
        Count(1, at);
        alt.push_back(std::make_unique<TcxRegExprParserSimpleItem>(std::move(item)));
    }

    // depth_ counts the groups that are open; reaching cxRegExprMaxNesting ends the parse, as
    // crossing the state limit does.
    void ParseGroup(const TcxLexem& open, TcxRegExprParserAlt& alt) {
        if (depth_ == cxRegExprMaxNesting) {
            Error(open, Text(scxRegExprTooComplex));
            throw TooComplex{};
        }
        Count(2, open);
        auto block = std::make_unique<TcxRegExprParserBlockItem>();
        // The block is registered before its content is parsed, so blocks_ is ordered by opening
        // parenthesis and \1 names the first '(' in the text.
        owner_.blocks_.push_back(block.get());
        ++depth_;
        ParseAlts(block->Alts(), true);
        --depth_;
        // Done only after the content is known, so the block knows whether it can match empty.
        block->UpdateContentEmpty();
        alt.push_back(std::move(block));
    }

    void ApplyQuantifier(TcxRegExprParserAlt& alt, const TcxLexem& lexem) {
        const char op = lexem.Value[0];
        // A quantifier at the start of the pattern, or right after '|' or '(', has nothing to
        // apply to.
        if (alt.empty()) {
            Error(lexem, Text(scxRegExprIllegalQuantifier, lexem.Value));
            return;
        }
        // '*' or '+' on an item that can match empty, such as "(a?)*", would loop; only '?' is
        // accepted there.
        if (op != '?' && alt.back()->MatchesEmpty()) {
            Error(lexem, Text(op == '*' ? scxRegExprCantUseStarQuantifier : scxRegExprCantUsePlusQuantifier));
            return;
        }
        std::unique_ptr<TcxRegExprQuantifier> quantifier;
        if (op == '*')
            quantifier = std::make_unique<TcxRegExprStarQuantifier>();
        else if (op == '+')
            quantifier = std::make_unique<TcxRegExprPlusQuantifier>();
        else
            quantifier = std::make_unique<TcxRegExprQuestionQuantifier>();
        // Unless the last item's quantifier is plain, the item is moved into a new one-alternative
        // block costing two states, and the new quantifier goes on that block.
        if (!alt.back()->HasPlainQuantifier()) {
            // "a+?" is "(a+)?".
            Count(2, lexem);
            auto block = std::make_unique<TcxRegExprParserBlockItem>();
            // The slot the item leaves in alt is overwritten by the block just below.
            block->Alts().Items.emplace_back().push_back(std::move(alt.back()));
            block->UpdateContentEmpty();
            alt.back() = std::move(block);
        }
        alt.back()->ReplaceQuantifier(std::move(quantifier));
    }

    // Bounds above the limit (or past int32) are refused rather than built.
    bool ReadBound(const TcxLexem& lexem, int& value) {
        // Lexer integers hold digits only. The check runs after each digit, so the value cannot
        // run past int range before it is refused. With a limit of 1000, "12345" is refused at
        // 1234. The caller then skips the braces without adding a second error.
        value = 0;
        for (char digit : lexem.Value) {
            value = value * 10 + (digit - '0');
            if (value > cxRegExprMaxRepeatCount) {
                Error(lexem, Text(scxRegExprIllegalIntegerValue));
                return false;
            }
        }
        return true;
    }

    // Consumes up to and including the next '}', or to the end, so the rest of a malformed
    // quantifier raises no further errors.
    void SkipBraces() {
        while (const TcxLexem* lexem = Peek()) {
            ++pos_;
            if (IsOp(lexem, '}')) return;
        }
    }

    // Accepts {n}, {n,} and {n,m} with n ≤ m. Any other shape is reported at the offending lexem
    // (at the brace when none is left) and its braces are skipped; "{3,2}" fails at the 2.
    void ParseCounted(TcxRegExprParserAlt& alt, const TcxLexem& brace) {
        auto fail = [&](const TcxLexem* at) {
            Error(at ? *at : brace, Text(scxRegExprIncorrectParameterQuantifier));
            SkipBraces();
        };
        // Nothing to repeat: the error is reported and the braces are skipped as a whole.
        if (alt.empty()) return fail(&brace);
        int n = 0, m = 0;
        bool orMore = false;
        const TcxLexem* lexem = Peek();
        if (!lexem || lexem->Code != cxLexemInteger) return fail(lexem);
        ++pos_;
        if (!ReadBound(*lexem, n)) return SkipBraces();
        m = n;
        lexem = Peek();
        if (IsOp(lexem, ',')) {
            ++pos_;
            lexem = Peek();
            if (IsOp(lexem, '}')) {
                orMore = true;
            } else {
                if (!lexem || lexem->Code != cxLexemInteger) return fail(lexem);
                ++pos_;
                if (!ReadBound(*lexem, m)) return SkipBraces();
                if (m < n) return fail(lexem);
                lexem = Peek();
            }
        }
        if (!IsOp(lexem, '}')) return fail(lexem);
        ++pos_;
        // Starring an item that can match empty would loop, as "*" would.
        if (alt.back()->Skippable() || (orMore && alt.back()->MatchesEmpty())) {
            Error(brace, Text(scxRegExprCantUseParameterQuantifier));
            return;
        }
        // {n,} is passed on with m = -1.
        Repeat(alt, n, orMore ? -1 : m, brace);
    }

    // Replaces the last item by a group of n copies, then a starred copy (m < 0) or a chain of
    // m - n optional copies, each needing the one before.
    void Repeat(TcxRegExprParserAlt& alt, int n, int m, const TcxLexem& at) {
        // The original is taken out of the alternative; every copy is made from it.
        std::unique_ptr<TcxRegExprParserItem> item = std::move(alt.back());
        alt.pop_back();
        // Worked for "a{2,4}" with a one-state item: copies 4, chainGroups 1, so Count(4 + 2 + 2 =
        // 8), giving "a a (a a?)?" inside the group. "{n}" gives n copies and no chain; "{n,}"
        // gives n + 1 copies, the last one starred.
        const size_t copies = static_cast<size_t>(m < 0 ? n + 1 : m);
        const size_t chainGroups = m > n ? static_cast<size_t>(m - n - 1) : 0;
        const size_t size = item->StateCount();
        Count(size * copies + 2 + 2 * chainGroups, at);
        auto group = std::make_unique<TcxRegExprParserBlockItem>();
        TcxRegExprParserAlt& inner = group->Alts().Items.emplace_back();
        for (int k = 0; k < n; ++k)
            inner.push_back(item->MakeCopy());
        if (m < 0) {
            inner.push_back(item->MakeCopy());
            inner.back()->ReplaceQuantifier(std::make_unique<TcxRegExprStarQuantifier>());
        } else if (m > n) {
            std::unique_ptr<TcxRegExprParserItem> chain = item->MakeCopy();
            chain->ReplaceQuantifier(std::make_unique<TcxRegExprQuestionQuantifier>());
            // The chain grows from the innermost optional copy outwards: each pass wraps one more
            // copy plus the chain so far in an optional block, so a later copy can match only
            // after the earlier one has.
            for (int k = m - 1; k > n; --k) {
                auto link = std::make_unique<TcxRegExprParserBlockItem>();
                TcxRegExprParserAlt& linkAlt = link->Alts().Items.emplace_back();
                linkAlt.push_back(item->MakeCopy());
                linkAlt.push_back(std::move(chain));
                link->UpdateContentEmpty();
                link->ReplaceQuantifier(std::make_unique<TcxRegExprQuestionQuantifier>());
                chain = std::move(link);
            }
            inner.push_back(std::move(chain));
        }
        group->UpdateContentEmpty();
        // With no required copy the whole group may be missed, so what precedes it can be final.
        if (n == 0) group->ReplaceQuantifier(std::make_unique<TcxRegExprQuestionQuantifier>());
        alt.push_back(std::move(group));
        // Back-references may still name groups inside the original.
        replaced_.push_back(std::move(item));
    }

    // The lexer makes references only from \1 to \9. They count only the groups opened so far, so
    // a reference to a group that opens later in the text is too big.
    void ParseReference(const TcxLexem& lexem, TcxRegExprParserAlt& alt) {
        const size_t number = static_cast<size_t>(lexem.Value[0] - '0');
        if (number > owner_.blocks_.size()) {
            Error(lexem, Text(scxRegExprTooBigReferenceNumber));
            return;
        }
        const TcxRegExprParserBlockItem* block = owner_.blocks_[number - 1];
        Count(block->StateCount(), lexem);
        // Inserts a copy of the group's pattern, charged at the group's full state count.
        alt.push_back(block->MakeCopy());
    }

    // A '^' right after '[' makes the set inverse. "[]" and "[^]" are reported and the ']' is
    // consumed, so no item is added.
    void ParseSet(TcxRegExprParserAlt& alt, const TcxLexem& bracket) {
        auto set = std::make_unique<TcxRegExprUserEnumeration>(false);
        if (IsOp(Peek(), '^')) {
            set->Inverse = true;
            ++pos_;
        }
        if (const TcxLexem* close = Peek(); IsOp(close, ']')) {
            Error(*close, Text(scxRegExprCantCreateEmptyEnum));
            ++pos_;
            return;
        }
        while (const TcxLexem* lexem = Peek()) {
            ++pos_;
            if (IsOp(lexem, ']')) break;
            if (IsOp(lexem, '-')) {
                Error(*lexem, Text(scxRegExprIllegalSymbol, "-"));
                continue;
            }
            // A range needs a '-' operator and then one more lexem. Otherwise this lexem is added
            // on its own, and the '-' is reported on the next pass. "[a-z]" takes a, '-' and z in
            // one pass.
            const bool range = IsOp(Peek(), '-') && pos_ + 1 < static_cast<size_t>(lexems_.Count());
            const TcxLexem* finish = range ? &lexems_[pos_ + 1] : nullptr;
            if (finish && !IsOp(finish, ']')) {
                pos_ += 2;
                // Compared as unsigned bytes, so characters above 0x7F sort after ASCII; "[a-a]"
                // and "[z-a]" are both refused.
                const auto start = static_cast<uint8_t>(lexem->Value[0]),
                           end = static_cast<uint8_t>(finish->Value[0]);
                if (start < end)
                    set->Add(std::make_unique<TcxRegExprSubrange>(start, end));
                else
                    Error(*lexem, Text(scxRegExprSubrangeOrder));
                continue;
            }
            set->Add(MakeItem(*lexem));
        }
        // The whole set costs one state, charged at its '['.
        AddSimple(alt, std::move(set), bracket);
    }

    TcxRegExpr& owner_;
    const TcxLexems& lexems_;
    // Index of the next lexem to read.
    size_t pos_ = 0;
    // Running total checked against cxRegExprMaxStates.
    size_t states_ = 0;
    int depth_ = 0;
    // Originals replaced by Repeat, kept until the parse ends.
    std::vector<std::unique_ptr<TcxRegExprParserItem>> replaced_;
};

// ---------------------------------------------------------------------------------------------
TcxRegExpr::TcxRegExpr() : source_(std::make_unique<TMemoryStream>()) {}

TcxRegExpr::~TcxRegExpr() = default;

// Resets everything one compile built. line_ restarts at 1 and char_ at 0, so the first character
// read is at column 1. CaseInsensitive and updateOn_ are kept.
void TcxRegExpr::Clear() {
    source_->Clear();
    errors_.Clear();
    lexems_.Clear();
    blocks_.clear();
    automat_.reset();
    text_.clear();
    readPos_ = 0;
    line_ = 1;
    char_ = 0;
    compiled_ = false;
}

void TcxRegExpr::RaiseErrors() {
    throw EcxRegExprError(errors_);
}

// Each compile after the first begins with Clear, so an earlier automaton is gone even when this
// compile fails.
void TcxRegExpr::Compile(TStream* stream) {
    if (!firstCompile_) Clear();
    firstCompile_ = false;
    try {
        // A null stream takes the same path as a failing load: the source is emptied and a single
        // "not assigned" error is raised.
        if (!stream) throw EStreamError("no stream");
        source_->LoadFromStream(stream);
    } catch (const Exception&) {
        source_->Clear();
        errors_.Add(0, 0, Text(scxRegExprNotAssignedSourceStream));
        RaiseErrors();
    }
    text_.assign(static_cast<const char*>(source_->Memory()), static_cast<size_t>(source_->Size()));
    // all_of is true for an empty range, so an empty stream is also reported as an empty source.
    if (std::all_of(text_.begin(), text_.end(), IsBlank)) {
        errors_.Add(0, 0, Text(scxRegExprEmptySourceStream));
        RaiseErrors();
    }
    Lex();
    // Lexing errors end the compile here; the parser only ever sees lexems from a text that lexed
    // without errors.
    if (errors_.Count() > 0) RaiseErrors();

    std::unique_ptr<TcxRegExprParserAlts> top = TParser(*this).Parse();
    blocks_.clear(); // they named groups of the parse only
    if (errors_.Count() > 0) RaiseErrors();
    auto start = std::make_unique<TcxRegExprSimpleState>(nullptr);
    // False when the transitions would pass cxRegExprMaxLinks; the parsed tree is then dropped.
    if (!TcxRegExprAutomat::BuildTransitions(*top, *start, cxRegExprMaxLinks)) {
        errors_.Add(0, 0, Text(scxRegExprTooComplex));
        RaiseErrors();
    }
    automat_ = std::make_unique<TcxRegExprAutomat>(std::move(top), std::move(start));
    compiled_ = true;
    // With update on, forced characters from the start state are offered at once.
    if (updateOn_) automat_->AutoComplete(OnForcedCharAdded);
}

// --- lexer -------------------------------------------------------------------------------------
bool TcxRegExpr::ReadChar(char& ch) {
    if (readPos_ >= text_.size()) return false;
    ch = text_[readPos_++];
    if (ch == '\r') ++line_;
    if (ch == '\n')
        char_ = 0;
    else
        ++char_;
    return true;
}

bool TcxRegExpr::PeekChar(char& ch) const {
    if (readPos_ >= text_.size()) return false;
    ch = text_[readPos_];
    return true;
}

void TcxRegExpr::SkipBlanks() {
    char ch;
    while (PeekChar(ch) && IsBlank(ch))
        ReadChar(ch);
}

void TcxRegExpr::AddLexem(int line, int ch, int code, const AnsiString& value) {
    lexems_.Add({line, ch, code, value});
}

// pastEnd points one column after the last character read, for errors found at the end of the
// text.
void TcxRegExpr::AddErrorHere(const AnsiString& message, bool pastEnd) {
    errors_.Add(line_, pastEnd ? char_ + 1 : char_, message);
}

// Positions are taken after the read, so each lexem points at its own first character. open is
// only a net count of parentheses outside brackets, braces and quotes; for ")(" the lexer reports
// nothing and the parser reports the stray ')'.
void TcxRegExpr::Lex() {
    int open = 0;
    char ch;
    while (ReadChar(ch)) {
        const int line = line_, col = char_;
        switch (ch) {
        case '\'':
            LexQuoted();
            break;
        case '(':
            ++open;
            AddLexem(line, col, cxLexemOperator, "(");
            break;
        case ')':
            --open;
            AddLexem(line, col, cxLexemOperator, ")");
            break;
        case '*':
        case '+':
        case '?':
        case '|':
            AddLexem(line, col, cxLexemOperator, AnsiString(1, ch));
            break;
        case '.':
            AddLexem(line, col, cxLexemAll, ".");
            break;
        case '/':
            AddLexem(line, col, cxLexemDateSeparator, "/");
            break;
        case ':':
            AddLexem(line, col, cxLexemTimeSeparator, ":");
            break;
        case '[':
            AddLexem(line, col, cxLexemOperator, "[");
            LexBrackets();
            break;
        case '{':
            AddLexem(line, col, cxLexemOperator, "{");
            LexBraces();
            break;
        case '\\':
            LexEscape(line, col);
            break;
        default:
            // Blanks between lexems are dropped; a space can be matched only inside quotes, with
            // \x20, or by \s.
            if (!IsBlank(ch)) AddLexem(line, col, cxLexemLiteral, AnsiString(1, ch));
            break;
        }
    }
    // Unbalanced parentheses carry no position.
    if (open > 0) errors_.Add(0, 0, Text(scxRegExprMissing, ")"));
    if (open < 0) errors_.Add(0, 0, Text(scxRegExprUnnecessary, ")"));
}

// Everything up to the closing quote becomes literals, blanks included; a doubled quote gives one
// quote literal, so 'it''s' gives i, t, a quote and s. A missing closing quote is reported past
// the end.
void TcxRegExpr::LexQuoted() {
    char ch;
    while (true) {
        if (!ReadChar(ch)) {
            AddErrorHere(Text(scxRegExprMissing, QuoteArgument), true);
            return;
        }
        const int line = line_, col = char_;
        if (ch == '\'') {
            char next;
            if (!PeekChar(next) || next != '\'') return;
            ReadChar(next);
        }
        AddLexem(line, col, cxLexemLiteral, AnsiString(1, ch));
    }
}

// line and col point at the backslash. \0 is not a reference; it falls to the default case and
// becomes a literal '0'.
void TcxRegExpr::LexEscape(int line, int col) {
    char ch;
    if (!ReadChar(ch)) {
        errors_.Add(line, col, Text(scxRegExprIllegalSymbol, "\\"));
        return;
    }
    auto literal = [&](char value) { AddLexem(line, col, cxLexemLiteral, AnsiString(1, value)); };
    // A blank after a backslash is refused rather than turned into a literal.
    if (ch >= '1' && ch <= '9') return AddLexem(line, col, cxLexemReference, AnsiString(1, ch));
    if (IsBlank(ch)) return AddErrorHere(Text(scxRegExprIncorrectSpace));
    switch (ch) {
    case 'd':
        return AddLexem(line, col, cxLexemDigit, "d");
    case 'D':
        return AddLexem(line, col, cxLexemNotDigit, "D");
    case 'w':
        return AddLexem(line, col, cxLexemIdLetter, "w");
    case 'W':
        return AddLexem(line, col, cxLexemNotIdLetter, "W");
    case 's':
        return AddLexem(line, col, cxLexemSpace, "s");
    case 'S':
        return AddLexem(line, col, cxLexemNotSpace, "S");
    case 'a':
        return literal('\a');
    case 'e':
        return literal('\x1b');
    case 'f':
        return literal('\f');
    case 'n':
        return literal('\n');
    case 'r':
        return literal('\r');
    case 't':
        return literal('\t');
    case 'p':
        // The decimal separator in force when the pattern is lexed.
        return literal(FormatSettings().DecimalSeparator);
    // Takes exactly two hex digits: \x41 gives 4 * 16 + 1 = 65. A bad digit is consumed and named
    // in the error.
    case 'x': {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            char digit;
            if (!ReadChar(digit)) return AddErrorHere(Text(scxRegExprHexNumberExpected0), true);
            if (HexValue(digit) < 0)
                return AddErrorHere(Text(scxRegExprHexNumberExpected, AnsiString(1, digit)));
            value = value * 16 + HexValue(digit);
        }
        return literal(static_cast<char>(value));
    }
    default:
        return literal(ch);
    }
}

// Blanks are skipped here too. Any non-blank character, a quote included, ends the first position
// that '^' and '-' test.
void TcxRegExpr::LexBrackets() {
    bool first = true;
    char ch;
    while (true) {
        if (!ReadChar(ch)) return AddErrorHere(Text(scxRegExprMissing, "]"), true);
        if (IsBlank(ch)) continue;
        const int line = line_, col = char_;
        const bool atFirst = first;
        first = false;
        switch (ch) {
        case '\'':
            LexQuoted();
            break;
        case '/':
            AddLexem(line, col, cxLexemDateSeparator, "/");
            break;
        case ':':
            AddLexem(line, col, cxLexemTimeSeparator, ":");
            break;
        case '\\':
            LexEscape(line, col);
            break;
        case ']':
            return AddLexem(line, col, cxLexemOperator, "]");
        case '^':
            // Only a first '^' is the inverse operator; a later one is a literal.
            AddLexem(line, col, atFirst ? cxLexemOperator : cxLexemLiteral, "^");
            break;
        case '-': {
            if (atFirst) {
                AddLexem(line, col, cxLexemLiteral, "-");
                break;
            }
            // Blanks are skipped first, so in "[a- ]" the '-' still sees ']' next and becomes a
            // literal.
            SkipBlanks();
            char next;
            if (!PeekChar(next)) {
                AddLexem(line, col, cxLexemOperator, "-");
                return AddErrorHere(Text(scxRegExprMissing, "]"), true);
            }
            AddLexem(line, col, next == ']' ? cxLexemLiteral : cxLexemOperator, "-");
            break;
        }
        default:
            AddLexem(line, col, cxLexemLiteral, AnsiString(1, ch));
            break;
        }
    }
}

// A run of digits becomes one integer lexem; any other symbol is reported and lexing goes on up to
// the '}'.
void TcxRegExpr::LexBraces() {
    char ch;
    while (true) {
        if (!ReadChar(ch)) return AddErrorHere(Text(scxRegExprMissing, "}"), true);
        if (IsBlank(ch)) continue;
        const int line = line_, col = char_;
        if (IsDigit(ch)) {
            AnsiString digits(1, ch);
            char next;
            while (PeekChar(next) && IsDigit(next)) {
                ReadChar(next);
                digits += next;
            }
            AddLexem(line, col, cxLexemInteger, digits);
        } else if (ch == ',') {
            AddLexem(line, col, cxLexemOperator, ",");
        } else if (ch == '}') {
            return AddLexem(line, col, cxLexemOperator, "}");
        } else {
            AddErrorHere(Text(scxRegExprIllegalSymbol, ch == '\'' ? QuoteArgument : AnsiString(1, ch)));
        }
    }
}

// --- stepping ----------------------------------------------------------------------------------
void TcxRegExpr::CheckCompiled() const {
    // All stepping methods check this first and throw an edit error when there is no compiled
    // automaton.
    if (!compiled_) throw EcxEditError(Text(scxRegExprNotCompiled));
}

// Forced characters are added only after an accepted step that did not reach a final state.
bool TcxRegExpr::Feed(char& ch) {
    CheckCompiled();
    if (!automat_->Feed(ch, CaseInsensitive)) return false;
    if (updateOn_ && !automat_->AtFinal()) automat_->AutoComplete(OnForcedCharAdded);
    return true;
}

// Feeds a byte at a time, but treats a lead byte above 0x7F whose CharByteLength at 1-based
// position i + 1 is 2 as a two-byte unit. Rejected characters are skipped and the rest is still
// fed, so the result holds only the accepted ones. No forced characters are added here.
AnsiString TcxRegExpr::FeedText(const AnsiString& text) {
    CheckCompiled();
    AnsiString accepted;
    accepted.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = static_cast<uint8_t>(text[i]) < 0x80                 ? 1
                              : CharByteLength(text, static_cast<int>(i) + 1) == 2 ? 2
                                                                                   : 1;
        char lead = text[i];
        if (automat_->Feed(lead, CaseInsensitive)) {
            char trail = length == 2 ? text[i + 1] : 0;
            // Local copies are fed, and the bytes appended come from the text itself.
            if (length == 1 || automat_->Feed(trail, CaseInsensitive))
                accepted.append(text, i, length);
            else
                automat_->StepBack(); // half a character is no character
        }
        i += length;
    }
    return accepted;
}

// Forced characters are removed before the single step back.
bool TcxRegExpr::StepBack() {
    CheckCompiled();
    if (updateOn_) automat_->RemoveForced(OnForcedCharRemoved);
    return automat_->StepBack();
}

void TcxRegExpr::Restart() {
    CheckCompiled();
    automat_->Restart();
}

bool TcxRegExpr::AtStart() const {
    CheckCompiled();
    return automat_->AtStart();
}

bool TcxRegExpr::AtFinal() const {
    CheckCompiled();
    return automat_->AtFinal();
}

// Turning update on after a compile adds forced characters at once; turning it off removes none.
void TcxRegExpr::SetUpdateOn(bool value) {
    updateOn_ = value;
    if (value && compiled_) automat_->AutoComplete(OnForcedCharAdded);
}

// Unlike the stepping methods, this needs no compile: with no automaton it returns empty text, and
// LargestSet returns 0.
AnsiString TcxRegExpr::ToText() const {
    return automat_ ? automat_->ToText() : AnsiString();
}

size_t TcxRegExpr::LargestSet() const {
    return automat_ ? automat_->LargestSet() : 0;
}
