// The world map field.
#include "dialogs/NMapField.h"

#include "dialogs/Dot.h"
#include "dialogs/NDialog.h"
#include "dialogs/NTooltipField.h"
#include "dialogs/ProfileManager.h"
#include "effects/NPyroEffect.h"
#include "game/IGameApp.h"
#include "game/LevelData.h"
#include "game/NPlayer.h"
#include "game/TemplateMap.h"
#include "game/WaterBG.h"
#include "game/items/LevelItem.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/sys/Excerpt.h"
#include "tavro/FatalDataError.h"
#include "tavro/IDialog.h"
#include "tavro/XmlAttribute.h"
#include "tavro/XmlLoad.h"
#include "tavro/effects/SignEffect.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Kit {
namespace {

// Builds and runs the world map. The constructor reads the map file into points and decorations,
// makes a dot per point with a look taken from the profile, then places the arrow, volcanoes and
// ribbon. Mouse input goes through FindDotAt to the hover, tooltip and selection methods, and a
// double click is handed to the owner dialog as a signal. The list of points keeps the file's
// order, so index i is level i + 1, while the dots are sorted by y and have to be matched by their
// number. SelectCurrentDot reads what RebuildDots fills and must run after it.
ProfileManager* Profiles()
{
    IGameApp* game = GetGameApp();
    return game ? game->GetProfileManager() : nullptr;
}

// Levels count from 1 here, while a dot's number counts from 0, so callers add 1. Without a
// profile manager the state is 0, which is shown as incomplete.
int32_t RecordState(int32_t level)
{
    ProfileManager* profiles = Profiles();
    return profiles ? profiles->mProfile.GetRecord(level).GetState() : 0;
}

// A decimal float from the start of the text; 0 when there is none, and for values that are not
// finite or lie outside the integer range (the dot's place is a whole number).
float ReadFloat(const char* text)
{
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // strtof leaves end at the start when it finds no number. The bound matters because
    // RebuildDots casts the value to int32_t, which is undefined outside that type's range; 1.0e9
    // plus the board offset still fits.
    if (end == text || !std::isfinite(value) || std::fabs(value) > 1.0e9f)
        return 0.0f;
    return value;
}

} // namespace

std::string NMapField::sMapFile = "res/xml/levels/map.xml";

// SetBounds has to come before the ribbon is set up, because the ribbon copies mWidth and mHeight.
// The arrow must exist before SelectCurrentDot, which starts or stops it.
NMapField::NMapField(IDialog* owner, const std::string& id) : NControl(SharedPtr<XmlControl>(), owner)
{
    mName = id;
    mHasTransparentParts = true;
    water = std::make_unique<WaterBG>();
    arrow = std::make_unique<SignEffect>(0.0f);
    arrow->mBlinking = true;
    arrow->SetImage(gApp->mResourceManager->GetImageThrow("IMAGE_MAP_ARROW").GetImage());
    arrow->mAnimated = true;
    SetBounds(0, 0, 1024, 768);
    mClip = false;
    water->Init(LookupImage("IMAGE_MAP_BG", true), LookupImage("IMAGE_MAP_ALPHA", true), true);
    water->causticAlpha = 80;
    water->textureOn = false;
    RebuildDots();
    SelectCurrentDot();
    static constexpr float kVolcanoes[2][2] = {{865.0f, 519.0f}, {890.0f, 554.0f}};
    for (int i = 0; i < 2; ++i) {
        volcanoes[i] = std::make_unique<NPyroEffect>();
        volcanoes[i]->Init("Volcano", kVolcanoes[i][0], kVolcanoes[i][1]);
        volcanoes[i]->Start();
    }
    // The dialog takes ownership through the SharedPtr and tooltipField stays a plain pointer. An
    // owner that is no NDialog cannot take the field, so it is deleted at once and the pointer set
    // to null, which HideTooltip and ShowTooltip check for.
    auto* tips = new NTooltipField(owner, "idTipsField");
    tooltipField = tips;
    if (auto* dialog = dynamic_cast<NDialog*>(owner))
        dialog->AppendControl(SharedPtr<NControl>(tips), "idTipsField");
    else
        tooltipField = nullptr, delete tips;
    ProfileManager* profiles = Profiles();
    const int32_t finished = profiles ? profiles->GetFinishedLevelCount() : 0;
    ribbon.font = gApp->mResourceManager->GetFontThrow("FONT_MENU_BROWN_14");
    ribbon.areaWidth = mWidth;
    ribbon.areaHeight = mHeight;
    ribbon.Show(0, 512.0f, 717.0f, SubstituteNumber(LookupString("MAP_LEVELNUMBER_RIBBON"), finished));
    if (finished == 0) {
        ribbon.ClearImage();
        ribbon.visible = false;
    }
}

