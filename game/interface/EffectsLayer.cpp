/*
 * Flies comets from the board to the panel and turns each arrival into an explosion and a message
 * to the game. A start method fills in the kind and the picture, then Launch adds the trail and
 * the motion and hands the comet to comets. UpdateEffects moves it until OnParticleDeath is called
 * back, which shifts the trail to bursts. The looping rocket sound is started with a comet and
 * stopped on its arrival.
 */
#include "game/interface/EffectsLayer.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/interface/ELParticle.h"
#include "game/managers/LevelManager.h"

#include "effects/NPyroEffect.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <cmath>
#include <numbers>

namespace Kit {

namespace {

constexpr float kLayerWidth = 1024.0f;
constexpr float kLayerHeight = 768.0f;
constexpr float kScreenMiddleY = 384.0f;
constexpr float kAttraction = 1500.0f;
constexpr float kDamping = 0.98f;
constexpr float kSway = 16.0f;
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

// The bonus icons, one row per kind; a missing strip leaves the comet without a picture.
Image* BonusIcons()
{
    if (!gApp || !gApp->mResourceManager) return nullptr;
    return LookupImage("IMG_SH_BONUS", false);
}

void PlaySoundNamed(const char* name)
{
    NPlayer::Instance()->PlaySound(name);
}

} // namespace

EffectsLayer::EffectsLayer()
{
    SetBounds(0, 0, int32_t(kLayerWidth), int32_t(kLayerHeight));
    mMouseVisible = false;
}

EffectsLayer::~EffectsLayer()
{
    comets.Clear();
    bursts.Clear();
}

void EffectsLayer::UpdateEffects(int elapsedMs)
{
    comets.Update(elapsedMs);
    bursts.Update(elapsedMs);
}

void EffectsLayer::OnDraw(Graphics* g)
{
    comets.Draw(g);
    bursts.Draw(g);
}

namespace {

// The launch common to both kinds, after the particle's kind and its picture are set.
void Launch(EffectsLayer* layer, ELParticle* comet, const char* trailName, FPoint from, FPoint to)
{
    auto* trail = new NPyroEffect();
    trail->Init(trailName, 0.0f, 0.0f);
    trail->Start();
    comet->carried = trail;
    comet->deathListener = layer;
    // Turns a board y into a layer y: a board point at y 300 starts at 358.
    const float startY = from.y + EffectsLayer::kBoardOffsetY;
    comet->startX = from.x;
    comet->startY = startY;
    trail->x = from.x;
    trail->y = startY;
    comet->targetX = to.x;
    comet->targetY = to.y;
    // Gives a launch speed from 350 to 525.
    const float speed = RandomFloat(10.0f, 15.0f) * 35.0f;
    // Upwards from the lower half of the screen, downwards from the upper half.
    float angle = -RandomFloat(0.0f, 180.0f) * kDegrees;
    if (kScreenMiddleY > startY) angle = -angle;
    comet->startVx = std::cos(angle) * speed;
    comet->startVy = std::sin(angle) * speed;
    comet->ax = comet->ay = 0.0f;
    comet->attraction = kAttraction;
    comet->damping = kDamping;
    comet->startAngle = comet->angularVelocity = comet->scaleSpeed = comet->fadeInSpeed = 0.0f;
    comet->wobbleAmplitude = comet->wobbleFrequency = 0.0f;
    comet->startScale = 1.0f;
    comet->alpha = 1.0f;
    comet->swayAmplitude = kSway;
    comet->swayFrequency = kSway;
    comet->Reset();
    // From here on comets owns the comet and deletes it after its death.
    layer->comets.Add(comet);
}

} // namespace

void EffectsLayer::StartTaskComet(const std::string& tag, FPoint from, FPoint to)
{
    auto* comet = new ELParticle();
    comet->isTaskComet = true;
    comet->tag = tag;
    NPlayer::Instance()->StartLoopSound("SND_ROCKET", true);
    Launch(this, comet, "CometTask", from, to);
}

void EffectsLayer::StartBonusComet(int32_t bonusKind, FPoint from)
{
    auto* comet = new ELParticle();
    comet->isBonusComet = true;
    comet->bonusKind = bonusKind;
    NPlayer::Instance()->StartLoopSound("SND_ROCKET", true);
    comet->image = BonusIcons();
    // Kinds 1 to 4 use rows 0 to 3; another kind is used as the row unchanged, so 0 gives row 0
    // and 5 gives row 5.
    comet->celRow = bonusKind >= 1 && bonusKind <= 4 ? bonusKind - 1 : bonusKind;
    Launch(this, comet, "CometBonus", from, FPoint(kBonusTargetX, kBonusTargetY));
}

void EffectsLayer::OnParticleDeath(Particle* particle)
{
    auto* comet = dynamic_cast<ELParticle*>(particle);
    if (!comet) return;
    // The trail has to leave the comet before it is added to bursts, because bursts deletes what
    // it holds.
    IMoveItem* trail = comet->DetachCarried();
    if (trail) {
        bursts.Add(trail);
        if (auto* effect = dynamic_cast<NPyroEffect*>(trail)) effect->emitting = false;
    }
    auto* explosion = new NPyroEffect();
    // Added before it is set up, so bursts already owns the explosion if the throw below ends the
    // method early.
    bursts.Add(explosion);
    if (comet->isBonusComet) {
        PlaySoundNamed("SND_BONUS_ON_PANEL");
        explosion->Init("ExplosionBonus", comet->targetX, comet->targetY);
        explosion->Start();
        SharedPtr<LevelManager> level = board ? board->GetLevelManager() : SharedPtr<LevelManager>();
        if (!level) throw yasper::NullPointerException();
        // The bonus has to start before the event is sent, since the panel's handler reads the
        // level manager's bonus time fraction to fill its bar.
        level->StartBonus(comet->bonusKind);
        GetEventsManager()->Send(EventCode::BonusActivated, level.Get(), comet->bonusKind, 0);
        if (comet->bonusKind == 1) PlaySoundNamed("SND_BONUS_ACCELERATION");
        if (comet->bonusKind == 2) PlaySoundNamed("SND_BONUS_CLOCK");
        NPlayer::Instance()->StopLoopSound("SND_ROCKET");
        return;
    }
    if (comet->isTaskComet) {
        PlaySoundNamed("SND_TASK_ON_PANEL");
        explosion->Init("ExplosionTask", comet->targetX, comet->targetY);
        explosion->Start();
        GetEventsManager()->SendComplete(EventCode::TaskCometArrived, this, comet->tag, 0);
        NPlayer::Instance()->StopLoopSound("SND_ROCKET");
    }
}

} // namespace Kit
