#include "ui/editors/MaskEditModes.h"

#include <algorithm>
#include <utility>

#include "ui/core/CoreClasses.h"
#include "ui/editors/framework/EditorStrings.h"

namespace {

bool IsLeadByte(char ch) {
    return static_cast<uint8_t>(ch) >= 0x80 && IsDBCSLeadByte(static_cast<BYTE>(ch));
}

// Bytes of the character at the position: 2 for a double-byte one, 1 otherwise and past the end.
int CharBytesAt(const AnsiString& text, int position) {
    if (position < 0 || position >= static_cast<int>(text.size())) return 1;
    return NextCharEnd(text, position) - position;
}

} // namespace

AnsiString RegExprErrorsText(const TcxRegExprErrors& errors) {
    AnsiString text = GetResourceStringText(&scxMaskEditRegExprError);
    for (int i = 0; i < errors.Count(); ++i)
        text += "\r\n" + errors.Item(i).FullMessage();
    return text;
}

bool TcxMaskEditCustomMode::IsBlankMask(const AnsiString& mask) {
    return mask.find_first_not_of(std::string_view("\0\t\n\f\r ", 6)) == AnsiString::npos;
}

bool TcxMaskEditCustomMode::HoldLeadByte(char ch, char& lead) {
    lead = std::exchange(pendingLead_, 0);
    if (lead || !IsLeadByte(ch)) return false;
    pendingLead_ = ch;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Standard mode: the display text has one character per mask position; the caret is a
// one-character block over the position to be overwritten.
void TcxMaskEditStandardMode::ApplyMask(const AnsiString& mask) {
    EditMask = mask;
    if (IsBlankMask(mask)) Mask.ClearMask();
    else Mask.SetMask(mask);
    NeedsEmptyValue = !Edit().HandleAllocated();
}

void TcxMaskEditStandardMode::ApplyPendingEmptyValue() {
    if (std::exchange(NeedsEmptyValue, false)) Edit().AssignEditValue(Mask.EmptyValueText());
}

AnsiString TcxMaskEditStandardMode::FitToMask(const AnsiString& text, bool matchLiterals) {
    AnsiString result = text;
    Mask.FitText(result, true, matchLiterals);
    return result;
}

AnsiString TcxMaskEditStandardMode::DisplayToValue(const AnsiString& text, bool matchLiterals) {
    if (Mask.GetCount() == 0) return text;
    AnsiString result = text;
    Mask.FitText(result, Properties.CharCase == ecNormal, matchLiterals);
    Mask.ExtractValue(result);
    return result;
}

bool TcxMaskEditStandardMode::IsTextValid(const AnsiString& text) {
    AnsiString checked = text;
    if (Mask.IsComplete(checked)) return true;
    return Properties.IgnoreMaskBlank && text == FitToMask(AnsiString(), true);
}

// The block covers the whole character under the caret, both bytes of a double-byte one; a caret
// left inside a character (by a click or a program) goes to its start.
void TcxMaskEditStandardMode::RefreshSelection() {
    if (!Edit().HandleAllocated() || IsBlankMask(EditMask) || Edit().SelLength() != 0) return;
    const AnsiString text = Edit().DisplayText();
    const int start = Edit().SelStart();
    const int boundary = CharBoundaryAtOrBefore(text, start);
    if (boundary != start) Edit().SetSelStartGuarded(boundary);
    Edit().SetSelLengthGuarded(CharLengthAt(boundary));
}

bool TcxMaskEditStandardMode::IsCaretAtStart() {
    int firstInput = 0;
    while (firstInput < Mask.GetCount() && Mask.IsLiteral(firstInput))
        ++firstInput;
    return Edit().SelStart() <= firstInput && (IsBlock() || Edit().CaretPos() == Edit().SelStart());
}

int TcxMaskEditStandardMode::CharLengthAt(int position) const {
    return CharBytesAt(Edit().DisplayText(), position);
}

bool TcxMaskEditStandardMode::IsBlock() const {
    return Edit().SelLength() <= CharLengthAt(Edit().SelStart());
}

bool TcxMaskEditStandardMode::IsCaretAtEnd() {
    return Edit().SelStart() == TextLength();
}

char TcxMaskEditStandardMode::BlankAt(int position) const {
    if (position < Mask.GetCount() && Mask.IsLiteral(position))
        return static_cast<const TcxStandardMaskLiteralItem*>(Mask.GetItem(position))->Character;
    return Mask.BlankChar;
}

// The display text is whole text of the code page at every write: a character of the old text
// that the new bytes cover only in part gives up its other positions, which show their blank.
void TcxMaskEditStandardMode::Overwrite(AnsiString& display, int at, std::string_view bytes) const {
    const int end = at + static_cast<int>(bytes.size());
    const int first = CharBoundaryAtOrBefore(display, at);
    const int last = CharBoundaryAtOrAfter(display, end);
    display.replace(static_cast<size_t>(at), bytes.size(), bytes);
    for (int i = first; i < at; ++i)
        display[static_cast<size_t>(i)] = BlankAt(i);
    for (int i = end; i < last; ++i)
        display[static_cast<size_t>(i)] = BlankAt(i);
}

// A character (one or two bytes) fits the input positions from `at` on and the editor allows each
// byte where it goes. A one-byte character needs an input position that takes it, and goes in as
// that position converts it. A double-byte one is neither a letter nor a digit: it needs two input
// positions that take any character, and goes in as it is.
bool TcxMaskEditStandardMode::Accepts(std::string& typed, int at) {
    if (at < 0 || at >= Mask.GetCount() || Mask.IsLiteral(at)) return false;
    if (typed.size() == 2) {
        if (!Mask.TakesDoubleByte(at, typed[0], typed[1])) return false;
        char lead = typed[0], trail = typed[1];
        return Edit().AcceptsMaskChar(lead, at + 1) && Edit().AcceptsMaskChar(trail, at + 2);
    }
    char checked = typed[0];
    if (!Mask.GetItem(at)->Check(checked) || !Edit().AcceptsMaskChar(checked, at + 1)) return false;
    typed[0] = checked;
    return true;
}

// Every input position of the characters in [from, to) shows the blank; literals stay.
void TcxMaskEditStandardMode::BlankRange(AnsiString& display, int from, int to) const {
    const int size = static_cast<int>(display.size());
    from = CharBoundaryAtOrBefore(display, std::clamp(from, 0, size));
    to = CharBoundaryAtOrAfter(display, std::clamp(to, from, size));
    for (int i = from; i < to; ++i)
        if (i < Mask.GetCount() && !Mask.IsLiteral(i)) display[static_cast<size_t>(i)] = Mask.BlankChar;
}

bool TcxMaskEditStandardMode::HandleChar(char& ch) {
    char lead;
    if (HoldLeadByte(ch, lead)) return false;
    std::string typed = lead ? std::string{lead, ch} : std::string(1, ch);
    if (TypeCharacter(typed) && !lead) ch = typed[0]; // as its position converted it
    return false;
}

// A typed character (one or two bytes) goes in at the first input position from the caret on:
// in place of the character under the block, or of the selection, blanked first. The new display
// text is made whole and written once, so the edit box never holds half a character.
bool TcxMaskEditStandardMode::TypeCharacter(std::string& typed) {
    const AnsiString text = Edit().DisplayText();
    const int size = static_cast<int>(text.size()), count = Mask.GetCount();
    const int selStart = Edit().SelStart();
    if (text.empty() || selStart >= size || selStart >= count) return false;
    int at = CharBoundaryAtOrBefore(text, selStart);
    AnsiString display = text;
    bool blanked = false;
    if (Mask.IsLiteral(at)) {
        // The character goes to the next input position, past the selection's blanks.
        if (!IsBlock()) {
            BlankRange(display, at, selStart + Edit().SelLength());
            blanked = true;
        }
        while (at < size && at < count && Mask.IsLiteral(at))
            at = NextCharEnd(display, at);
    }
    auto showBlanked = [&] {
        if (!blanked || display == text) return;
        Edit().WriteDisplayValue(display);
        Edit().SetSelStart(std::min(at, static_cast<int>(display.size())));
    };
    // Accepts also refuses positions past the mask.
    if (at + static_cast<int>(typed.size()) > size || !Accepts(typed, at)) {
        showBlanked();
        return false;
    }
    if (typed[0] == 0) {
        showBlanked();
        Edit().BeepIfAllowed();
        return false;
    }
    if (!blanked && !IsBlock()) BlankRange(display, at, selStart + Edit().SelLength());
    Overwrite(display, at, typed);
    Edit().WriteDisplayValue(display);
    Edit().SetSelStartGuarded(at);
    Edit().SetShiftHeld(false);
    HandleRight(); // past the character and the literals after it
    return true;
}

bool TcxMaskEditStandardMode::HandleDelete() {
    const int start = Edit().SelStart(), length = Edit().SelLength();
    if (length <= 0) return false;
    const AnsiString text = Edit().DisplayText();
    AnsiString display = text;
    BlankRange(display, start, start + length);
    const int caret = CharBoundaryAtOrBefore(display, std::min(start, static_cast<int>(display.size())));
    if (display != text) Edit().WriteDisplayValue(display);
    // The block shows again over the first character deleted.
    Edit().SetSelStart(caret);
    return false;
}

bool TcxMaskEditStandardMode::HandleBackspace() {
    if (IsBlock()) HandleLeft();
    HandleDelete();
    return false;
}

bool TcxMaskEditStandardMode::HandleHome() {
    if (Edit().ShiftHeld()) return true;
    Edit().SetSelStart(0);
    if (Mask.GetCount() > 0 && Mask.IsLiteral(0)) HandleRight();
    return false;
}

bool TcxMaskEditStandardMode::HandleEnd() {
    if (Edit().ShiftHeld()) return true;
    Edit().SetSelStart(TextLength());
    return false;
}

bool TcxMaskEditStandardMode::HandleLeft() {
    const int start = Edit().SelStart(), length = Edit().SelLength();
    if (Edit().ShiftHeld()) {
        if (length == 0 || !IsBlock()) return true;
        Edit().SetSelStartGuarded(start + length);
        Edit().SetSelLengthGuarded(0);
        Edit().SendKeyDown(VK_LEFT);
        Edit().SendKeyDown(VK_LEFT);
        return true;
    }
    const int count = Mask.GetCount();
    if (!IsBlock()) {
        const int limit = std::min(start + length + 1, count);
        int k = 0;
        while (start + k < limit && Mask.IsLiteral(start + k))
            ++k;
        if (start + k == limit) k = start + length >= TextLength() ? length : 0;
        Edit().SetSelStart(start + k);
        return false;
    }
    int before = start - 1;
    while (before >= 0 && before < count && Mask.IsLiteral(before))
        --before;
    if (before >= 0) Edit().SetSelStart(CharBoundaryAtOrBefore(Edit().DisplayText(), before));
    return false;
}

bool TcxMaskEditStandardMode::HandleRight() {
    const int start = Edit().SelStart(), length = Edit().SelLength();
    if (Edit().ShiftHeld()) {
        if (length > 0 && IsBlock() && Edit().CaretPos() == start) Edit().SetSelLengthGuarded(0);
        return true;
    }
    const int count = Mask.GetCount(), textLength = TextLength();
    if (IsBlock()) {
        // Past the character under the block, then past the literals after it.
        const int next = start + CharLengthAt(start);
        int literals = 0;
        while (next + literals < count && Mask.IsLiteral(next + literals))
            ++literals;
        if (next + literals <= textLength) Edit().SetSelStart(next + literals);
        return false;
    }
    const int end = start + length;
    if (end >= textLength) {
        Edit().SetSelStart(end);
        return false;
    }
    int last = end;
    while (last > start && Mask.IsLiteral(last - 1))
        --last;
    Edit().SetSelStart(std::max(last - 1, start));
    return false;
}

// The paste overwrites as many characters as it brings, and brings no more than the positions
// left after the caret. The selection it replaces ends on a character boundary, so that the text
// it gives back is as long as what it replaces.
AnsiString TcxMaskEditStandardMode::PreparePaste(const AnsiString& clipboard) {
    const AnsiString display = Edit().DisplayText();
    const int size = static_cast<int>(display.size());
    savedSelStart_ = CharBoundaryAtOrBefore(display, std::clamp(Edit().SelStart(), 0, size));
    const size_t left = static_cast<size_t>(size - savedSelStart_);
    AnsiString pasted;
    for (size_t i = 0; i < clipboard.size();) {
        const size_t length = IsLeadByte(clipboard[i]) && i + 1 < clipboard.size() ? 2 : 1;
        if (pasted.size() + length > left) break;
        pasted.append(clipboard, i, length);
        i += length;
    }
    pastedBytes_ = static_cast<int>(pasted.size());
    const int to = CharBoundaryAtOrAfter(display, savedSelStart_ + pastedBytes_);
    PastedLength = to - savedSelStart_;
    Edit().SetSelStartGuarded(savedSelStart_);
    Edit().SetSelLengthGuarded(PastedLength);
    return FitPasted(display, to, pasted);
}

// The pasted characters go in as typed ones would, inside the positions [SavedSelStart, to): a
// literal position takes its own character or is passed, a character its position refuses is
// dropped (a double-byte one needs two input positions in a row), and the positions left keep
// what they showed. Nothing after the paste moves. Answers the text of those positions.
AnsiString TcxMaskEditStandardMode::FitPasted(AnsiString display, int to, const AnsiString& pasted) {
    const int from = savedSelStart_;
    const int limit = std::min(to, Mask.GetCount());
    int next = from;
    for (size_t i = 0; i < pasted.size() && next < limit;) {
        const size_t length = IsLeadByte(pasted[i]) && i + 1 < pasted.size() ? 2 : 1;
        std::string typed = pasted.substr(i, length);
        i += length;
        int at = next;
        while (at < limit && Mask.IsLiteral(at)) {
            char ch = typed[0];
            if (length == 1 && CharBytesAt(display, at) == 1 && Mask.GetItem(at)->Check(ch)) break;
            at = NextCharEnd(display, at);
        }
        if (at >= limit) break;
        next = at;
        if (Mask.IsLiteral(at)) {
            ++next; // taken as itself
            continue;
        }
        if (at + static_cast<int>(length) > limit || !Accepts(typed, at) || typed[0] == 0) continue;
        Overwrite(display, at, typed);
        next = at + static_cast<int>(length);
    }
    return display.substr(static_cast<size_t>(from), static_cast<size_t>(std::max(to - from, 0)));
}

void TcxMaskEditStandardMode::FinishPaste() {
    const AnsiString display = Edit().DisplayText();
    int position = std::max(std::min(savedSelStart_ + pastedBytes_, static_cast<int>(display.size()) - 1), 0);
    position = CharBoundaryAtOrBefore(display, position);
    PastedLength = 0;
    Edit().SetSelStart(position);
    if (position < Mask.GetCount() && Mask.IsLiteral(position)) {
        Edit().SetShiftHeld(false);
        HandleRight();
    }
}

// ---------------------------------------------------------------------------------------------
// Regular-expression mode: Prefix (left of the caret, fed) and Suffix (right of it, not fed)
// make up the text; the selection, when taken out, lies between them.
TcxMaskEditRegExprMode::TcxMaskEditRegExprMode(IcxMaskEditSide* edit, const TcxMaskModeProperties& properties)
    : TcxMaskEditCustomMode(edit, properties), automaton_(std::make_unique<TcxRegExpr>()) {
    automaton_->CaseInsensitive = properties.CaseInsensitive;
}

void TcxMaskEditRegExprMode::ApplyMask(const AnsiString& mask) {
    EditMask = mask;
    if (IsBlankMask(mask)) return;
    automaton_->CaseInsensitive = Properties.CaseInsensitive;
    TStringStream stream(mask);
    try {
        automaton_->Compile(&stream);
    } catch (const EcxRegExprError& e) {
        throw EcxMaskEditError(RegExprErrorsText(e.Errors()));
    }
    prefix_.clear();
    suffix_.clear();
    ForgetFitted();
    needsResync_ = true;
}

void TcxMaskEditRegExprMode::SetCaseInsensitive(bool value) {
    Properties.CaseInsensitive = value;
    automaton_->CaseInsensitive = value;
}

AnsiString TcxMaskEditRegExprMode::FitToMask(const AnsiString& text, bool) {
    if (!automaton_->IsCompiled()) return {};
    automaton_->Restart();
    AnsiString fitted = automaton_->FeedText(text);
    needsResync_ = true;
    // The automaton stands after the fitted text: the text assigned next is often this one.
    lastFitted_ = fitted;
    standsAfterFitted_ = true;
    return fitted;
}

bool TcxMaskEditRegExprMode::IsTextValid(const AnsiString& text) {
    if (text.empty()) return true;
    TStream* source = automaton_->GetSourceStream();
    if (!source) return false;
    TcxRegExpr check;
    check.CaseInsensitive = automaton_->CaseInsensitive;
    source->SetPosition(0);
    check.Compile(source);
    for (char ch : text)
        if (!check.Feed(ch)) return false;
    return Properties.IgnoreMaskBlank || check.AtFinal();
}

// In step unless told otherwise or holding nothing of a text that is there; the text is read only
// then, since a key in a long text should not copy it.
bool TcxMaskEditRegExprMode::InStep(AnsiString& text) const {
    if (!needsResync_ && !(prefix_.empty() && suffix_.empty())) return true;
    text = Edit().DisplayText();
    return !needsResync_ && text.empty();
}

void TcxMaskEditRegExprMode::Resync() {
    AnsiString text;
    if (InStep(text)) return;
    needsResync_ = false;
    ForgetFitted();
    automaton_->Restart();
    const size_t caret = static_cast<size_t>(std::clamp(Edit().CaretPos(), 0, static_cast<int>(text.size())));
    prefix_ = text.substr(0, caret);
    suffix_ = text.substr(caret);
    Feed(prefix_);
}

// Steps over the characters as typed; the pattern's case they may take stays out of the text.
void TcxMaskEditRegExprMode::Feed(std::string_view chars) {
    for (char ch : chars)
        automaton_->Feed(ch);
}

void TcxMaskEditRegExprMode::ForgetFitted() {
    standsAfterFitted_ = false;
    lastFitted_.clear();
}

bool TcxMaskEditRegExprMode::SuffixFits() {
    size_t fed = 0;
    bool fits = true;
    for (char ch : suffix_) {
        if (!automaton_->Feed(ch)) {
            fits = false;
            break;
        }
        ++fed;
    }
    while (fed-- > 0)
        automaton_->StepBack();
    return fits;
}

void TcxMaskEditRegExprMode::Truncate() {
    AnsiString text = Edit().DisplayText();
    const size_t caret = static_cast<size_t>(std::min(Edit().CaretPos(), static_cast<int>(text.size())));
    text.erase(caret, suffix_.size());
    Edit().PutDisplayValue(text);
    Edit().SetSelStartGuarded(static_cast<int>(text.size()));
    suffix_.clear();
}

void TcxMaskEditRegExprMode::SplitSelection() {
    const int start = Edit().SelStart(), length = Edit().SelLength();
    if (length <= 0) return;
    if (start == static_cast<int>(prefix_.size())) {
        selection_ = suffix_.substr(0, static_cast<size_t>(length));
        suffix_.erase(0, static_cast<size_t>(length));
        selectionAtStart_ = true;
    } else if (start + length == static_cast<int>(prefix_.size())) {
        selection_ = prefix_.substr(static_cast<size_t>(start));
        prefix_.erase(static_cast<size_t>(start));
        for (int i = 0; i < length; ++i)
            automaton_->StepBack();
        selectionAtStart_ = false;
    }
}

void TcxMaskEditRegExprMode::RejoinSelection() {
    if (selectionAtStart_) {
        suffix_ = selection_ + suffix_;
    } else {
        Feed(selection_);
        prefix_ += selection_;
    }
    selection_.clear();
}

bool TcxMaskEditRegExprMode::HandleChar(char& ch) {
    char lead;
    if (HoldLeadByte(ch, lead)) return false;
    Resync();
    if (Edit().SelLength() > 0) SplitSelection();
    bool result;
    bool accepted = true;
    if (lead) {
        // A double-byte character goes in whole: both bytes fed, or neither.
        char first = lead, second = ch;
        accepted = automaton_->Feed(first);
        if (accepted && !automaton_->Feed(second)) {
            automaton_->StepBack();
            accepted = false;
        }
    } else {
        accepted = automaton_->Feed(ch);
    }
    if (accepted) {
        if (lead) prefix_ += lead;
        prefix_ += ch;
        result = true;
        const bool fits = SuffixFits();
        if (!fits && !selection_.empty()) {
            Edit().SendKeyDown(VK_DELETE);
            if (lead) Edit().SendChar(lead);
            Edit().SendChar(ch);
            result = false;
        } else if (lead) {
            Edit().SendChar(lead);
        }
        if (!fits) Truncate();
    } else {
        RejoinSelection();
        result = false;
    }
    selection_.clear();
    if (!result) Edit().BeepIfAllowed();
    return result;
}

// Takes a selection out for Backspace or Delete; false when the inner edit must not act itself.
bool TcxMaskEditRegExprMode::TakeDeletion(bool backspace) {
    SplitSelection();
    selection_.clear();
    if (SuffixFits()) return true;
    if (backspace)
        Edit().SendChar('\b');
    else
        Edit().SendKeyDown(VK_DELETE);
    Truncate();
    return false;
}

bool TcxMaskEditRegExprMode::HandleBackspace() {
    Resync();
    if (Edit().SelLength() > 0) {
        const bool result = TakeDeletion(true);
        if (!result) Edit().BeepIfAllowed();
        return result;
    }
    if (!prefix_.empty()) {
        automaton_->StepBack();
        if (!SuffixFits()) Truncate();
        prefix_.pop_back();
    }
    return true;
}

bool TcxMaskEditRegExprMode::HandleDelete() {
    Resync();
    if (Edit().SelLength() > 0) {
        const bool result = TakeDeletion(false);
        if (!result) Edit().BeepIfAllowed();
        return result;
    }
    if (!suffix_.empty()) {
        suffix_.erase(0, 1);
        if (!SuffixFits()) {
            Truncate();
            if (Edit().SelStart() > 0) Edit().SetSelStartGuarded(Edit().SelStart() - 1);
        }
    }
    return true;
}

bool TcxMaskEditRegExprMode::HandleHome() {
    Resync();
    suffix_ = prefix_ + suffix_;
    prefix_.clear();
    automaton_->Restart();
    return true;
}

bool TcxMaskEditRegExprMode::HandleEnd() {
    Resync();
    Feed(suffix_);
    prefix_ += suffix_;
    suffix_.clear();
    return true;
}

void TcxMaskEditRegExprMode::HandleSelectAll() {
    HandleEnd();
}

// The characters move in one piece, so that a long selection costs its length once.
void TcxMaskEditRegExprMode::MoveLeft(int count) {
    const size_t moved = std::min(static_cast<size_t>(std::max(count, 0)), prefix_.size());
    for (size_t i = 0; i < moved; ++i)
        automaton_->StepBack();
    suffix_.insert(0, prefix_, prefix_.size() - moved, moved);
    prefix_.erase(prefix_.size() - moved);
}

void TcxMaskEditRegExprMode::MoveRight(int count) {
    const size_t moved = std::min(static_cast<size_t>(std::max(count, 0)), suffix_.size());
    Feed(std::string_view(suffix_).substr(0, moved));
    prefix_.append(suffix_, 0, moved);
    suffix_.erase(0, moved);
}

bool TcxMaskEditRegExprMode::HandleLeft() {
    Resync();
    const int length = Edit().SelLength();
    int count = 1;
    if (!Edit().ShiftHeld() && length > 0)
        count = Edit().CaretPos() == Edit().SelStart() + length ? length : 0;
    MoveLeft(count);
    return true;
}

bool TcxMaskEditRegExprMode::HandleRight() {
    Resync();
    const int length = Edit().SelLength();
    int count = 1;
    if (!Edit().ShiftHeld() && length > 0) count = Edit().CaretPos() == Edit().SelStart() ? length : 0;
    MoveRight(count);
    return true;
}

AnsiString TcxMaskEditRegExprMode::PreparePaste(const AnsiString& clipboard) {
    pasteStart_ = std::max(Edit().SelStart(), 0);
    return clipboard;
}

// After a paste the text splits where the caret goes, behind the pasted characters: the next key
// starts from there without feeding the text again.
void TcxMaskEditRegExprMode::TextAssigned(const AnsiString& text) {
    if (!automaton_->IsCompiled()) return;
    const bool afterFitted = std::exchange(standsAfterFitted_, false) && text == lastFitted_;
    lastFitted_.clear();
    if (PastedLength < 1 || text.empty()) {
        automaton_->Restart();
        prefix_.clear();
        suffix_ = text;
        needsResync_ = true; // the next key splits the text where the caret then stands
        return;
    }
    const size_t fed = std::min(static_cast<size_t>(pasteStart_) + static_cast<size_t>(PastedLength), text.size());
    prefix_ = text.substr(0, fed);
    suffix_ = text.substr(fed);
    if (afterFitted) {
        for (size_t i = fed; i < text.size(); ++i)
            automaton_->StepBack();
    } else {
        automaton_->Restart();
        Feed(prefix_);
    }
    PastedLength = 0;
    needsResync_ = false;
}

// ---------------------------------------------------------------------------------------------
// Extended mode: completion is switched on only while a key steps the automaton, so that the
// characters it types or takes back by itself are collected (AutoText) or counted (DeleteCount).
TcxMaskEditRegExprExMode::TcxMaskEditRegExprExMode(IcxMaskEditSide* edit,
                                                   const TcxMaskModeProperties& properties)
    : TcxMaskEditRegExprMode(edit, properties) {
    automaton_->OnForcedCharAdded = [this](char ch) { autoText_ += ch; };
    automaton_->OnForcedCharRemoved = [this] { ++deleteCount_; };
}

void TcxMaskEditRegExprExMode::SetCompletion(bool on) {
    automaton_->SetUpdateOn(on);
}

void TcxMaskEditRegExprExMode::ApplyMask(const AnsiString& mask) {
    SetCompletion(false);
    TcxMaskEditRegExprMode::ApplyMask(mask);
    startAutoText_.clear();
    if (!automaton_->IsCompiled()) return;
    automaton_->Restart();
    autoText_.clear();
    SetCompletion(true);
    startAutoText_ = autoText_;
    SetCompletion(false);
    needsResync_ = true;
    NeedsEmptyValue = !Edit().HandleAllocated();
}

void TcxMaskEditRegExprExMode::ApplyPendingEmptyValue() {
    if (std::exchange(NeedsEmptyValue, false)) Edit().AssignEditValue(startAutoText_);
}

AnsiString TcxMaskEditRegExprExMode::EmptyValueOfMask() {
    return startAutoText_;
}

AnsiString TcxMaskEditRegExprExMode::FitToMask(const AnsiString& text, bool matchLiterals) {
    AnsiString fitted = TcxMaskEditRegExprMode::FitToMask(text, matchLiterals);
    if (!automaton_->IsCompiled()) return fitted;
    ForgetFitted(); // completion may step on
    autoText_.clear();
    SetCompletion(true);
    SetCompletion(false);
    return fitted + autoText_;
}

bool TcxMaskEditRegExprExMode::IsTextValid(const AnsiString& text) {
    return (!text.empty() && text == startAutoText_) || TcxMaskEditRegExprMode::IsTextValid(text);
}

// Moves the split right by whole runs up to the caret; forced characters the text lacks are typed.
void TcxMaskEditRegExprExMode::Resync() {
    AnsiString text;
    if (InStep(text)) return;
    needsResync_ = false;
    const int caret = Edit().SelLength() > 0 ? Edit().SelStart() : Edit().CaretPos();
    ForgetFitted();
    SetCompletion(false);
    automaton_->Restart();
    prefix_.clear();
    // The text from `taken` on is the suffix; it is cut once at the end.
    size_t taken = 0;
    auto takeRun = [&] {
        for (char forced : std::exchange(autoText_, AnsiString())) {
            if (taken < text.size() && text[taken] == forced) {
                ++taken;
            } else {
                Edit().SetSelStartGuarded(static_cast<int>(prefix_.size()));
                Edit().SendChar(forced);
            }
            prefix_ += forced;
        }
    };
    autoText_.clear();
    SetCompletion(true);
    takeRun();
    while (static_cast<int>(prefix_.size()) < caret && taken < text.size()) {
        char ch = text[taken];
        if (!automaton_->Feed(ch)) break;
        prefix_ += text[taken++];
        takeRun();
    }
    suffix_ = text.substr(taken);
    SetCompletion(false);
    if (Edit().SelLength() == 0 && Edit().CaretPos() != static_cast<int>(prefix_.size()))
        Edit().SetSelStartGuarded(static_cast<int>(prefix_.size()));
}

void TcxMaskEditRegExprExMode::BeginKey() {
    autoText_.clear();
    deleteCount_ = 0;
    Resync();
}

void TcxMaskEditRegExprExMode::SendKeys(unsigned short key, size_t count) {
    for (size_t i = 0; i < count; ++i)
        Edit().SendKeyDown(key);
}

// The rest of the text stays when it still fits after the change, else it is cut.
void TcxMaskEditRegExprExMode::RefitSuffix() {
    if (!suffix_.empty() && !SuffixFits()) Truncate();
}

AnsiString TcxMaskEditRegExprExMode::RunAfterSplit() {
    if (suffix_.empty()) return {};
    autoText_.clear();
    deleteCount_ = 0;
    SetCompletion(true);
    char ch = suffix_[0];
    AnsiString run;
    if (automaton_->Feed(ch)) {
        run = autoText_;
        automaton_->StepBack();
    }
    SetCompletion(false);
    autoText_.clear();
    deleteCount_ = 0;
    return run;
}

bool TcxMaskEditRegExprExMode::HandleChar(char& ch) {
    char lead;
    if (HoldLeadByte(ch, lead)) return false;
    BeginKey();
    if (Edit().SelLength() > 0) SplitSelection();
    bool accepted = true;
    if (lead) {
        char first = lead;
        accepted = automaton_->Feed(first);
    }
    if (accepted) {
        autoText_.clear();
        SetCompletion(true);
        autoText_.clear();
        accepted = automaton_->Feed(ch);
        SetCompletion(false);
        if (!accepted && lead) automaton_->StepBack();
    }
    if (!accepted) {
        RejoinSelection();
        Edit().BeepIfAllowed();
        return false;
    }
    selection_.clear();
    const AnsiString typed = (lead ? AnsiString(1, lead) : AnsiString()) + ch + autoText_;
    if (Edit().SelLength() > 0) Edit().SendKeyDown(VK_DELETE);
    for (char each : typed)
        Edit().SendChar(each);
    prefix_ += typed;
    RefitSuffix();
    return false;
}

bool TcxMaskEditRegExprExMode::HandleBackspace() {
    BeginKey();
    if (Edit().SelLength() > 0) {
        // The forced characters at the start stay.
        const int start = Edit().SelStart(), end = start + Edit().SelLength();
        const int first = std::max(start, static_cast<int>(startAutoText_.size()));
        if (first >= end) {
            Edit().BeepIfAllowed();
            return false;
        }
        Edit().SetSelStartGuarded(first);
        Edit().SetSelLengthGuarded(end - first);
        needsResync_ = true;
        BeginKey();
        SplitSelection();
        selection_.clear();
        Edit().SendKeyDown(VK_DELETE);
        RefitSuffix();
        return false;
    }
    if (prefix_.size() <= startAutoText_.size()) {
        Edit().BeepIfAllowed();
        return false;
    }
    deleteCount_ = 0;
    SetCompletion(true);
    automaton_->StepBack();
    SetCompletion(false);
    const size_t count = std::min(static_cast<size_t>(deleteCount_) + 1, prefix_.size());
    for (size_t i = 0; i < count; ++i)
        Edit().SendChar('\b');
    prefix_.erase(prefix_.size() - count);
    RefitSuffix();
    return false;
}

bool TcxMaskEditRegExprExMode::HandleDelete() {
    if (Edit().SelLength() > 0) return HandleBackspace();
    if (Edit().CaretPos() < static_cast<int>(startAutoText_.size())) {
        Edit().BeepIfAllowed(); // a forced leading character stays
        return false;
    }
    BeginKey();
    if (suffix_.empty()) return false;
    const size_t count = std::min(RunAfterSplit().size() + 1, suffix_.size());
    SendKeys(VK_DELETE, count);
    suffix_.erase(0, count);
    RefitSuffix();
    return false;
}

bool TcxMaskEditRegExprExMode::HandleLeft() {
    BeginKey();
    if (Edit().ShiftHeld() || Edit().SelLength() > 0 || prefix_.size() <= startAutoText_.size())
        return TcxMaskEditRegExprMode::HandleLeft();
    deleteCount_ = 0;
    SetCompletion(true);
    automaton_->StepBack();
    SetCompletion(false);
    const size_t count = std::min(static_cast<size_t>(deleteCount_) + 1, prefix_.size());
    suffix_.insert(0, prefix_, prefix_.size() - count, count);
    prefix_.erase(prefix_.size() - count);
    SendKeys(VK_LEFT, count - 1);
    return true;
}

bool TcxMaskEditRegExprExMode::HandleRight() {
    BeginKey();
    if (Edit().ShiftHeld() || Edit().SelLength() > 0 || suffix_.empty())
        return TcxMaskEditRegExprMode::HandleRight();
    const AnsiString run = RunAfterSplit();
    const size_t count = std::min(run.size() + 1, suffix_.size());
    for (size_t i = 0; i < count; ++i) {
        char ch = suffix_[0];
        automaton_->Feed(ch);
        prefix_ += suffix_[0];
        suffix_.erase(0, 1);
    }
    SendKeys(VK_RIGHT, count - 1);
    return true;
}

void TcxMaskEditRegExprExMode::TextAssigned(const AnsiString& text) {
    if (!automaton_->IsCompiled()) return;
    ForgetFitted();
    SetCompletion(false);
    automaton_->Restart();
    prefix_ = automaton_->FeedText(text);
    autoText_.clear();
    SetCompletion(true);
    SetCompletion(false);
    prefix_ = text + autoText_;
    suffix_.clear();
    PastedLength = 0;
    needsResync_ = true;
}