// Dots and decorations are released before levelData, which holds the templates the decorations
// were looked up in. The tooltip field is left alone, since the dialog's control table owns it.
NMapField::~NMapField()
{
    arrow.reset();
    water.reset();
    volcanoes[0].reset();
    volcanoes[1].reset();
    tooltipDot.Reset();
    dots.clear();
    items.clear();
    levelData.Reset();
}

// A field without a parent dialog, or whose dialog has no widget, counts as not shown, so it
// neither moves nor draws.
bool NMapField::OwnerShown() const
{
    const Widget* dialog = mParentDialog ? mParentDialog->GetWidget() : nullptr;
    return dialog && dialog->mVisible;
}

// The top element is taken whatever its name. A missing "items" or "dots" gives a null pugixml
// node, so its loop simply does not run and the list stays empty.
MapFileContent NMapField::ReadMapDocument(const pugi::xml_node& root)
{
    MapFileContent content;
    const pugi::xml_node map = root.first_child();
    for (pugi::xml_node item = map.child("items").first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element)
            continue;
        MapFileContent::Decoration decoration;
        decoration.x = XmlAttribute::ParseInt(item.attribute("x").value());
        decoration.y = XmlAttribute::ParseInt(item.attribute("y").value());
        decoration.name = item.attribute("name").value();
        content.decorations.push_back(std::move(decoration));
    }
    const pugi::xml_node first = map.child("dots").child("point");
    content.hasPoints = bool(first);
    // next_sibling is called without a name, so any element after the first "point" counts as a
    // point too. With the children a, point, b the result is two points: a is passed over and b is
    // taken.
    for (pugi::xml_node point = first; point; point = point.next_sibling()) {
        if (point.type() != pugi::node_element)
            continue;
        content.points.emplace_back(ReadFloat(point.attribute("x").value()), ReadFloat(point.attribute("y").value()));
    }
    return content;
}

// Parses the file afresh and needs no NMapField object. The points are counted before LoadPoints
// applies its limit: 38 points for 40 levels give the message, 41 points give an empty string.
std::string NMapField::CampaignFault(size_t levels)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = LoadXmlDocument(document, sMapFile);
    if (!result)
        return XmlLoadErrorText(sMapFile, result);
    const size_t count = ReadMapDocument(document).points.size();
    if (count >= levels)
        return std::string();
    return sMapFile + ": the map has " + std::to_string(count) + " points (\"dots\"), the campaign needs " +
           std::to_string(levels);
}

bool NMapField::CellOnMap(int32_t column, int32_t row)
{
    return column >= 0 && column < LevelData::kGridColumns && row >= 0 && row < LevelData::kGridRows;
}

// The templates go into a new LevelData first, because the decorations are looked up there by
// name. A file that does not parse is only traced; in the constructor's call both lists are still
// empty then, and the map comes up without dots.
void NMapField::LoadPoints()
{
    levelData = SharedPtr<LevelData>(new LevelData());
    LoadTemplates(*levelData);
    pugi::xml_document document;
    const pugi::xml_parse_result result = LoadXmlDocument(document, sMapFile);
    if (!result) {
        TraceToFile(XmlLoadErrorText(sMapFile, result) + "; the map has no points");
        return;
    }
    const MapFileContent content = ReadMapDocument(document);
    items.clear();
    for (const MapFileContent::Decoration& decoration : content.decorations) {
        // A cell off the grid costs just this decoration and a trace line, whereas a name that no
        // template has, checked below, is a fatal data error.
        if (!CellOnMap(decoration.x, decoration.y)) {
            TraceToFile(sMapFile + ": the decoration '" + plat::ExcerptCp1251(decoration.name) +
                        "' at cell " + std::to_string(decoration.x) + ", " + std::to_string(decoration.y) +
                        " lies off the map and is left out");
            continue;
        }
        SharedPtr<LevelItem> item = FindTemplate(*levelData, nullptr, false, decoration.name);
        if (!item)
            FatalDataError("NMapField::LoadPoints Invalid LevelItem in XML");
        item->SetBoard(nullptr);
        item->SetCell(decoration.x, decoration.y);
        item->inLevel = false;
        item->drawScale = 0.5f;
        items.push_back(item);
    }
    // OnDraw paints in list order, so items in lower rows cover those behind them. The stable sort
    // keeps the file's order within a row.
    std::stable_sort(items.begin(), items.end(),
                     [](const SharedPtr<LevelItem>& a, const SharedPtr<LevelItem>& b) { return a->cellRow < b->cellRow; });
    points.clear();
    if (!content.hasPoints)
        return;
    for (const auto& [x, y] : content.points) {
        // The test comes before the insertion, so a file with 42 points writes one trace line at
        // the 41st and leaves 40 in the list.
        if (points.size() == kMaxPoints) {
            TraceToFile(sMapFile + ": points after the " + std::to_string(kMaxPoints) +
                        "th are ignored (the profile holds " + std::to_string(kMaxPoints) + " levels)");
            break;
        }
        // The file gives y relative to the board, the field needs it from its own top: 100 becomes
        // 154. Decorations keep their board cells and are shifted in OnDraw instead.
        points.emplace_back(x, y + float(kBoardOffsetY));
    }
}

