/*
 * Builds a row of mask positions from a mask string and uses it to fit, strip and check texts.
 * SetMask strips a leading '!' (fill from the end), and ParseMask turns each mask character into
 * an input item, a literal, a case switch or the trailing ";keep;blank" fields. FitText places the
 * text's characters over a copy of the empty display text, one at a time through TryFit.
 * ExtractValue turns a display text back into a value text, and IsComplete checks a display text
 * position by position. Double-byte characters are found with CharLength and cover two positions,
 * only where TakesDoubleByte allows.
 */
#include "ui/editors/StandardMask.h"

#include "platform/core/FormatSettings.h"
#include "ui/core/CoreClasses.h"

namespace {

bool IsAsciiLetter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Bytes of the character at the 0-based offset: 2 for a lead byte with its trail, else 1.
size_t CharLength(const AnsiString& text, size_t at) {
    // Bytes below 0x80 are always single. CharByteLength takes a 1-based index, hence at + 1, and
    // any answer other than 2 counts as one byte.
    if (static_cast<uint8_t>(text[at]) < 0x80) return 1;
    return CharByteLength(text, static_cast<int>(at) + 1) == 2 ? 2 : 1;
}

} // namespace

// The character is judged before case conversion, and ch is converted even when it is rejected.
bool TcxStandardMaskManyItem::Check(char& ch) const {
    const bool result = Accepts(ch);
    ApplyCase(ch);
    return result;
}

// Only ASCII letters change; cxCaseNone leaves ch as it is.
void TcxStandardMaskManyItem::ApplyCase(char& ch) const {
    if (CaseConversion == cxCaseUpper && ch >= 'a' && ch <= 'z')
        ch = static_cast<char>(ch - 'a' + 'A');
    else if (CaseConversion == cxCaseLower && ch >= 'A' && ch <= 'Z')
        ch = static_cast<char>(ch - 'A' + 'a');
}

bool TcxStandardMaskAlphaItem::Accepts(char ch) const {
    return IsAsciiLetter(ch);
}

bool TcxStandardMaskAlphaNumericItem::Accepts(char ch) const {
    return IsAsciiLetter(ch) || IsDigit(ch);
}

bool TcxStandardMaskNumericItem::Accepts(char ch) const {
    return IsDigit(ch);
}

// '#' creates this item always optional, so a blank or space there still completes the text.
bool TcxStandardMaskNumericSymbolItem::Accepts(char ch) const {
    return IsDigit(ch) || ch == '+' || ch == '-';
}

// Restores the defaults so that ';' fields of an earlier mask do not carry over into the next
// SetMask.
void TcxStandardMask::ClearMask() {
    MaskText.clear();
    FillFromEnd = false;
    KeepsLiterals = true;
    BlankChar = '_';
    positions_.clear();
}

void TcxStandardMask::SetMask(const AnsiString& maskText) {
    ClearMask();
    MaskText = maskText;
    AnsiString mask = maskText;
    // For example, "!000" sets FillFromEnd and parses "000", while MaskText keeps the '!'.
    FillFromEnd = !mask.empty() && mask[0] == '!';
    if (FillFromEnd) mask.erase(0, 1);
    ParseMask(mask);
}

