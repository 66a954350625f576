#pragma once
// The combo box's sizing rules without windows: the size its list needs for the rows it shows,
// the popup size around that list, and a user's resize snapped to whole rows. Row heights come
// from a callback, so that the rules run over any list (variable heights included).
#include <functional>

#include "platform/graphics/Graphics.h"

// The height of the row at an index.
using TcxRowHeightFunc = std::function<int(int index)>;

struct TcxComboListMeasure {
    int ItemCount = 0;
    TcxRowHeightFunc RowHeight;
    // The widest item's text width (without the 4-pixel margin).
    int WidestItem = 0;
    int DropDownRows = 8;
    int VScrollWidth = 0;  // the system's vertical scroll bar width
    int HScrollHeight = 0; // the system's horizontal scroll bar height
};

struct TcxComboListSize {
    TSize Size{0, 0};     // the list's outer size, bars included
    int ScrollWidth = 0;  // the list's horizontal extent: the widest item + 4
    bool VScroll = false; // a vertical bar is reserved
    bool HScroll = false; // a horizontal bar is reserved
};

// The list's size for the space limit (width and height it may take at most): the first
// min(DropDownRows, count) rows and the widest item plus 4, a vertical bar when there are more
// items than rows or the rows are taller than the limit, a horizontal bar when the items are
// wider than the limit; never more than the limit.
TcxComboListSize CalculateComboListSize(const TcxComboListMeasure& measure, TSize limit);

// The width limit of the list content: the available width for a sizeable or auto-width list,
// else the drop-down width (the editor's width when 0) less the popup's borders, not more than
// the available width.
int ComboListWidthLimit(bool sizeable, bool autoWidth, int dropDownWidth, int editorWidth, int borderWidth,
                        int availableWidth);

struct TcxComboPopupSizeInput {
    TSize Content{0, 0};   // the list's size
    TSize Borders{0, 0};   // left plus right and top plus bottom border extents
    int EditorWidth = 0;
    bool AutoWidth = true; // DropDownAutoWidth
    bool Sizeable = false; // DropDownSizeable
    bool ResizedByUser = false;
    int PopupWidth = 0; // DropDownWidth
    int PopupHeight = 0;
    int MinWidth = 0;
    int MinHeight = 0;
    TSize MinSize{0, 0}; // GetMinSize of the popup
};

// The popup's size around the list.
TSize CalculateComboPopupSize(const TcxComboPopupSizeInput& input);

struct TcxComboRowSnap {
    int Height = 0; // the list's height: whole rows plus a horizontal bar when one is needed
    int Rows = 0;
    bool VScroll = false;
    bool HScroll = false;
};

// A list resized by the user to requested (its outer size) within the height limit: rows are
// added while the next one fits; a horizontal bar's height counts when the items (the widest + 4)
// are wider than the list's client width; a vertical bar's width is reserved when not every row
// fits. At least one row stays when any exists.
TcxComboRowSnap SnapComboListToRows(const TcxComboListMeasure& measure, TSize requested, int heightLimit);
