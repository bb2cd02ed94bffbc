// One action of an animation script: which values it animates, from and to what, for how long and
// with which easing.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

// The "type" of an action; any other text reads as ANIM_MOVE.
enum AnimActionType : int32_t
{
    ANIM_MOVE = 0,     // sets the "from" values, then tweens to the "to" values
    ANIM_CYCLE = 1,    // as move
    ANIM_PINGPONG = 2, // as move
    ANIM_WAIT = 3,     // a tween that animates nothing: a timer
    ANIM_SET = 4,      // sets the "to" values at once
    ANIM_SETIMAGE = 5, // the effect's image becomes the resource named in "to"
    ANIM_SPLINE = 6    // as move
};

// "easing"/"type", numbered as the tween transitions; any other text reads as EASING_LINEAR.
enum EasingType : int16_t
{
    EASING_LINEAR = 0,
    EASING_SINE = 1,
    EASING_QUINT = 2,
    EASING_QUART = 3,
    EASING_QUAD = 4,
    EASING_EXPO = 5,
    EASING_ELASTIC = 6,
    EASING_CUBIC = 7,
    EASING_CIRC = 8,
    EASING_BOUNCE = 9,
    EASING_BACK = 10
};

// "easing"/"subtype", numbered as the tween equations; any other text reads as EASING_IN.
enum EasingSubtype : int16_t
{
    EASING_IN = 0,
    EASING_OUT = 1,
    EASING_INOUT = 2
};

// Held by shared pointer: the effect's action table and the commands that play the action share one
// record, and owners change it at run time (XmlEffect::GetAction).
class XmlEffectAction
{
public:
    virtual ~XmlEffectAction() = default;

    // Reads one action element; the lists are emptied first.
    void Parse(const pugi::xml_node& node);

    // The codes of the names, by exact comparison (unknown names give 0).
    static int32_t ParseType(const std::string& text);
    static int16_t ParseEasing(const std::string& text);
    static int16_t ParseSubtype(const std::string& text);
    // Splits at every comma, blanks kept, an empty item counted; empty text gives an empty list.
    // Numbers are read as a decimal float in the C locale ("5abc" is 5, "abc" is 0).
    static void ParseValues(const std::string& text, std::vector<float>& values);
    static void ParseParams(const std::string& text, std::vector<std::string>& params);

    // The start or target value at the position of the first param of that name; nothing when the
    // action has no such param. A shorter list grows with zeros up to that position.
    void SetFrom(const std::string& param, float value);
    void SetTo(const std::string& param, float value);

    std::string id;
    int32_t type = ANIM_MOVE;
    int16_t transition = EASING_LINEAR;
    int16_t equation = EASING_INOUT; // every parse sets it (EASING_IN when absent)
    float time = 0.0f;               // milliseconds
    std::string imageId;             // "to" of a "setimage" action
    std::vector<float> fromValues;
    std::vector<float> toValues; // not for "setimage"
    std::vector<std::string> params;
};

} // namespace Kit
