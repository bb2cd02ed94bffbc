// The statistics popup after a won level or blast game: five numbers counted up one after another
// with an explosion beside each, a stamp for an expert result, and Continue to the map, the valley
// screen or an episode's comics.
#pragma once

#include "dialogs/NDialog.h"
#include "game/interface/MoveableItemsArray.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/NSignalsGenerator.h"
#include "tavro/effects/xml/IXmlEffectListener.h"

#include <array>
#include <memory>
#include <string>

namespace Kit {

class NText;
class StatisticsDlg;
class XmlEffect;

// The transparent full-screen layer on which the explosions play; presses pass through it.
class NStatisticsField : public Widget, public NControl
{
public:
    NStatisticsField(const std::string& id, StatisticsDlg* owner);
    ~NStatisticsField() override = default;

    // A particle explosion ("ExplosionStat") at the screen position.
    void AddExplosion(float atX, float atY);
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;

    StatisticsDlg* owner = nullptr; // not owned
    MoveableItemsArray explosions;

private:
    bool OwnerShown() const;
};

class StatisticsDlg : public NDialog, public IXmlEffectListener
{
public:
    // Plays "SND_STATISTICS", starts the count and (expert time on a board level) the stamp. When
    // the result could not be stored, the line under the values says so, with the file and why.
    StatisticsDlg(AppBase* app, int32_t levelNumber);
    // The stamp and the count before the base.
    ~StatisticsDlg() override;

    // Closes the popup, stops every sound and leads on: the map, the valley screen or comics.
    void Continue();
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    // A press shows the final values at once (the dialog gets presses only when "movable").
    using Dialog::OnMouseDown;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    void OnButtonClicked(ButtonWidget* button) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;

    // Minutes and seconds of the milliseconds, "%02d:%02d".
    static std::wstring FormatTime(uint32_t milliseconds);

    int32_t mLevelNumber = 0;
    bool mBlast = false;
    bool mExpertTime = false;
    std::array<NText*, 5> mValues{}; // resources, buildings, time, score, total
    NSignalsGenerator mCount;
    std::unique_ptr<XmlEffect> mStamp;
    NStatisticsField* mField = nullptr; // owned by the control table

private:
    // The text of value k (0 to 4) as its "_c" signal shows it.
    std::wstring ValueText(int k) const;
    NText* FindText(const std::string& id) const;
};

} // namespace Kit