// The profile is loaded first because both the current level and the record states are read from
// it. Without a profile manager level 1 is current and the dots have the look of state 0.
void NMapField::RebuildDots()
{
    ProfileManager* profiles = Profiles();
    if (profiles)
        profiles->LoadProfile();
    currentLevel = profiles ? profiles->GetNextLevel() : 1;
    LoadPoints();
    dots.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        const int32_t number = int32_t(i);
        SharedPtr<Dot> dot(new Dot(number, int32_t(points[i].first), int32_t(points[i].second)));
        // The number counts from 0 and currentLevel from 1, so the current level itself is open:
        // with currentLevel 5 the dots 0 to 4 open, which are levels 1 to 5.
        dot->open = number < currentLevel;
        const int32_t state = RecordState(number + 1);
        // State 2 has a look of its own on every tenth level: number 9 is level 10 and gets
        // lookCels[3], number 8 is level 9 and gets lookCels[1].
        if (state == 1)
            dot->cel = dot->lookCels[2];
        else if (state == 2)
            dot->cel = (number + 1) % 10 == 0 ? dot->lookCels[3] : dot->lookCels[1];
        else
            dot->cel = dot->lookCels[0];
        dots.push_back(dot);
    }
    // Dots further down are drawn later and lie on top; FindDotAt relies on this order. From here
    // on a position in the list says nothing about the level.
    std::stable_sort(dots.begin(), dots.end(), [](const SharedPtr<Dot>& a, const SharedPtr<Dot>& b) { return a->y < b->y; });
}

void NMapField::SelectCurrentDot()
{
    const int32_t count = int32_t(points.size());
    for (const SharedPtr<Dot>& dot : dots)
        dot->selected = false;
    if (count == 0) {
        // Nothing to point at: the arrow stays hidden and nothing is selected.
        arrow->Stop();
        arrow->mAnimated = false;
        return;
    }
    // The current level can lie beyond a short map: level 40 on a map of 30 points gives index 39,
    // which is pulled back to 29, the last point.
    int32_t current = currentLevel - 1;
    if (current >= count)
        current = count - 1;
    if (current < 0)
        current = 0;
    arrowX = int32_t(points[size_t(current)].first) + 1;
    arrowY = int32_t(points[size_t(current)].second) - 1;
    ProfileManager* profiles = Profiles();
    // Capping by the number of points lets a short map count as completed: 35 finished levels on
    // 30 points give 30, and the arrow freezes on its last cel. With 12 of 40 finished it keeps
    // running.
    const int32_t finished = std::min(profiles ? profiles->GetFinishedLevelCount() : 0, count);
    if (finished < 40 && finished < count) {
        arrow->EnsureRunning();
        arrow->mAnimated = true;
    } else {
        arrow->Stop();
        arrow->mAnimated = false;
        arrow->SetLastCel();
    }
    // The dots are sorted by y, so the current one is found by its number and not by index.
    for (const SharedPtr<Dot>& dot : dots)
        if (dot->number == current)
            dot->selected = true;
}

SharedPtr<Dot> NMapField::GetSelectedDot() const
{
    for (const SharedPtr<Dot>& dot : dots)
        if (dot->selected)
            return dot;
    return SharedPtr<Dot>();
}

