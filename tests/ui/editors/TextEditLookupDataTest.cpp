/*
 * Tests the lookup completion of the text editors by driving TcxCustomTextEditLookupData through
 * TLookupModel, a model editor that is only a text and a selection. Each keystroke goes to
 * HandleKeyPress, and Native applies whatever bytes come back in PassOn the way the native control
 * would. The lookup reads the editing style, page size and items, and the editor's text, selection
 * and lock state, through the IcxTextEditLookupSide overrides. It reports back through
 * LookupSetText, LookupSetCompletion, LookupMarkModified and OnSelectItem, so each test checks
 * text, selection, CurrentKey and the counters afterwards.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ui/editors/TextEditLookupData.h"
#include "ui/editors/TextEditProperties.h"

namespace {

// Properties whose editing style and lookup page size a test sets as plain fields, returned by the
// virtuals the lookup consults.
class TLookupProperties : public TcxCustomTextEditProperties {
public:
    VZ_CLASS(TLookupProperties, TcxCustomTextEditProperties)
    explicit TLookupProperties(TPersistent* owner = nullptr) : TcxCustomTextEditProperties(owner) {}
    TcxTextEditingStyle style = tesFreeText;
    int pageSize = 8;
    TcxTextEditingStyle GetEditingStyle() override { return style; }
    int GetLookupPageSize() override { return pageSize; }
};

// An editor as text and selection: what the lookup passes on is typed as the native control
// types it (over the selection; Backspace deletes the selection or the character before the caret).
class TLookupModel : public IcxTextEditLookupSide {
public:
    // Items come as comma text, so a quoted entry such as "\"world cup\"" is one item. The lookup
    // is pointed at this model as its side, and each OnSelectItem notice bumps selectNotices so
    // tests can count them.
    explicit TLookupModel(TcxTextEditingStyle style, const char* items) {
        properties.style = style;
        properties.LookupItems()->SetCommaText(items);
        lookup.Side = this;
        lookup.OnSelectItem = [this](TObject*) { ++selectNotices; };
    }

    TLookupProperties properties;
    TcxCustomTextEditLookupData lookup;
    AnsiString text;
    int selStart = 0, selLength = 0;
    // Set and read by the lookup through LookupSetCompletion and LookupCompletion; Native clears
    // it on every byte it applies.
    bool completion = false;
    // Reported by LookupLocked; with it set, HandleTextChange leaves CurrentKey at -1.
    bool locked = false;
    // Last value given to LookupSetChangePending; navigation must leave it false.
    bool pending = false;
    // modified counts LookupMarkModified calls, selectNotices counts OnSelectItem calls.
    int modified = 0, selectNotices = 0;

    TcxCustomTextEditProperties* LookupProperties() override { return &properties; }
    AnsiString LookupText() override { return text; }
    int LookupSelStart() override { return selStart; }
    int LookupSelLength() override { return selLength; }
    // Text and selection change together here, which is how a completion installs an item and
    // selects its tail in one step.
    void LookupSetText(const AnsiString& value, int start, int length) override {
        text = value;
        LookupSetSelection(start, length);
    }
    void LookupSetSelection(int start, int length) override {
        selStart = start;
        selLength = length;
    }
    bool LookupCompletion() override { return completion; }
    void LookupSetCompletion(bool value) override { completion = value; }
    bool LookupLocked() override { return locked; }
    bool LookupTryEnterEditMode() override { return true; }
    void LookupSetChangePending(bool value) override { pending = value; }
    void LookupMarkModified() override { ++modified; }

    // With no selection, Backspace first selects the whole character before the caret via
    // PrevCharStart, so a double-byte character is removed whole. Example: text "ab", caret 2,
    // "\b" gives start 1, selection (1,1), and the text becomes "a" with the caret at 1. Any other
    // byte replaces the selection and moves the caret past itself.
    void Native(const AnsiString& bytes) {
        for (char c : bytes) {
            if (c == '\b') {
                if (selLength == 0 && selStart > 0) {
                    int start = PrevCharStart(text, selStart);
                    selLength = selStart - start;
                    selStart = start;
                }
                text.erase(static_cast<size_t>(selStart), static_cast<size_t>(selLength));
            } else {
                text.replace(static_cast<size_t>(selStart), static_cast<size_t>(selLength), 1, c);
                ++selStart;
            }
            // Every applied byte leaves no selection and no completion, so a later key sees a
            // completion only if the lookup sets one again.
            selLength = 0;
            completion = false;
        }
    }
    // WM_CHAR bytes one by one (a keyboard layout or a posted pair).
    void Type(const AnsiString& bytes) {
        // Bytes reach the lookup one at a time; a lead byte is held and comes back with its trail
        // in a later PassOn, so Native receives the pair together.
        for (char c : bytes)
            Native(lookup.HandleKeyPress(c).PassOn);
    }
    // A character from an IME: the trail byte is known when the lead arrives.
    void TypeIme(const AnsiString& character) {
        // The lead goes in with its trail announced and is passed on alone, then the trail follows
        // as its own key press.
        if (character.size() == 2) {
            Native(lookup.HandleKeyPress(character[0], character[1]).PassOn);
            Native(lookup.HandleKeyPress(character[1]).PassOn);
        } else {
            Type(character);
        }
    }
    AnsiString Selected() const { return text.substr(static_cast<size_t>(selStart), static_cast<size_t>(selLength)); }
};

// typed is fed character by character; text and selected are the expected editor text and selected
// tail; key is the expected CurrentKey, -1 for none.
struct TypingCase {
    TcxTextEditingStyle style;
    const char* items;
    const char* typed;
    const char* text;
    const char* selected;
    int key;
};

// Types each case from a fresh model, so earlier cases cannot leave a key or a held byte behind.
void CheckTyping(const TypingCase& c, bool ime) {
    TLookupModel model(c.style, c.items);
    SCOPED_TRACE(testing::Message() << "style " << c.style << " typed \"" << c.typed << "\"" << (ime ? " by IME" : ""));
    AnsiString typed = c.typed;
    // NextCharEnd keeps a double-byte character together, so Type or TypeIme always receives a
    // whole character.
    for (int i = 0; i < static_cast<int>(typed.size());) {
        int end = NextCharEnd(typed, i);
        AnsiString character = typed.substr(static_cast<size_t>(i), static_cast<size_t>(end - i));
        if (ime) model.TypeIme(character);
        else model.Type(character);
        i = end;
    }
    EXPECT_EQ(c.text, model.text);
    EXPECT_EQ(c.selected, model.Selected());
    EXPECT_EQ(c.key, model.lookup.CurrentKey());
    // After a whole number of characters, no lead byte may still be waiting for a trail.
    EXPECT_FALSE(model.lookup.HoldsLeadByte());
}

TEST(TextEditLookupTyping, PrefixesCompleteInEveryEditingStyle) {
    const char* fruit = "Apple,apricot,Banana";
    // Worked example: in free text "A" completes to Apple, key 0; "Ap" still matches Apple; "Apr"
    // no longer does, so apricot is found, the typed part takes its case and "icot" stays selected
    // with key 1.
    const TypingCase cases[] = {
        // The typed part takes the item's case; the tail is selected.
        {tesFreeText, fruit, "A", "Apple", "pple", 0},
        {tesFreeText, fruit, "aP", "Apple", "ple", 0},
        {tesFreeText, fruit, "Apr", "apricot", "icot", 1},
        {tesListText, fruit, "Apr", "apricot", "icot", 1},
        {tesFixedList, fruit, "Apr", "apricot", "icot", 1},
        {tesFixedList, fruit, "b", "Banana", "anana", 2},
        // Nothing found: free text types the character, list styles drop it.
        {tesFreeText, fruit, "Apx", "Apx", "", -1},
        {tesListText, fruit, "Apx", "Apple", "ple", 0},
        {tesFixedList, fruit, "Apx", "Apple", "ple", 0},
        {tesFreeText, fruit, "x", "x", "", -1},
        {tesListText, fruit, "x", "", "", -1},
        // A failed search keeps the fixed list's completion.
        {tesFixedList, fruit, "Apb", "Apple", "ple", 0},
        // Double-byte characters complete whole; their trail bytes never count as letters.
        {tesFreeText, "中国,中文", "中", "中国", "国", 0},
        {tesListText, "中国,中文", "中文", "中文", "", 1},
        {tesListText, "apple,夾子", "奱", "", "", -1},
        {tesFixedList, "apple,夾子", "奱", "", "", -1},
        {tesListText, "apple,夾子", "夾", "夾子", "子", 1},
        {tesFreeText, "apple", "奱", "奱", "", -1},
        {tesFreeText, "apple", "奱a", "奱a", "", -1},
    };
    // Both delivery paths must give the same text, selection and key for every case.
    for (const TypingCase& c : cases) {
        CheckTyping(c, false);
        CheckTyping(c, true);
    }
}

// Text after a selection in the middle stays, so "hello world" with "hello" replaced by "w" reads
// "w world" and finds no item. When the selection reaches the end, the typed text can complete.
TEST(TextEditLookupTyping, FreeTextKeepsWhatFollowsASelectionInTheMiddle) {
    TLookupModel model(tesFreeText, "\"world cup\"");
    model.text = "hello world";
    model.LookupSetSelection(0, 5);
    model.Type("w");
    EXPECT_EQ("w world", model.text);
    EXPECT_EQ(-1, model.lookup.CurrentKey());
    // A selection reaching the end is replaced by the completion.
    model.text = "hello world";
    model.LookupSetSelection(6, 5);
    model.Type("w");
    EXPECT_EQ("hello w", model.text);
    model.text = "a";
    model.LookupSetSelection(0, 1);
    model.Type("w");
    EXPECT_EQ("world cup", model.text);
    EXPECT_EQ("orld cup", model.Selected());
}

TEST(TextEditLookupTyping, BackspaceTakesAWholeCharacterOfTheTypedPart) {
    TLookupModel model(tesListText, "中国,中文,Apple");
    model.TypeIme("中");
    model.TypeIme("文");
    EXPECT_EQ("中文", model.text);
    model.Type("\b");
    EXPECT_EQ("中国", model.text);
    EXPECT_EQ("国", model.Selected());
    EXPECT_EQ(0, model.lookup.CurrentKey());

    // In the list text style a Backspace without completion selects to the end first.
    TLookupModel list(tesListText, "Apple,Apricot");
    // The caret sits after "Apr" with no completion. The resulting text shows that the typed part
    // is left as "Ap", whose first match is Apple, and "ple" is selected.
    list.text = "Apricot";
    list.LookupSetSelection(3, 0);
    list.Type("\b");
    EXPECT_EQ("Apple", list.text);
    EXPECT_EQ("ple", list.Selected());

    // The fixed list without a completion does nothing.
    TLookupModel fixed(tesFixedList, "Apple");
    fixed.text = "Apple";
    fixed.LookupSetSelection(5, 0);
    // Called directly rather than through Native, to see that the key is consumed and that nothing
    // is passed on.
    TcxLookupKeyResult r = fixed.lookup.HandleKeyPress('\b');
    EXPECT_TRUE(r.Consumed);
    EXPECT_EQ("", r.PassOn);
    EXPECT_EQ("Apple", fixed.text);

    // Without the highlight the fixed list drops Backspace and ends the completion.
    fixed.properties.SetHighlightListSelection(false);
    fixed.completion = true;
    EXPECT_TRUE(fixed.lookup.HandleKeyPress('\b').Consumed);
    EXPECT_FALSE(fixed.completion);
}

// Without the highlight, a character that does not extend the current item starts a new search on
// its own. After Apple, "b" finds Banana with key 1, while "x" finds nothing, is dropped and ends
// the completion.
TEST(TextEditLookupTyping, AFixedListWithoutHighlightStartsAgainWithTheCharacter) {
    TLookupModel model(tesFixedList, "Apple,Banana");
    model.properties.SetHighlightListSelection(false);
    model.Type("ap");
    EXPECT_EQ("Apple", model.text);
    model.Type("b");
    EXPECT_EQ("Banana", model.text);
    EXPECT_EQ("anana", model.Selected());
    EXPECT_EQ(1, model.lookup.CurrentKey());
    model.Type("x");
    EXPECT_EQ("Banana", model.text); // dropped
    EXPECT_FALSE(model.completion);
}

TEST(TextEditLookupTyping, ALeadByteWaitsForItsTrail) {
    TLookupModel model(tesFreeText, "apple");
    // The lookup takes this byte as a lead byte: it consumes it, passes nothing on and keeps it
    // until the next key.
    TcxLookupKeyResult lead = model.lookup.HandleKeyPress('\x8A');
    EXPECT_TRUE(lead.Consumed);
    EXPECT_EQ("", lead.PassOn);
    EXPECT_TRUE(model.lookup.HoldsLeadByte());
    TcxLookupKeyResult trail = model.lookup.HandleKeyPress('a');
    EXPECT_EQ("\x8A" "a", trail.PassOn); // both go on together
    EXPECT_FALSE(model.lookup.HoldsLeadByte());

    // Announced by an IME, the lead goes on alone and the trail follows it.
    TcxLookupKeyResult imeLead = model.lookup.HandleKeyPress('\x8A', 'a');
    EXPECT_EQ("\x8A", imeLead.PassOn);
    TcxLookupKeyResult imeTrail = model.lookup.HandleKeyPress('a');
    EXPECT_EQ("a", imeTrail.PassOn);
    // Neither path found an item, so the key stayed -1 and nothing was marked modified.
    EXPECT_EQ(0, model.modified);
}

// Only a change of CurrentKey marks the editor modified. "a" gives Apple (key 0), "ap" stays on
// key 0, and "apr" moves to apricot (key 1).
TEST(TextEditLookupTyping, AChangedKeyMarksTheEditorModified) {
    TLookupModel model(tesListText, "Apple,apricot");
    model.Type("a");
    EXPECT_EQ(1, model.modified);
    model.Type("p");
    EXPECT_EQ(1, model.modified); // still Apple
    model.Type("r");
    EXPECT_EQ(2, model.modified);
}

// The 20 items "0".."19" are read from the table. A page moves by one less than the page size but
// at least one: page 8 from 3 goes down to 10 and up from 10 to 3, and from no key (-1) goes down
// to 7. Pages 1 and 2 both move by one. Without cycle, moves stop at the ends; with cycle they
// wrap, and from -1 a backward move goes to the last item.
TEST(TextEditLookupNavigation, TargetsOfEachDirection) {
    const struct {
        TcxEditLookupDirection direction;
        bool cycle;
        int page, from, expected;
    } cases[] = {
        {eldFirst, false, 8, 7, 0},      {eldLast, false, 8, 3, 19},      {eldNext, false, 8, -1, 0},
        {eldNext, false, 8, 3, 4},       {eldNext, false, 8, 19, 19},     {eldNext, true, 8, 19, 0},
        {eldPrev, false, 8, 3, 2},       {eldPrev, false, 8, 0, 0},       {eldPrev, true, 8, 0, 19},
        {eldPrev, false, 8, -1, -1},     {eldPrev, true, 8, -1, 19},      {eldPageUp, false, 8, 3, 0},
        {eldPageUp, false, 8, 10, 3},    {eldPageUp, true, 8, 0, 19},     {eldPageUp, false, 8, -1, -1},
        {eldPageUp, true, 8, -1, 19},    {eldPageDown, false, 8, 3, 10},  {eldPageDown, false, 8, -1, 7},
        {eldPageDown, false, 8, 15, 19}, {eldPageDown, false, 8, 19, 19}, {eldPageDown, true, 8, 19, 0},
        // A page of one item still moves.
        {eldPageDown, false, 1, 3, 4},   {eldPageUp, false, 1, 3, 2},     {eldPageDown, false, 1, -1, 0},
        {eldPageDown, false, 2, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " cycle " << c.cycle << " page " << c.page
                                        << " from " << c.from);
        TLookupModel model(tesFixedList, "");
        for (int i = 0; i < 20; ++i)
            model.properties.LookupItems()->Add(IntToStr(i));
        model.properties.pageSize = c.page;
        model.lookup.ChangeCurrentKey(c.from);
        // The text is made equal to the starting item so that setting the key up adds no extra
        // notice beyond the key change.
        model.text = c.from >= 0 ? IntToStr(c.from) : AnsiString();
        // The count is taken after setup, so only notices caused by Navigate are compared.
        int notices = model.selectNotices;
        model.lookup.Navigate(c.direction, c.cycle);
        EXPECT_EQ(c.expected, model.lookup.CurrentKey());
        EXPECT_EQ(c.expected, model.lookup.ItemIndex());
        // Exactly one notice when the key moved, none when it stayed.
        EXPECT_EQ(c.expected != c.from ? notices + 1 : notices, model.selectNotices);
        EXPECT_FALSE(model.pending);
    }
}

// With items "ab,cd,ab", repeating the search for "AB" finds key 0, then key 2. The third search
// fails because it does not wrap back to 0. Free text and no text then drop the key to -1; the
// list styles keep 2 unless the third argument is true.
TEST(TextEditLookupSearch, NextSearchDoesNotWrapAndTheStyleDecidesTheKeyOnFailure) {
    const struct {
        TcxTextEditingStyle style;
        bool textChange;
        int keyAfter;
    } cases[] = {
        {tesFreeText, false, -1}, {tesNoText, false, -1}, {tesListText, false, 2},
        {tesListText, true, -1},  {tesFixedList, false, 2}, {tesFixedList, true, -1},
    };
    for (const auto& c : cases) {
        TLookupModel model(c.style, "ab,cd,ab");
        AnsiString text = "AB", tail;
        ASSERT_TRUE(model.lookup.SearchItems(text, tail, false, true));
        EXPECT_EQ(0, model.lookup.CurrentKey());
        ASSERT_TRUE(model.lookup.SearchItems(text, tail, false, true));
        EXPECT_EQ(2, model.lookup.CurrentKey());
        EXPECT_FALSE(model.lookup.SearchItems(text, tail, c.textChange, true)) << c.style;
        EXPECT_EQ(c.keyAfter, model.lookup.CurrentKey()) << c.style << " " << c.textChange;
    }
}

// Without exact matching, a case-insensitive prefix finds an item; with it, only the whole item
// does. An empty text finds nothing.
TEST(TextEditLookupSearch, TextChangesLookUpByPrefixOrWholeItem) {
    const struct {
        bool exact;
        const char* text;
        int key;
    } cases[] = {
        {false, "app", 0}, {false, "APPLE", 0}, {true, "app", -1}, {true, "APPLE", 0},
        {true, "banana", 1}, {false, "", -1},   {false, "夾", 2},   {false, "奱", -1},
    };
    for (const auto& c : cases) {
        TLookupModel model(tesFreeText, "Apple,Banana,夾子");
        model.properties.SetExactLookupMatch(c.exact);
        model.text = c.text;
        model.lookup.HandleTextChange();
        EXPECT_EQ(c.key, model.lookup.CurrentKey()) << c.text << (c.exact ? " exact" : "");
    }
    // A locked editor does not look the text up even when it equals an item.
    TLookupModel locked(tesFreeText, "Apple");
    locked.locked = true;
    locked.text = "Apple";
    locked.lookup.HandleTextChange();
    EXPECT_EQ(-1, locked.lookup.CurrentKey());
}

// A notice comes when the key changes, or when the key is set again while the text differs from
// its item, here only in case. Setting the same key while the text already equals the item gives
// none.
TEST(TextEditLookupSearch, SelectNoticesOnKeyChangeAndOnADifferingText) {
    TLookupModel model(tesFreeText, "Apple,Banana");
    model.lookup.ChangeCurrentKey(1);
    EXPECT_EQ(1, model.selectNotices);
    model.text = "Banana";
    model.lookup.ChangeCurrentKey(1);
    EXPECT_EQ(1, model.selectNotices);
    model.text = "banana";
    model.lookup.ChangeCurrentKey(1);
    EXPECT_EQ(2, model.selectNotices);
    // Key 5 is past the two items, so the call is ignored and key 1 stays.
    model.lookup.ChangeCurrentKey(5); // out of range: ignored
    EXPECT_EQ(1, model.lookup.CurrentKey());
    // Outside the item range, the text for a key is empty rather than an error.
    EXPECT_EQ("Banana", model.lookup.GetItemTextByKey(1));
    EXPECT_EQ("", model.lookup.GetItemTextByKey(7));
    // IsItemText compares whole items without regard to case, so a prefix such as "App" is not an
    // item text.
    EXPECT_TRUE(model.lookup.IsItemText("APPLE"));
    EXPECT_FALSE(model.lookup.IsItemText("App"));
}

} // namespace

namespace {

// The search answers exactly what the locale's own comparison gives, item by item, whatever way
// it takes to the answer: case, hyphens, apostrophes, control characters, digits against letters,
// double-byte characters whose trail bytes look like ASCII letters.
TEST(TextEditLookupSearch, PrefixAndWholeMatchesAgreeWithTheLocaleComparison) {
    const std::vector<AnsiString> items = {
        "item-000123", "ITEM-000124", "item-0001",  "co-op",    "coop",  "a'b",   "ab",    "\x01item-9",
        "1a",          "A1",          "\x8A" "A", "\x8A" "a", "夾子",  "Item", "item-000124x", "ab\x01",
    };
    const std::vector<AnsiString> texts = {
        "item-0001", "ITEM-00012", "item-000124", "coop", "co-op", "ab", "a'b", "AB", "1", "1A", "a1",
        "item",      "\x01i",      "i",           "夾",   "\x8A" "a", "\x8A" "A", "item-9", "Z", "ab\x01",
    };
    // Gives the first item index that the locale comparison calls equal, as a whole item or as a
    // prefix. A prefix counts only when the text's length ends on a character boundary of the
    // item, so a text never matches half of a double-byte character.
    auto reference = [&](const AnsiString& text, bool whole) {
        for (size_t i = 0; i < items.size(); ++i) {
            const AnsiString& item = items[i];
            if (whole) {
                if (AnsiCompareText(item, text) == 0) return static_cast<int>(i);
            } else if (text.size() <= item.size() && IsCharBoundary(item, static_cast<int>(text.size())) &&
                       AnsiCompareText(std::string_view(item).substr(0, text.size()), text) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    for (bool whole : {false, true}) {
        TLookupModel model(tesFreeText, "");
        for (const AnsiString& item : items)
            model.properties.LookupItems()->Add(item);
        model.properties.SetExactLookupMatch(whole);
        for (const AnsiString& text : texts) {
            SCOPED_TRACE(testing::Message() << (whole ? "whole \"" : "prefix \"") << text << "\"");
            AnsiString searched = text, tail;
            // The key is reset before each search so that the result depends only on this text and
            // not on the previous one.
            model.lookup.SetCurrentKey(-1);
            model.lookup.SearchItems(searched, tail, true, false);
            EXPECT_EQ(model.lookup.CurrentKey(), reference(text, whole));
            // IsItemText must agree with the whole-item answer whatever the exact-match setting.
            EXPECT_EQ(model.lookup.IsItemText(text), reference(text, true) >= 0);
        }
    }
}

} // namespace
