/*
 * Each X-macro list below holds one entry per item: the field, its group or owner field, the name
 * to look up and, for elements, whether a missing name gets a placeholder. The same list is
 * expanded into the field declarations here, into ResetInfo and into InitializeInfo, so adding one
 * entry gives all three. An element entry ending in false is left nil when the skin lacks that
 * name. InitializeInfo runs the lists in its own fixed order, and the entries within each list in
 * the order written, which matters wherever a later step reads an earlier field.
 */
#pragma once
// The skin info: every group, element, colour and property the painters need, looked up once
// per skin change and kept as plain references, with the derived form and scroll-bar tables.
#include <memory>

#include "ui/core/CoreClasses.h"
#include "ui/skins/SkinModel.h"

// Groups, in lookup order: field, name.
#define VZ_SKIN_INFO_GROUPS(X)                                                                               \
    X(GroupBars, "Bars")                                                                                     \
    X(GroupCommon, "Common")                                                                                 \
    X(GroupDocking, "Docking")                                                                               \
    X(GroupEditors, "Editors")                                                                               \
    X(GroupRibbon, "Ribbon")                                                                                 \
    X(GroupForm, "Form")                                                                                     \
    X(GroupGrid, "Grid")                                                                                     \
    X(GroupPageControl, "PageControl")                                                                       \
    X(GroupScheduler, "Scheduler")                                                                           \
    X(GroupVerticalGrid, "VerticalGrid")                                                                     \
    X(GroupNavBar, "NavBar")                                                                                 \
    X(GroupNavPane, "NavPane")

// Elements of each lookup step: field, group field, name, with placeholder.
#define VZ_SKIN_INFO_BARS(X)                                                                                 \
    X(Bar, GroupBars, "Bar", true)                                                                           \
    X(BarCustomize, GroupBars, "BarCustomize", true)                                                         \
    X(BarCustomizeVertical, GroupBars, "BarCustomizeVertical", true)                                         \
    X(BarDragGrip, GroupBars, "BarDragGrip", true)                                                           \
    X(BarDragGripVertical, GroupBars, "BarDragGripVertical", true)                                           \
    X(BarSeparator, GroupBars, "BarSeparator", true)                                                         \
    X(BarVertical, GroupBars, "BarVertical", true)                                                           \
    X(BarSeparatorVertical, GroupBars, "BarSeparatorVertical", true)                                         \
    X(Dock, GroupBars, "Dock", true)                                                                         \
    X(FloatBar, GroupBars, "FloatBar", true)                                                                 \
    X(LinkStatic, GroupBars, "LinkStatic", true)                                                             \
    X(LinkSelected, GroupBars, "LinkSelected", true)                                                         \
    X(MainMenu, GroupBars, "MainMenu", true)                                                                 \
    X(MainMenuCustomize, GroupBars, "MainMenuCustomize", false)                                              \
    X(MainMenuDrag, GroupBars, "MainMenuDrag", false)                                                        \
    X(MainMenuLinkSelected, GroupBars, "MainMenuLinkSelected", true)                                         \
    X(MainMenuVertical, GroupBars, "MainMenuVertical", true)                                                 \
    X(PopupMenu, GroupBars, "PopupMenu", true)                                                               \
    X(PopupMenuCheck, GroupBars, "PopupMenuCheck", true)                                                     \
    X(PopupMenuExpandButton, GroupBars, "PopupMenuExpandButton", true)                                       \
    X(PopupMenuLinkSelected, GroupBars, "PopupMenuLinkSelected", true)                                       \
    X(PopupMenuSeparator, GroupBars, "PopupMenuSeparator", true)                                             \
    X(PopupMenuSideStrip, GroupBars, "PopupMenuSideStrip", true)                                             \
    X(PopupMenuSideStripNonRecent, GroupBars, "PopupMenuSideStripNonRecent", true)                           \
    X(PopupMenuDropDownButtonLabel, GroupBars, "PopupMenuDropDownButtonLabel", true)                         \
    X(PopupMenuDropDownButtonArrow, GroupBars, "PopupMenuDropDownButtonArrow", true)                         \
    X(StatusBar, GroupBars, "StatusBar", true)                                                               \
    X(ScreenTipWindow, GroupBars, "ScreenTipWindow", true)                                                   \
    X(ScreenTipSeparator, GroupBars, "ScreenTipSeparator", true)