// Searches against the drawing order, so where dots overlap the one painted on top wins. The
// result is null when no dot is hit.
SharedPtr<Dot> NMapField::FindDotAt(int32_t atX, int32_t atY) const
{
    for (auto it = dots.rbegin(); it != dots.rend(); ++it)
        if ((*it)->Hits(atX, atY))
            return *it;
    return SharedPtr<Dot>();
}

int32_t NMapField::CountOpenDots() const
{
    return int32_t(std::count_if(dots.begin(), dots.end(), [](const SharedPtr<Dot>& dot) { return dot->open; }));
}

// The dot hovered before is noted while the flags are cleared, so the sound plays on entering a
// dot and not on each mouse move inside it. A null dot just clears the flags, after which entering
// the same dot sounds again.
void NMapField::SetHoveredDot(const SharedPtr<Dot>& dot)
{
    Dot* before = nullptr;
    for (const SharedPtr<Dot>& each : dots) {
        if (!before && each->hovered)
            before = each.Get();
        each->hovered = false;
    }
    if (!dot)
        return;
    if (dot.Get() != before)
        NPlayer::Instance()->PlaySound("SND_MAP_POINT_SEL");
    dot->hovered = true;
}

// The dot must not be null. The arrow keeps its place over the current level: it runs while that
// level is selected and rests on its last cel while another one is. Clearing the flags first keeps
// at most one dot selected.
void NMapField::SelectDot(const SharedPtr<Dot>& dot)
{
    const bool current = dot->number == currentLevel - 1;
    arrow->mBlinking = current;
    arrow->mAnimated = current;
    if (!current)
        arrow->SetLastCel();
    for (const SharedPtr<Dot>& each : dots)
        each->selected = false;
    dot->selected = true;
    NPlayer::Instance()->PlaySound("SND_MAP_POINT_CLICK");
}

std::wstring NMapField::MakeTooltipText(const Dot& dot) const
{
    const int32_t i = dot.number;
    ProfileManager* profiles = Profiles();
    const LevelRecord record = profiles ? profiles->mProfile.GetRecord(i + 1) : LevelRecord();
    const int32_t state = record.GetState();
    const std::wstring lineBreak = L"\r\n";
    const std::wstring head = LookupString("HEAD_COLOR");
    const std::wstring lines = LookupString("LINES_COLOR");
    // An episode has ten levels, and both numbers are shown from 1: dot number 17 gives episode 17
    // / 10 + 1 = 2 and level 17 % 10 + 1 = 8.
    std::wstring text = head + SubstituteNumber(LookupString("TOOLTIP_EPISODE_INDEX"), i / 10 + 1) + lineBreak + head +
                        SubstituteNumber(LookupString("TOOLTIP_LEVEL_INDEX"), i % 10 + 1);
    if (state == 2)
        text += lineBreak + lines + LookupString("TOOLTIP_LEVEL_EXPERT");
    else if (state == 0)
        text += lineBreak + lines + LookupString("TOOLTIP_LEVEL_INCOMPLETE");
    if (state != 0) {
        // The record holds milliseconds, and parts of a second are dropped: 125900 gives 125
        // seconds, shown as 2 minutes and 5 seconds. A part that is zero is left out, so a time
        // under one second leaves just the label.
        const int32_t seconds = int32_t(record.GetLevelTime() / 1000u);
        const int32_t minutes = seconds / 60;
        const int32_t rest = seconds - 60 * minutes;
        std::wstring time;
        if (minutes != 0)
            time += FormatString(L"%d %s ", minutes, LookupString("TIP_TIME_MINUTES").c_str());
        if (rest != 0)
            time += FormatString(L"%d %s", rest, LookupString("TIP_TIME_SECONDS").c_str());
        text += lineBreak + lines + FormatString(L"%s %s", LookupString("TIP_TIME").c_str(), time.c_str());
        text += lineBreak + lines + FormatString(L"%s %d", LookupString("TIP_SCORE").c_str(), record.GetScore());
    }
    return text;
}

// OnMouseMove calls this on each move over a dot; returning early for the same dot or text keeps
// the tooltip from being shown anew each time.
void NMapField::ShowDotTooltip(const SharedPtr<Dot>& dot)
{
    const std::wstring text = MakeTooltipText(*dot);
    if (tooltipDot.Get() == dot.Get() || text == tooltipText)
        return;
    tooltipText = text;
    tooltipDot = dot;
    ShowTooltip(Rect(dot->centerX, dot->centerY, dot->halfWidth, dot->halfHeight), text);
}