void TcxStandardMask::ParseMask(const AnsiString& mask) {
    // The conversion applies to every input item created after a '>' or '<' until the next switch.
    uint8_t caseConversion = cxCaseNone;
    const size_t n = mask.size();
    auto literal = [this](char ch) {
        positions_.push_back(std::make_unique<TcxStandardMaskLiteralItem>(ch));
    };
    // The items are created with new and owned from here on by positions_ through unique_ptr.
    auto input = [&](auto* item) { positions_.emplace_back(item); };
    for (size_t i = 0; i < n; ++i) {
        const char ch = mask[i];
        // A double-byte literal stays whole: its trail byte may look like a mask character.
        if (CharLength(mask, i) == 2) {
            literal(ch);
            literal(mask[++i]);
            continue;
        }
        switch (ch) {
        case '0':
            input(new TcxStandardMaskNumericItem(caseConversion, false));
            break;
        case '9':
            input(new TcxStandardMaskNumericItem(caseConversion, true));
            break;
        case '#':
            input(new TcxStandardMaskNumericSymbolItem(caseConversion));
            break;
        case 'L':
            input(new TcxStandardMaskAlphaItem(caseConversion, false));
            break;
        case 'l':
            input(new TcxStandardMaskAlphaItem(caseConversion, true));
            break;
        case 'A':
            input(new TcxStandardMaskAlphaNumericItem(caseConversion, false));
            break;
        case 'a':
            input(new TcxStandardMaskAlphaNumericItem(caseConversion, true));
            break;
        case 'C':
            input(new TcxStandardMaskASCIIItem(caseConversion, false));
            break;
        case 'c':
            input(new TcxStandardMaskASCIIItem(caseConversion, true));
            break;
        case '>':
            caseConversion = cxCaseUpper;
            break;
        case '<':
            // "<>" resets to no conversion and consumes both characters; a lone '<' switches to
            // lower case.
            if (i + 1 < n && mask[i + 1] == '>') {
                caseConversion = cxCaseNone;
                ++i;
            } else {
                caseConversion = cxCaseLower;
            }
            break;
        case '\\':
            // A trailing backslash adds no position.
            if (i + 1 < n) literal(mask[++i]);
            break;
        case '/':
            // The separator is read once, at parse time, so the mask must be set again to pick up
            // new settings.
            literal(FormatSettings().DateSeparator);
            break;
        case ':':
            literal(FormatSettings().TimeSeparator);
            break;
        case ';': {
            // For "000;1;_", the ';' sits at i=3 with n=7, so rest=3, mask[4]='1' and mask[5]=';':
            // literals are kept, the blank is '_' and parsing stops. Any other ';', as in "0;5",
            // becomes a literal.
            const size_t rest = n - i - 1;
            const bool flag = rest >= 1 && (mask[i + 1] == '0' || mask[i + 1] == '1');
            if (flag && rest == 1) {
                KeepsLiterals = mask[i + 1] == '1';
                return;
            }
            if (flag && rest == 3 && mask[i + 2] == ';') {
                KeepsLiterals = mask[i + 1] == '1';
                BlankChar = mask[i + 3];
                return;
            }
            literal(ch);
            break;
        }
        default:
            literal(ch);
            break;
        }
    }
}

bool TcxStandardMask::IsLiteral(int index) const {
    return dynamic_cast<const TcxStandardMaskLiteralItem*>(GetItem(index)) != nullptr;
}

// Pairs that run past the last position are refused, so callers may index leadAt + 1 afterwards.
bool TcxStandardMask::TakesDoubleByte(int leadAt, char lead, char trail) const {
    if (leadAt < 0 || leadAt + 1 >= GetCount()) return false;
    const auto* first = GetItem(leadAt);
    const auto* second = GetItem(leadAt + 1);
    if (dynamic_cast<const TcxStandardMaskASCIIItem*>(first) &&
        dynamic_cast<const TcxStandardMaskASCIIItem*>(second))
        return true;
    const auto* leadLiteral = dynamic_cast<const TcxStandardMaskLiteralItem*>(first);
    const auto* trailLiteral = dynamic_cast<const TcxStandardMaskLiteralItem*>(second);
    return leadLiteral && trailLiteral && leadLiteral->Character == lead && trailLiteral->Character == trail;
}

// The result has one character per position: the literal itself, or BlankChar for an input.
AnsiString TcxStandardMask::EmptyDisplayText() const {
    AnsiString result;
    result.reserve(positions_.size());
    for (const auto& item : positions_) {
        const auto* literal = dynamic_cast<const TcxStandardMaskLiteralItem*>(item.get());
        result += literal ? literal->Character : BlankChar;
    }
    return result;
}

// For the mask "(0)", the result is "( )" when literals are kept and " " when they are not.
AnsiString TcxStandardMask::EmptyValueText() const {
    AnsiString result;
    for (const auto& item : positions_) {
        const auto* literal = dynamic_cast<const TcxStandardMaskLiteralItem*>(item.get());
        if (!literal)
            result += ' ';
        else if (KeepsLiterals)
            result += literal->Character;
    }
    return result;
}