// All docking elements come from GroupDocking. The field DockingTabHeader looks up the name
// TabHeader. DockWindowCaption is the owner from which InitializeInfo reads
// InactiveCaptionTextColor.
#define VZ_SKIN_INFO_DOCKING(X)                                                                              \
    X(TabHeaderBackground, GroupDocking, "TabHeaderBackground", true)                                        \
    X(TabHeaderLine, GroupDocking, "TabHeaderLine", true)                                                    \
    X(TabHeaderAutoHideBar, GroupDocking, "TabHeaderAutoHideBar", true)                                      \
    X(DockWindowButton, GroupDocking, "DockWindowButton", true)                                              \
    X(DockWindowButtonGlyphs, GroupDocking, "DockWindowButtonGlyphs", true)                                  \
    X(DockingTabHeader, GroupDocking, "TabHeader", true)                                                     \
    X(AutoHideBar, GroupDocking, "AutoHideBar", true)                                                        \
    X(AutoHideBarLeft, GroupDocking, "AutoHideBarLeft", true)                                                \
    X(AutoHideBarRight, GroupDocking, "AutoHideBarRight", true)                                              \
    X(AutoHideBarBottom, GroupDocking, "AutoHideBarBottom", true)                                            \
    X(DockWindowCaption, GroupDocking, "DockWindowCaption", true)                                            \
    X(DockWindowBorder, GroupDocking, "DockWindowBorder", true)

// These entries come from three groups: Common, Grid and Editors. EditorButton and CloseButton are
// reused in EditButtonGlyphs, and CommonButton is the owner of ButtonDisabledText, so this step
// must run before those are filled.
#define VZ_SKIN_INFO_BUTTONS(X)                                                                              \
    X(CommonButton, GroupCommon, "Button", true)                                                             \
    X(PlusMinus, GroupGrid, "PlusMinus", true)                                                               \
    X(FooterCell, GroupGrid, "FooterCell", true)                                                             \
    X(FooterPanel, GroupGrid, "FooterPanel", true)                                                           \
    X(Checkbox, GroupEditors, "Checkbox", true)                                                              \
    X(ClockFace, GroupEditors, "ClockFace", true)                                                            \
    X(ClockGlass, GroupEditors, "ClockGlass", true)                                                          \
    X(EditorButton, GroupEditors, "EditorButton", true)                                                      \
    X(CloseButton, GroupEditors, "CloseButton", true)

// All ten come from GroupCommon and get placeholders, so with a skin none of these fields is nil.
#define VZ_SKIN_INFO_GROUP_PANELS(X)                                                                         \
    X(GroupPanelNoBorder, GroupCommon, "GroupPanelNoBorder", true)                                           \
    X(GroupPanelTop, GroupCommon, "GroupPanelTop", true)                                                     \
    X(GroupPanelBottom, GroupCommon, "GroupPanelBottom", true)                                               \
    X(GroupPanelLeft, GroupCommon, "GroupPanelLeft", true)                                                   \
    X(GroupPanelRight, GroupCommon, "GroupPanelRight", true)                                                 \
    X(GroupPanel, GroupCommon, "GroupPanel", true)                                                           \
    X(GroupPanelCaptionTop, GroupCommon, "GroupPanelCaptionTop", true)                                       \
    X(GroupPanelCaptionBottom, GroupCommon, "GroupPanelCaptionBottom", true)                                 \
    X(GroupPanelCaptionLeft, GroupCommon, "GroupPanelCaptionLeft", true)                                     \
    X(GroupPanelCaptionRight, GroupCommon, "GroupPanelCaptionRight", true)

// GridGridLine and VerticalGridGridLine both look up the name GridLine, and their different groups
// keep them apart. When GridGroupPanel's image is not empty, it is recoloured to clNone right
// after this step.
#define VZ_SKIN_INFO_GRID_LINES(X)                                                                           \
    X(GridFixedLine, GroupGrid, "GridFixedLine", true)                                                       \
    X(CardSeparator, GroupGrid, "CardSeparator", true)                                                       \
    X(GridGroupPanel, GroupGrid, "GridGroupPanel", true)                                                     \
    X(GroupRow, GroupGrid, "GroupRow", true)                                                                 \
    X(GridGridLine, GroupGrid, "GridLine", true)                                                             \
    X(VerticalGridCategory, GroupVerticalGrid, "Category", true)                                             \
    X(VerticalGridGridLine, GroupVerticalGrid, "GridLine", true)                                             \
    X(VerticalGridBandBorder, GroupVerticalGrid, "BandBorder", true)                                         \
    X(IndicatorImages, GroupGrid, "IndicatorImages", true)