// The remembered dot and text have to be forgotten as well, or ShowDotTooltip would take the same
// dot as still shown and leave the tooltip hidden.
void NMapField::HideTooltip()
{
    tooltipText.clear();
    tooltipDot.Reset();
    if (tooltipField)
        tooltipField->tooltip.Hide();
}

void NMapField::ShowTooltip(const Rect& area, const std::wstring& text)
{
    if (tooltipField)
        tooltipField->ShowTooltip(area, text);
}

// One call stands for 10 ms. The tooltip is missing here because its field is a control of the
// dialog and steps itself.
void NMapField::OnUpdate()
{
    if (!OwnerShown())
        return;
    // A selected dot whose cel is 0 does not blink.
    for (const SharedPtr<Dot>& dot : dots)
        dot->blink.Update(10, dot->selected && dot->cel != 0);
    for (const SharedPtr<LevelItem>& item : items)
        item->UpdatePulse(10);
    water->Update(10);
    arrow->Update(10);
    for (auto& volcano : volcanoes)
        volcano->Step(10.0f);
    if (ribbon.IsActive())
        ribbon.Update(10);
}

void NMapField::OnDraw(Graphics* g)
{
    if (!OwnerShown())
        return;
    g->Translate(0, kBoardOffsetY);
    water->Draw(g);
    for (const SharedPtr<LevelItem>& item : items)
        item->Draw(*g);
    // The shift must be undone before the dots, arrow and ribbon, whose positions already count
    // from the top of the field. Leaving the method between the two calls would displace whatever
    // is drawn afterwards.
    g->Translate(0, -kBoardOffsetY);
    for (const SharedPtr<Dot>& dot : dots)
        dot->Draw(g);
    for (auto& volcano : volcanoes)
        if (volcano->loaded && volcano->active)
            volcano->DrawEmitters(g);
    arrow->Draw(g, float(arrowX), float(arrowY));
    if (ribbon.IsActive())
        ribbon.Draw(g);
}

void NMapField::OnMouseMove(int32_t atX, int32_t atY)
{
    const SharedPtr<Dot> dot = FindDotAt(atX, atY);
    if (dot) {
        SetHoveredDot(dot);
        ShowDotTooltip(dot);
    } else {
        SetHoveredDot(SharedPtr<Dot>());
        HideTooltip();
    }
}

void NMapField::OnMouseDown(int32_t atX, int32_t atY, int32_t button, int32_t clickCount)
{
    if (button != 0)
        return;
    const SharedPtr<Dot> dot = FindDotAt(atX, atY);
    if (!dot)
        return;
    // The signal carries the dot's number counted from 0, so a double click on level 5 sends "4".
    // Click counts above 2 do nothing.
    if (clickCount == 1)
        SelectDot(dot);
    else if (clickCount == 2 && mParentDialog)
        mParentDialog->OnControlSignal(this, "dot_doubleclick", std::to_string(dot->number));
}

void NMapField::OnChar(wchar_t ch)
{
    IGameApp* game = GetGameApp();
    if (!game || !game->IsDeveloperMode())
        return;
    ProfileManager* profiles = Profiles();
    switch (ch) {
    // 'A' opens the dots in memory alone: nothing is saved, and the next RebuildDots works out the
    // open flags again from the profile.
    case L'A':
        for (const SharedPtr<Dot>& dot : dots)
            dot->open = true;
        break;
    case L'Z':
        if (!profiles)
            return;
        for (int32_t level = 1; level <= 40; ++level) {
            // The record is a copy, so it has to be written back with SetRecord; its score and
            // time are carried over. The dots keep their old looks until RebuildDots runs.
            LevelRecord record = profiles->mProfile.GetRecord(level);
            record.SetState(2);
            profiles->mProfile.SetRecord(level, record);
        }
        profiles->SaveProfile();
        NPlayer::Instance()->PlaySound("SND_BONUS_ON_PANEL");
        break;
    case L'N':
        if (!profiles)
            return;
        for (int32_t level = 1; level <= 40; ++level) {
            LevelRecord record = profiles->mProfile.GetRecord(level);
            if (record.GetState() == 0) {
                record.SetState(2);
                profiles->mProfile.SetRecord(level, record);
                // Leaves just the loop, so one level is finished per key press. The profile is
                // saved and the sound played even when no level of state 0 was left.
                break;
            }
        }
        profiles->SaveProfile();
        NPlayer::Instance()->PlaySound("SND_RES_GENERATED");
        break;
    default:
        break;
    }
}

} // namespace Kit