// Places the character of `length` bytes at text[at] into position j (a double-byte character
// also into the next position of the walk); next is where the walk goes on.
bool TcxStandardMask::TryFit(const AnsiString& text, size_t at, size_t length, int j, int step,
                             bool skipLiterals, bool useConvertedChars, AnsiString& result, int& next) const {
    const char original = text[at];
    if (length == 1) {
        char ch = original;
        if (GetItem(j)->Check(ch)) {
            result[static_cast<size_t>(j)] = useConvertedChars ? ch : original;
            next = j + step;
            return true;
        }
        // A blank or a space on an input position just moves the walk on and leaves the blank
        // already in result. On a literal position the attempt fails, and FitText tries the next
        // position.
        if ((original == BlankChar || original == ' ') && !IsLiteral(j)) {
            next = j + step;
            return true;
        }
        return false;
    }
    // Both bytes in a row on positions that take the whole character, neither converted: its trail
    // byte never counts as a letter or a digit of its own.
    const int other = j + step;
    // When filling from the end, j is the trail position and other is the lead.
    const int leadAt = step > 0 ? j : other;
    // TakesDoubleByte answers false for positions outside the row, so `other` is inside after it.
    if (!TakesDoubleByte(leadAt, text[at], text[at + 1]) || (skipLiterals && IsLiteral(other))) return false;
    result[static_cast<size_t>(leadAt)] = text[at];
    result[static_cast<size_t>(leadAt) + 1] = text[at + 1];
    next = other + step;
    return true;
}

void TcxStandardMask::FitText(AnsiString& text, bool useConvertedChars, bool matchLiterals) const {
    AnsiString result = EmptyDisplayText();
    const int count = GetCount();
    // Literal positions are skipped only when they are neither kept nor to be matched, so text
    // never lands on them.
    const bool skipLiterals = !KeepsLiterals && !matchLiterals;
    // Character boundaries are found from the start whichever way the walk goes.
    std::vector<std::pair<size_t, size_t>> chars;
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharLength(text, i);
        chars.emplace_back(i, length);
        i += length;
    }
    const int step = FillFromEnd ? -1 : 1;
    // m is where the search for the next character starts, and TryFit moves it on. A character
    // that fits nowhere leaves m unchanged, and characters beyond the last position are dropped.
    // For the mask "(000)" and the text "12": '1' fails on the literal '(' and lands at 1, then
    // '2' lands at 2, giving "(12_)". With "!000", '2' lands at 2 and then '1' at 1, giving "_12".
    int m = FillFromEnd ? count - 1 : 0;
    for (size_t k = 0; k < chars.size(); ++k) {
        const auto [at, length] = chars[FillFromEnd ? chars.size() - 1 - k : k];
        for (int j = m; j >= 0 && j < count; j += step) {
            if (skipLiterals && IsLiteral(j)) continue;
            if (TryFit(text, at, length, j, step, skipLiterals, useConvertedChars, result, m)) break;
        }
    }
    text = std::move(result);
}

void TcxStandardMask::ExtractValue(AnsiString& text) const {
    AnsiString value;
    // Characters past the last position are dropped.
    const size_t last = std::min(text.size(), positions_.size());
    for (size_t i = 0; i < last; ++i) {
        const bool literal = IsLiteral(static_cast<int>(i));
        if (literal && !KeepsLiterals) continue;
        // A blank on an input position becomes a space in the value.
        value += !literal && text[i] == BlankChar ? ' ' : text[i];
    }
    text = std::move(value);
}

bool TcxStandardMask::IsComplete(AnsiString& text) const {
    // Only a text of exactly one byte per position can be complete.
    if (text.size() != positions_.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto* item = positions_[i].get();
        if (CharLength(text, i) == 2) {
            // A double-byte character is one character, never case-converted.
            if (!TakesDoubleByte(static_cast<int>(i), text[i], text[i + 1])) return false;
            ++i;
            continue;
        }
        const char original = text[i];
        if (item->Check(text[i])) continue;
        // Literals are not input items, so a mismatch on a literal fails. On an input, a blank or
        // space passes only when the position is optional.
        const auto* input = dynamic_cast<const TcxStandardMaskManyItem*>(item);
        if (!input || !input->IsOptional || (original != BlankChar && original != ' ')) return false;
    }
    return true;
}