// NavBar and NavPane share names such as Item and GroupClient, and their groups keep them apart.
// NavPaneCaption is the owner of the Height and FontSize properties read right after this step.
#define VZ_SKIN_INFO_NAVIGATION(X)                                                                           \
    X(NavBarBackground, GroupNavBar, "Background", true)                                                     \
    X(NavBarGroupClient, GroupNavBar, "GroupClient", true)                                                   \
    X(NavBarItem, GroupNavBar, "Item", true)                                                                 \
    X(NavBarGroupHeader, GroupNavBar, "GroupHeader", true)                                                   \
    X(NavBarGroupCloseButton, GroupNavBar, "GroupCloseButton", true)                                         \
    X(NavBarGroupOpenButton, GroupNavBar, "GroupOpenButton", true)                                           \
    X(NavPaneCollapseButton, GroupNavPane, "CollapseButton", true)                                           \
    X(NavPaneCollapsedGroupClient, GroupNavPane, "CollapsedGroupClient", true)                               \
    X(NavPaneExpandButton, GroupNavPane, "ExpandButton", true)                                               \
    X(NavPanePopupBorder, GroupNavPane, "PopupBorder", true)                                                 \
    X(NavPanePopupSizeGrip, GroupNavPane, "PopupSizeGrip", true)                                             \
    X(NavPaneGroupButton, GroupNavPane, "GroupButton", true)                                                 \
    X(NavPaneGroupButtonSelected, GroupNavPane, "GroupButtonSelected", true)                                 \
    X(NavPaneCaption, GroupNavPane, "Caption", true)                                                         \
    X(NavPaneSplitter, GroupNavPane, "Splitter", true)                                                       \
    X(NavPaneScrollUpButton, GroupNavPane, "ScrollUpButton", true)                                           \
    X(NavPaneScrollDownButton, GroupNavPane, "ScrollDownButton", true)                                       \
    X(NavPaneOverflowPanel, GroupNavPane, "OverflowPanel", true)                                             \
    X(NavPaneOverflowPanelItem, GroupNavPane, "OverflowPanelItem", true)                                     \
    X(NavPaneOverflowPanelExpandItem, GroupNavPane, "OverflowPanelExpandItem", true)                         \
    X(NavPaneGroupClient, GroupNavPane, "GroupClient", true)                                                 \
    X(NavPaneItem, GroupNavPane, "Item", true)                                                               \
    X(NavPaneItemSelected, GroupNavPane, "ItemSelected", true)

// Both come from GroupEditors and are looked up between the navigation and scheduler steps.
#define VZ_SKIN_INFO_NAVIGATORS(X)                                                                           \
    X(Navigator, GroupEditors, "Navigator", true)                                                            \
    X(NavigatorVert, GroupEditors, "NavigatorVert", true)

// TimeGridCurrentTimeIndicator is the only entry here without a placeholder, so it is the one
// scheduler field that can be nil with a skin. SchedulerAppointment owns the BorderSize and
// SeparatorColor properties read after this step.
#define VZ_SKIN_INFO_SCHEDULER(X)                                                                            \
    X(SchedulerTimeGridHeader, GroupScheduler, "TimeGridHeader", true)                                       \
    X(SchedulerTimeGridHeaderSelected, GroupScheduler, "TimeGridHeaderSelected", true)                       \
    X(SchedulerDefaultTimeLine, GroupScheduler, "DefaultTimeLine", true)                                     \
    X(SchedulerRuler, GroupScheduler, "Ruler", true)                                                         \
    X(SchedulerMoreButton, GroupScheduler, "MoreButton", true)                                               \
    X(SchedulerAppointmentRightBorder, GroupScheduler, "AppointmentRightBorder", true)                       \
    X(SchedulerAppointment, GroupScheduler, "Appointment", true)                                             \
    X(SchedulerAllDayArea, GroupScheduler, "AllDayArea", true)                                               \
    X(SchedulerAllDayAreaSelected, GroupScheduler, "AllDayAreaSelected", true)                               \
    X(SchedulerCurrentTimeIndicator, GroupScheduler, "CurrentTimeIndicator", true)                           \
    X(SchedulerAppointmentBottomShadow, GroupScheduler, "AppointmentBottomShadow", true)                     \
    X(SchedulerAppointmentRightShadow, GroupScheduler, "AppointmentRightShadow", true)                       \
    X(SchedulerAppointmentMask, GroupScheduler, "AppointmentMask", true)                                     \
    X(SchedulerNavButtonPrev, GroupScheduler, "NavButtonPrev", true)                                         \
    X(SchedulerNavButtonNext, GroupScheduler, "NavButtonNext", true)                                         \
    X(SchedulerNavButtonPrevArrow, GroupScheduler, "NavButtonPrevArrow", true)                               \
    X(SchedulerNavButtonNextArrow, GroupScheduler, "NavButtonNextArrow", true)                               \
    X(SchedulerTimeGridCurrentTimeIndicator, GroupScheduler, "TimeGridCurrentTimeIndicator", false)

