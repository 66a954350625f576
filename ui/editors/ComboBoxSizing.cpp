/*
 * Computes the combo list's size from a TcxComboListMeasure with plain arithmetic and no state.
 * One function gives the first list size and its bars, one limits the width, one sizes the popup,
 * one snaps a user's resize to whole rows. The list's scroll width is always the widest item plus
 * 4.
 */
#include "ui/editors/ComboBoxSizing.h"

#include <algorithm>

namespace {
int RowHeightAt(const TcxComboListMeasure& measure, int index) {
    // An empty RowHeight reads as 0 and negative heights as 0.
    return measure.RowHeight ? std::max(measure.RowHeight(index), 0) : 0;
}

// The rows that fit into height from the first one; their height.
int FitRows(const TcxComboListMeasure& measure, int height, int& rows) {
    int total = 0;
    rows = 0;
    while (rows < measure.ItemCount) {
        const int next = RowHeightAt(measure, rows);
        // It stops at the first row that does not fit: rows of 16 in a height of 40 give 2 rows,
        // 32 pixels.
        if (total + next > height) break;
        total += next;
        ++rows;
    }
    return total;
}
} // namespace

TcxComboListSize CalculateComboListSize(const TcxComboListMeasure& measure, TSize limit) {
    const int limitWidth = static_cast<int>(limit.cx), limitHeight = static_cast<int>(limit.cy);
    TcxComboListSize result;
    // 8 rows with 3 items give 3; DropDownRows 0 still gives 1 row unless there are no items.
    const int rows = std::min(std::max(measure.DropDownRows, 1), measure.ItemCount);
    int height = 0;
    for (int i = 0; i < rows; ++i)
        height += RowHeightAt(measure, i);
    result.ScrollWidth = measure.WidestItem + 4;
    int width = result.ScrollWidth;
    // The vertical bar also appears when the rows exceed the height limit.
    result.VScroll = measure.ItemCount > measure.DropDownRows || height > limitHeight;
    if (result.VScroll) width += measure.VScrollWidth;
    // The vertical bar's width counts first, so it alone can bring the horizontal bar.
    result.HScroll = width > limitWidth;
    if (result.HScroll) height += measure.HScrollHeight;
    // Both sides are kept between 0 and the limit.
    result.Size.cx = std::max(std::min(width, limitWidth), 0);
    result.Size.cy = std::max(std::min(height, limitHeight), 0);
    return result;
}

int ComboListWidthLimit(bool sizeable, bool autoWidth, int dropDownWidth, int editorWidth, int borderWidth,
                        int availableWidth) {
    // A sizeable or auto-width list may use all the available width.
    if (sizeable || autoWidth) return availableWidth;
    // No drop-down width, an editor 120 wide and borders of 2 give 118.
    const int width = (dropDownWidth > 0 ? dropDownWidth : editorWidth) - borderWidth;
    return std::max(std::min(width, availableWidth), 0);
}

TSize CalculateComboPopupSize(const TcxComboPopupSizeInput& input) {
    int width = 0, height = 0;
    // A user's resize wins, then a set width, then the content, then the editor's width.
    if (input.ResizedByUser && input.Sizeable)
        width = input.PopupWidth;
    else if (!input.AutoWidth && input.PopupWidth > 0)
        width = input.PopupWidth;
    else if (input.AutoWidth)
        width = std::max(static_cast<int>(input.Content.cx + input.Borders.cx), input.EditorWidth);
    else
        width = input.EditorWidth;
    const bool heightGiven = (input.ResizedByUser && input.Sizeable) || input.PopupHeight > 0;
    // A given height counts only when positive; otherwise content plus borders.
    if (heightGiven && (input.Sizeable || !input.AutoWidth) && input.PopupHeight > 0)
        height = input.PopupHeight;
    else
        height = static_cast<int>(input.Content.cy + input.Borders.cy);
    // MinWidth and MinHeight apply only to a sizeable popup; MinSize always applies.
    if (input.Sizeable) {
        width = std::max(width, input.MinWidth);
        height = std::max(height, input.MinHeight);
    }
    width = std::max(width, static_cast<int>(input.MinSize.cx));
    height = std::max(height, static_cast<int>(input.MinSize.cy));
    return TSize{width, height};
}

TcxComboRowSnap SnapComboListToRows(const TcxComboListMeasure& measure, TSize requested, int heightLimit) {
    TcxComboRowSnap snap;
    // The requested height is kept between 0 and heightLimit.
    const int wanted = std::max(std::min(static_cast<int>(requested.cy), heightLimit), 0);
    const int itemsWidth = measure.WidestItem + 4;
    // First without a vertical bar; when not every row fits, again with its width reserved.
    for (int pass = 0; pass < 2; ++pass) {
        snap.VScroll = pass == 1;
        const int clientWidth = static_cast<int>(requested.cx) - (snap.VScroll ? measure.VScrollWidth : 0);
        snap.HScroll = itemsWidth > clientWidth;
        const int bar = snap.HScroll ? measure.HScrollHeight : 0;
        int rows = 0;
        // The horizontal bar's height is taken from the room before rows are fitted.
        int height = FitRows(measure, wanted - bar, rows);
        // At least one row stays even when none fits.
        if (rows == 0 && measure.ItemCount > 0) {
            rows = 1;
            height = RowHeightAt(measure, 0);
        }
        snap.Rows = rows;
        snap.Height = height + bar;
        // When every row fits, the first pass stands; otherwise the second pass keeps the bar's
        // width.
        if (rows >= measure.ItemCount) break;
    }
    return snap;
}
