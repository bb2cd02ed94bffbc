// A wild animal on the board. It stands facing the castle and blocks the player's orders; every
// press on it (Kick) raises the bar over it, the bar drains slowly, and once the bar is nearly full
// the animal runs off the screen.
#pragma once

#include "game/interface/SimpleProgressBar.h"
#include "game/items/LevelItem.h"

#include "effects/NPyroEffect.h"
#include "tavro/IGenerateListener.h"
#include "tavro/NGenerateTimer.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Kit {

class Animal : public LevelItem, public IGenerateListener
{
public:
    // How fast the bar drains: a share of the bar per second.
    static constexpr double kDrainPerSecond = 0.12;
    // The fill at which the animal gives up (the single-precision value, compared widened).
    static constexpr float kDrivenOffFill = 0.9f;
    // How far the run-off script carries the picture sideways, and the middle of the screen that
    // decides the side.
    static constexpr float kRunOffDistance = 1224.0f;
    static constexpr int32_t kScreenMiddle = 512;

    // Kind "ANIMAL", a softer hover highlight, the born effect named but not loaded, the vertical
    // bar and the leave timer (50 ms, no first delay).
    Animal();
    ~Animal() override;

    // The level item's set-up, then the shots count of the board's animals manager (which must
    // exist), the bar's offsets "bar_x", "bar_y" and its pictures; the bar starts empty.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // The item, the born effect at the click-box centre, the leave timer and the bar: driven off
    // at a fill of 0.9 or more, else the bar drains.
    void Update(int32_t elapsedMs) override;
    // A press: the bar rises by one shot (no clamping here) and "SND_ANIMAL_KICK" plays.
    virtual void Kick();
    // The script "animal_in" and the born effect.
    void PlayAppear();
    // Sequence 1 (facing right) when the column lies right of the animal's own, else 0.
    void FaceTowards(int32_t row, int32_t column);
    // The leave timer fired: the action completes and the animal runs off.
    void OnLeaveTimer();
    void OnGenerate() override { OnLeaveTimer(); }
    // The running picture centred where the standing one was, the script "animal_out" towards the
    // nearer side of the screen, event 60 and "SND_ANIMAL_OUT".
    void RunOff();
    // The end of "animal_out" with "stop" sends event 61; other completions are ignored.
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;

    // The item's own cell, not the bottom row of its footprint.
    void GetDrawCell(std::pair<int32_t, int32_t>& cell) const override;
    // Only a standing animal can be hit.
    bool HitTest(int32_t atX, int32_t atY) const override;
    bool IsAccessible() const override { return true; }
    // The born effect, the standing animal and the bar.
    void Draw(Graphics& g) override;
    // The bar while standing; the running animal, over everything else.
    void DrawOverlay(Graphics& g) override;
    // The bar centred at the item's position plus the bar offsets; the fraction is not used.
    void DrawProgressBar(Graphics& g, float fraction) override;
    // The level item's action completes, and the animal is no longer active.
    void CompleteAction() override;
    // The hover tooltip of the item, always an ordinary one.
    TooltipText GetTooltip(bool clicked) override;

    NPyroEffect bornEffect;
    int32_t shotsCount = 0;
    SimpleProgressBar bar; // its progress is the fill
    int32_t barOffsetX = 0;
    int32_t barOffsetY = 0;
    NGenerateTimer leaveTimer;
};

} // namespace Kit