// Header and filter elements, taken from GroupCommon and GroupGrid.
#define VZ_SKIN_INFO_HEADERS(X)                                                                              \
    X(Header, GroupCommon, "Header", true)                                                                   \
    X(HeaderSpecial, GroupCommon, "HeaderSpecial", true)                                                     \
    X(FilterButton, GroupGrid, "FilterButton", true)                                                         \
    X(FilterButtonActive, GroupGrid, "FilterButtonActive", true)                                             \
    X(GridFilterPanel, GroupGrid, "GridFilterPanel", true)

// PageControlTabHeader is the owner of the four page-control text colours in the final colour
// list. Both tab buttons are recoloured to FormContent's colour right after this step.
#define VZ_SKIN_INFO_PAGE_CONTROL(X)                                                                         \
    X(PageControlTabHeader, GroupPageControl, "TabHeader", true)                                             \
    X(TabButtonHorz, GroupPageControl, "TabButtonHorz", true)                                                \
    X(TabButtonVert, GroupPageControl, "TabButtonVert", true)                                                \
    X(TabPane, GroupPageControl, "TabPane", true)

// All come from GroupEditors, including RadioButton, which sits in this step.
#define VZ_SKIN_INFO_PROGRESS(X)                                                                             \
    X(ProgressBorder, GroupEditors, "ProgressBorder", true)                                                  \
    X(ProgressBorderVert, GroupEditors, "ProgressBorderVert", true)                                          \
    X(ProgressChunk, GroupEditors, "ProgressChunk", true)                                                    \
    X(ProgressChunkVert, GroupEditors, "ProgressChunkVert", true)                                            \
    X(RadioButton, GroupEditors, "RadioButton", true)

// Read by InitializeScrollBarParts. ScrollButton is shared by the arrow parts of both orientations
// and is recoloured to FormContent's colour before those parts are built.
#define VZ_SKIN_INFO_SCROLL_BARS(X)                                                                          \
    X(ScrollButton, GroupCommon, "ScrollButton", true)                                                       \
    X(ScrollThumbVert, GroupCommon, "ScrollThumbVert", true)                                                 \
    X(ScrollThumbHorz, GroupCommon, "ScrollThumbHorz", true)                                                 \
    X(ScrollContentVert, GroupCommon, "ScrollContentVert", true)                                             \
    X(ScrollContentHorz, GroupCommon, "ScrollContentHorz", true)

