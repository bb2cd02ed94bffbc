// An effect that plays an animation script of "res/animations/": ten animated values, five of which
// move, fade and scale the effect's own image, and completions reported to a listener.
#pragma once

#include "tavro/SharedPtr.h"
#include "tavro/effects/BaseEffect.h"
#include "tavro/effects/xml/EffectBlock.h"
#include "tavro/effects/xml/EffectCommand.h"
#include "tavro/effects/xml/IXmlEffectListener.h"
#include "tavro/effects/xml/XmlEffectAction.h"

#include <pugixml.hpp>

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace Kit {

// The values a script addresses by name; any other name addresses nothing.
enum AnimParam
{
    PARAM_X,
    PARAM_Y,
    PARAM_ALPHA,
    PARAM_SCALEX,
    PARAM_SCALEY,
    PARAM_ANGLE,
    PARAM_PARAM1,
    PARAM_PARAM2,
    PARAM_PARAM3,
    PARAM_PARAM4,
    PARAM_COUNT
};

inline constexpr std::array<std::string_view, PARAM_COUNT> kAnimParamNames = {
    "x", "y", "alpha", "scalex", "scaley", "angle", "param1", "param2", "param3", "param4"};

// Main thread only. Scripts are parsed once per name and kept; every effect plays its own copies of
// the actions, blocks and commands, so changing one effect's action leaves the others alone.
class XmlEffect : public BaseEffect
{
public:
    XmlEffect();
    ~XmlEffect() override;

    // Reads "res/animations/<name>.xml" in place of the current script (nothing bound yet). A file that
    // does not parse is a fatal data error.
    void Load(const std::string& name);
    // Fills the tables from a parsed script document (the tables are emptied first).
    void Parse(const pugi::xml_document& document);

    // Binds every block, visible and running, no tweens, then runs the block "start".
    void Start() override;
    // As Start without running a block; the owner runs one by name.
    void Reset();
    // Starts the commands of the block; an unknown id is a fatal data error. A stopped effect's
    // tweens wait until it runs.
    void RunBlock(const std::string& blockId);
    // The action record, to read or change; an unknown id is a fatal data error. Params, targets,
    // time and easing count from the next binding; from values, set values and the image id from
    // the next start of a command.
    SharedPtr<XmlEffectAction> GetAction(const std::string& actionId);
    // The image of that resource id (which must exist); an empty id changes nothing.
    void SetImageById(const std::string& imageId);
    // Gives every command of every block (in order of block id) a new id and binds it. The
    // registry is emptied first.
    void BindBlocks();
    // The animated value of that name, or null.
    float* ResolveParam(const std::string& name);

    // Copies the animated alpha, scale and position into the drawing state.
    void OnTweenStep(const tween::TweenerParam& param) override;
    // Stops, tells the listener or runs the follow-up block, as the command's tag says.
    void OnTweenComplete(const tween::TweenerParam& param) override;

    // Forgets every parsed script, so the next load reads its file again.
    static void ClearScriptCache();

    IXmlEffectListener* listener = nullptr; // not owned
    std::string name;

    float x = 0.0f;
    float y = 0.0f;
    float alpha = 255.0f;
    float scalex = 1.0f;
    float scaley = 1.0f;
    float angle = 0.0f; // degrees; owners that turn their picture read it
    float param1 = 0.0f;
    float param2 = 0.0f;
    float param3 = 0.0f;
    float param4 = 0.0f;

    std::map<std::string, SharedPtr<XmlEffectAction>> actions;
    std::map<std::string, SharedPtr<EffectBlock>> blocks;
    std::map<std::string, SharedPtr<EffectCommand>> commands; // registry of bound commands by id
};

} // namespace Kit