// InitializeRibbonValues reads from RibbonFormCaption, RibbonQATAboveBackground,
// RibbonQATInRibbonBackground, RibbonFormAppButton, RibbonTab, RibbonStatusBarButton and
// RibbonButton, so this list has to be looked up before it runs.
#define VZ_SKIN_INFO_RIBBON(X)                                                                               \
    X(RibbonFormAppButton, GroupRibbon, "FormAppButton", true)                                               \
    X(RibbonAppMenuBackground, GroupRibbon, "AppMenuBackground", true)                                       \
    X(RibbonAppMenuBackgroundBottom, GroupRibbon, "AppMenuBackgroundBottom", true)                           \
    X(RibbonTabGroupCollapsed, GroupRibbon, "TabGroupCollapsed", true)                                       \
    X(RibbonTabGroupCollapsedBox, GroupRibbon, "TabGroupCollapsedBox", true)                                 \
    X(RibbonFormCaption, GroupRibbon, "FormCaption", true)                                                   \
    X(RibbonFormFrameBottom, GroupRibbon, "FormFrameBottom", true)                                           \
    X(RibbonDialogFrameBottom, GroupRibbon, "DialogFrameBottom", true)                                       \
    X(RibbonFormFrameLeft, GroupRibbon, "FormFrameLeft", true)                                               \
    X(RibbonDialogFrameLeft, GroupRibbon, "DialogFrameLeft", true)                                           \
    X(RibbonFormFrameRight, GroupRibbon, "FormFrameRight", true)                                             \
    X(RibbonDialogFrameRight, GroupRibbon, "DialogFrameRight", true)                                         \
    X(RibbonTab, GroupRibbon, "Tab", true)                                                                   \
    X(RibbonTabPanel, GroupRibbon, "TabPanel", true)                                                         \
    X(RibbonTabGroupButton, GroupRibbon, "TabGroupButton", true)                                             \
    X(RibbonTabGroup, GroupRibbon, "TabGroup", true)                                                         \
    X(RibbonTabGroupCaption, GroupRibbon, "TabGroupCaption", true)                                           \
    X(RibbonDropDownGalleryBackground, GroupRibbon, "DropDownGalleryBackground", true)                       \
    X(RibbonInRibbonGalleryButtonDown, GroupRibbon, "InRibbonGalleryButtonDown", true)                       \
    X(RibbonInRibbonGalleryButtonDropDown, GroupRibbon, "InRibbonGalleryButtonDropDown", true)               \
    X(RibbonInRibbonGalleryButtonUp, GroupRibbon, "InRibbonGalleryButtonUp", true)                           \
    X(RibbonDropDownGalleryGroupHeader, GroupRibbon, "DropDownGalleryGroupHeader", true)                     \
    X(RibbonInRibbonGalleryPane, GroupRibbon, "InRibbonGalleryPane", true)                                   \
    X(RibbonDropDownGallerySizePanel, GroupRibbon, "DropDownGallerySizePanel", true)                         \
    X(RibbonDropDownGallerySizeGrip, GroupRibbon, "DropDownGallerySizeGrip", true)                           \
    X(RibbonTabBackground, GroupRibbon, "TabBackground", true)                                               \
    X(RibbonButton, GroupRibbon, "Button", true)                                                             \
    X(RibbonSplitButtonLeft, GroupRibbon, "SplitButtonLeft", true)                                           \
    X(RibbonSplitButtonRight, GroupRibbon, "SplitButtonRight", true)                                         \
    X(RibbonLargeButton, GroupRibbon, "LargeButton", true)                                                   \
    X(RibbonLargeSplitButtonTop, GroupRibbon, "LargeSplitButtonTop", true)                                   \
    X(RibbonLargeSplitButtonBottom, GroupRibbon, "LargeSplitButtonBottom", true)                             \
    X(RibbonButtonArrow, GroupRibbon, "ButtonArrow", true)                                                   \
    X(RibbonButtonGroup, GroupRibbon, "ButtonGroup", true)                                                   \
    X(RibbonStatusBarBackground, GroupRibbon, "StatusBarBackground", true)                                   \
    X(RibbonStatusBarButton, GroupRibbon, "StatusBarButton", true)                                           \
    X(RibbonStatusBarSeparator, GroupRibbon, "StatusBarSeparator", true)                                     \
    X(RibbonQATInRibbonBackground, GroupRibbon, "QATInRibbonBackground", true)                               \
    X(RibbonQATAboveBackground, GroupRibbon, "QATAboveBackground", true)                                     \
    X(RibbonQATBelowBackground, GroupRibbon, "QATBelowBackground", true)                                     \
    X(RibbonQATButtonGlyph, GroupRibbon, "QATButtonGlyph", true)                                             \
    X(RibbonQATOverflow, GroupRibbon, "QATOverflow", true)                                                   \
    X(RibbonQATCustomizeButton, GroupRibbon, "QATCustomizeButton", true)                                     \
    X(RibbonButtonGroupButton, GroupRibbon, "ButtonGroupButton", true)                                       \
    X(RibbonButtonGroupSeparator, GroupRibbon, "ButtonGroupSeparator", true)                                 \
    X(RibbonTabGroupLeftScrollButton, GroupRibbon, "TabGroupLeftScrollButton", true)                         \
    X(RibbonTabGroupRightScrollButton, GroupRibbon, "TabGroupRightScrollButton", true)

// Looked up after the ribbon values and just before the screen-tip colours, from GroupCommon and
// GroupEditors.
#define VZ_SKIN_INFO_LAST(X)                                                                                 \
    X(SizeGrip, GroupCommon, "SizeGrip", true)                                                               \
    X(CommonSplitter, GroupCommon, "Splitter", true)                                                         \
    X(CommonSplitterHorz, GroupCommon, "SplitterHorz", true)                                                 \
    X(TrackBarTrack, GroupEditors, "TrackBarTrack", true)                                                    \
    X(TrackBarTrackVert, GroupEditors, "TrackBarTrackVert", true)                                            \
    X(TrackBarThumb, GroupEditors, "TrackBarThumb", true)                                                    \
    X(TrackBarThumbUp, GroupEditors, "TrackBarThumbUp", true)                                                \
    X(TrackBarThumbBoth, GroupEditors, "TrackBarThumbBoth", true)                                            \
    X(TrackBarThumbVert, GroupEditors, "TrackBarThumbVert", true)                                            \
    X(TrackBarThumbVertUp, GroupEditors, "TrackBarThumbVertUp", true)                                        \
    X(TrackBarThumbVertBoth, GroupEditors, "TrackBarThumbVertBoth", true)

// Colour references looked up at the end: field, owner field, name.
#define VZ_SKIN_INFO_FINAL_COLORS(X)                                                                         \
    X(BarsDisabledTextColor, GroupBars, "DisabledTextColor")                                                 \
    X(DockingTabHeaderTextColor, GroupDocking, "TabHeaderTextColor")                                         \
    X(DockingTabHeaderTextColorActive, GroupDocking, "TabHeaderTextColorActive")                             \
    X(SchedulerNavigatorColor, GroupScheduler, "NavigatorColor")                                             \
    X(PageControlTextColor, PageControlTabHeader, "TextColor")                                               \
    X(PageControlTextColorSelected, PageControlTabHeader, "TextColorSelected")                               \
    X(PageControlTextColorDisabled, PageControlTabHeader, "TextColorDisabled")                               \
    X(PageControlTextColorHot, PageControlTabHeader, "TextColorHot")                                         \
    X(EditorsBackgroundColor, GroupEditors, "BackgroundColor")                                               \
    X(EditorsBackgroundDisabledColor, GroupEditors, "BackgroundDisabledColor")                               \
    X(EditorsTextColor, GroupEditors, "TextColor")                                                           \
    X(EditorsTextDisabledColor, GroupEditors, "TextDisabledColor")

// Looked up by name on the skin itself rather than on a group or element, and only when there is a
// skin. Found colours are marked 1; missing ones stay nil and get no placeholder.
#define VZ_SKIN_INFO_SKIN_COLORS(X)                                                                          \
    X(ContainerBorderColor, "ContainerBorderColor")                                                          \
    X(ContainerHighlightBorderColor, "ContainerHighlightBorderColor")                                        \
    X(ContentColor, "ContentColor")                                                                          \
    X(ContentEvenColor, "ContentEvenColor")                                                                  \
    X(ContentOddColor, "ContentOddColor")                                                                    \
    X(ContentTextColor, "ContentTextColor")                                                                  \
    X(DockControlHiddenBarTextColor, "DockControlHiddenBarTextColor")                                        \
    X(HeaderBackgroundColor, "HeaderBackgroundColor")                                                        \
    X(HeaderBackgroundTextColor, "HeaderBackgroundTextColor")                                                \
    X(LayoutControlColor, "LayoutControlColor")                                                              \
    X(SelectionColor, "SelectionColor")                                                                      \
    X(SelectionTextColor, "SelectionTextColor")

// A scroll-bar part: the element and the image index it is drawn with.
class TdxSkinScrollInfo : public TObject {
public:
    VZ_CLASS(TdxSkinScrollInfo, TObject)
    TdxSkinScrollInfo(TdxSkinElement* element, int imageIndex) : Element(element), ImageIndex(imageIndex) {}
    // Renders the element with the caller's index; false when there is no element.
    bool Draw(HDC dc, const TRect& r, int imageIndex, TdxSkinElementState state);

    // Nil for part 0 of each orientation; for the other parts, the element that ScrollBarParts was
    // built from.
    TdxSkinElement* Element;
    // Vertical arrow parts get 0 and 1, horizontal arrow parts get 2 and 3, and every other part
    // gets 0. Draw renders with the index it is passed, so this value is for callers to hand in.
    int ImageIndex;
};

class TdxSkinInfo;
// The info with its pending lookups run (CheckInfo); nil stays nil.
template <class T> T* CheckedSkinInfo(T* info);

// Follows its skin through two callbacks: SkinChanged redoes the lookups, and SkinContentBuilt
// runs the lookups put off while content was pending. GetSkin hands the skin out through the
// info-source interface.
class TdxSkinInfo : public TcxIUnknownObject,
                    public IdxSkinInfoSource,
                    public IdxSkinChangeListener,
                    public IdxSkinContentListener {
public:
    VZ_CLASS(TdxSkinInfo, TcxIUnknownObject)
    // Takes ownership of the skin.
    explicit TdxSkinInfo(TdxSkin* skin);
    // Detaches from the skin and resets every reference, then deletes the skin.
    ~TdxSkinInfo() override;

    // Resets first, then looks up every list in its fixed order. SkinChanged can start it again
    // while a run is still going, which is why the scroll-bar parts are freed before they are
    // built.
    virtual void InitializeInfo();
    // Frees only the owned scroll-bar parts and leaves the other references to the next reset or
    // lookup.
    virtual void FinalizeInfo();
    // Runs the lookups left for the first use: a skin whose content waits to be built is looked
    // up when something first asks for this info, not when it is given to it.
    void CheckInfo() {
        // Unless the flag is set there is nothing to do, so repeated calls cost a single test.
        if (infoPending_) RunPendingLookups();
    }
    // True from a SetSkin or change made while the content was pending, until the lookups run
    // without throwing.
    bool InfoPending() const { return infoPending_; }
    void SkinChanged(TdxSkin* skin) override;
    // Runs the put-off lookups as soon as the skin reports its content built, rather than waiting
    // for the first use.
    void SkinContentBuilt(TdxSkin*) override { CheckInfo(); }
    TdxSkin* GetSkin() override { return Skin; }
    // Passing the current skin does nothing. A previous skin is detached but not deleted, and the
    // new one is listened to before its lookups run.
    void SetSkin(TdxSkin* skin);

    // Nil without a skin. A missing name adds a placeholder group marked 2.
    TdxSkinControlGroup* GetGroup(const AnsiString& name);
    // addPlaceholder decides whether a missing name adds a placeholder element or gives nil. A nil
    // group always gives nil.
    TdxSkinElement* GetElement(TdxSkinControlGroup* group, const AnsiString& name, bool addPlaceholder);
    // This getter and the next two give nil when the owner or name is missing, throw EInvalidCast
    // when the named property has another type, and mark found properties 1.
    TdxSkinColor* GetColor(TdxSkinPersistent* owner, const AnsiString& name);
    TdxSkinIntegerProperty* GetIntegerProperty(TdxSkinPersistent* owner, const AnsiString& name);
    TdxSkinBooleanProperty* GetBooleanProperty(TdxSkinPersistent* owner, const AnsiString& name);
    // clDefault when the owner or colour is missing. The colour is not marked.
    TColor GetColorValue(TdxSkinPersistent* owner, const AnsiString& name);
    // defaultValue when the owner or property is missing. The property is not marked.
    int GetIntegerValue(TdxSkinPersistent* owner, const AnsiString& name, int defaultValue = 0);
    // Adds the element with a red-cross picture and marks it 2, which later lookups keep.
    TdxSkinElement* AddPlaceholderElement(TdxSkinControlGroup* group, const AnsiString& name);
    // Adds the group to the skin and marks it 2. Skin must not be nil.
    TdxSkinControlGroup* AddPlaceholderGroup(const AnsiString& name);

    // Owned by this object and deleted in the destructor. Every lookup starts from it or from an
    // owner found through it.
    TdxSkin* Skin = nullptr;

// Each list entry becomes a nil-initialised field. Only the first argument is used here, so the
// same list can carry lookup arguments for other expansions.
#define VZ_FIELD(field, ...) TdxSkinControlGroup* field = nullptr;
    VZ_SKIN_INFO_GROUPS(VZ_FIELD)
#undef VZ_FIELD
#define VZ_FIELD(field, ...) TdxSkinElement* field = nullptr;
    VZ_SKIN_INFO_BARS(VZ_FIELD)
    VZ_SKIN_INFO_DOCKING(VZ_FIELD)
    VZ_SKIN_INFO_BUTTONS(VZ_FIELD)
    VZ_SKIN_INFO_GROUP_PANELS(VZ_FIELD)
    VZ_SKIN_INFO_GRID_LINES(VZ_FIELD)
    VZ_SKIN_INFO_NAVIGATION(VZ_FIELD)
    VZ_SKIN_INFO_NAVIGATORS(VZ_FIELD)
    VZ_SKIN_INFO_SCHEDULER(VZ_FIELD)
    VZ_SKIN_INFO_HEADERS(VZ_FIELD)
    VZ_SKIN_INFO_PAGE_CONTROL(VZ_FIELD)
    VZ_SKIN_INFO_PROGRESS(VZ_FIELD)
    VZ_SKIN_INFO_SCROLL_BARS(VZ_FIELD)
    VZ_SKIN_INFO_RIBBON(VZ_FIELD)
    VZ_SKIN_INFO_LAST(VZ_FIELD)
#undef VZ_FIELD
    TdxSkinElement* FormContent = nullptr;
// Both colour lists declare TdxSkinColor references, which stay nil when a name is missing because
// colours get no placeholders.
#define VZ_FIELD(field, ...) TdxSkinColor* field = nullptr;
    VZ_SKIN_INFO_FINAL_COLORS(VZ_FIELD)
    VZ_SKIN_INFO_SKIN_COLORS(VZ_FIELD)
#undef VZ_FIELD

    // Colours looked up in the steps.
    TdxSkinColor* FormTextColorInactive = nullptr;
    // Like FormTextColorInactive, it is read from GroupForm by InitializeFormInfo.
    TdxSkinColor* FormTextShadowColor = nullptr;
    // Looked up only when CommonButton exists, which without a skin it does not.
    TdxSkinColor* ButtonDisabledText = nullptr;
    // Both screen-tip colours are read from the ScreenTipWindow element of the bars step.
    TdxSkinColor* ScreenTipItem = nullptr;
    TdxSkinColor* ScreenTipTitleItem = nullptr;
    // Read from the SchedulerAppointment element, as SchedulerAppointmentBorderSize is.
    TdxSkinColor* SchedulerAppointmentSeparatorColor = nullptr;
    // Read from GroupRibbon inside InitializeRibbonValues.
    TdxSkinColor* RibbonAppMenuExtraPaneColor = nullptr;
    // Properties.
    TdxSkinIntegerProperty* SchedulerAppointmentBorderSize = nullptr;
    // Both NavPane properties come from the NavPaneCaption element and stay nil when it lacks
    // them.
    TdxSkinIntegerProperty* NavPaneCaptionHeight = nullptr;
    TdxSkinIntegerProperty* NavPaneCaptionFontSize = nullptr;
    // RibbonFormCaption's FontDelta, kept as a property reference. FormCaptionFontDelta below is
    // read from the form caption and floored at 1.
    TdxSkinIntegerProperty* RibbonCaptionFontDelta = nullptr;
    // The QAT fields come in pairs, one read from the above-ribbon background element and one from
    // the in-ribbon background element.
    TdxSkinBooleanProperty* RibbonQATAboveBackgroundDisplayCustomizeButtonOutsideQAT = nullptr;
    TdxSkinIntegerProperty* RibbonQATAboveBackgroundIndentBeforeCustomizeButton = nullptr;
    TdxSkinBooleanProperty* RibbonQATInRibbonBackgroundDisplayCustomizeButtonOutsideQAT = nullptr;
    TdxSkinIntegerProperty* RibbonQATInRibbonBackgroundIndentBeforeCustomizeButton = nullptr;
    // Values.
    TColor DockWindowCaptionInactiveCaptionTextColor = clDefault;
    // The docking integers are read from GroupDocking and are 0 when missing.
    int DockingActiveTabHeaderDownGrow = 0;
    int DockingActiveTabHeaderHGrow = 0;
    int DockingActiveTabHeaderUpGrow = 0;
    // The page-control integers are read from GroupPageControl and are 0 when missing.
    int PageControlRowIndentFar = 0;
    int PageControlRowIndentNear = 0;
    int PageControlSelectedHeaderDownGrow = 0;
    int PageControlSelectedHeaderHGrow = 0;
    int PageControlSelectedHeaderUpGrow = 0;
    int PageControlHeaderDownGrow = 0;
    // The three ribbon integers are read only when GroupRibbon exists; otherwise they stay 0.
    int RibbonFormAppButtonRightIndent = 0;
    int RibbonQATInRibbonBackgroundOffset = 0;
    int RibbonTabHeaderDownGrow = 0;
    // Ribbon colour values are clDefault when the owner or colour is missing.
    TColor RibbonButtonDisabled = clDefault;
    TColor RibbonFormCaptionTextColorInactive = clDefault;
    TColor RibbonCaptionTextColorInactive = clDefault; // the same value, kept twice for the painters
    TColor RibbonDocumentNameTextColor = clDefault;
    TColor RibbonTabTextColorSelected = clDefault;
    TColor RibbonStatusBarButtonTextColor = clDefault;
    TColor RibbonStatusBarButtonTextColorHot = clDefault;
    TColor RibbonStatusBarButtonTextColorDisabled = clDefault;
    // The last three are the ribbon elements' own text colours, clDefault when the element is nil.
    TColor RibbonFormCaptionTextColor = clDefault;
    TColor RibbonTabTextColor = clDefault;
    TColor RibbonButtonTextColor = clDefault;

    // Derived tables.
    TdxSkinElement* EditButtonGlyphs[8] = {};
    TdxSkinElement* FormFrames[2][4] = {}; // [small, normal][left, caption, right, bottom]
    // Indexed [small, normal][slot]. Small fills only slot 5, normal fills slots 1 to 5, and slot
    // 0 stays nil for both.
    TdxSkinElement* FormCaptionButtons[2][6] = {};
    // For each kind, the left and right frame widths and the bottom frame height; top is never set
    // and stays 0.
    TRect FormFrameSizes[2] = {};
    // At least 1 after a lookup with a skin, and 1 after a reset.
    int FormCaptionFontDelta = 1;
    // Freed and rebuilt on every lookup; all nil when there is no skin.
    TdxSkinScrollInfo* ScrollBarParts[2][6] = {}; // [vertical, horizontal][part], owned

private:
    // Set while lookups wait for the skin's content and cleared when they run.
    bool infoPending_ = false;

    // Initialises now, or leaves the lookups to CheckInfo while the skin's content is pending.
    void InitializeOrDefer();
    // Called only from CheckInfo, and only when the flag is set.
    void RunPendingLookups();
    // Every reference, array and derived value back to nil or its default.
    void ResetInfo();
    // Deletes each part and sets its slot to nil, so repeated calls are harmless.
    void FreeScrollBarParts();
    // Sets FormContent, which the page-control and scroll-bar steps read afterwards.
    void InitializeFormInfo();
    // Reads from ribbon elements, so it must follow the ribbon list.
    void InitializeRibbonValues();
    // Frees any existing parts first, then builds six parts per orientation from the scroll-bar
    // elements.
    void InitializeScrollBarParts();
};

// Nil is returned unchanged. Otherwise any pending lookups run first, so the returned info's
// references are filled in.
template <class T> T* CheckedSkinInfo(T* info) {
    if (info) info->CheckInfo();
    return info;
}
