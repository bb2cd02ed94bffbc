// The effect-file reader: a small XML reader for the one shape of file the engine takes, checking every
// value against the format's ranges. It never reads past the end of the bytes it is given.
#include "platform/particles/EffectDefinition.h"

#include "platform/sys/Excerpt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <map>
#include <set>
#include <sstream>

namespace PyroParticles {
namespace {

// Thrown by the reader, by Attributes and by the checks on the definition; ParseEffectDefinition
// catches it and makes the message from it. The line counts from 1.
struct ParseError
{
    int line;
    std::string fault;
};

struct Attribute
{
    std::string name;
    std::string value;
    int line = 1;
};

// Children are held by value, so the root owns the whole tree. Attributes keeps a reference to an
// element, which must outlive it.
struct Element
{
    std::string name;
    int line = 1;
    std::vector<Attribute> attributes;
    std::vector<Element> children;
};

// The root is depth 0, so depths 0 to 4 are read and depth 5 fails. This bounds the recursion of
// ReadElement, whatever the file holds.
constexpr int kMaxDepth = 4;

// A reader with one position, going forward only. It looks into the caller's bytes, which must
// stay in place while it reads; names and values are copied into the elements, so the tree does
// not need the bytes afterwards.
class XmlReader
{
public:
    explicit XmlReader(std::string_view bytes) : mText(bytes) {}

    Element ReadDocument()
    {
        // Comments and declarations may stand on both sides of the root, so they are skipped
        // before and after it; whatever else remains after the root is a fault.
        SkipMisc();
        if (AtEnd())
            Fail("no root element");
        Element root = ReadElement(0);
        SkipMisc();
        if (!AtEnd())
            Fail("text after the root element");
        return root;
    }

private:
    // The line reported is the one reading has reached, which for a missing end mark is the last
    // line and not the one where the element began.
    [[noreturn]] void Fail(const std::string& fault) { throw ParseError{mLine, fault}; }
    bool AtEnd() const { return mPos >= mText.size(); }
    // Past the end this gives a NUL, which a NUL byte in the file gives as well; the callers ask
    // AtEnd to tell the two apart when they choose a message.
    char Peek(size_t ahead = 0) const { return mPos + ahead < mText.size() ? mText[mPos + ahead] : '\0'; }
    bool StartsWith(std::string_view s) const { return mText.substr(mPos, s.size()) == s; }
    // The one place that moves mPos, so mLine counts each newline passed. It stops at the end of
    // the text, which keeps mPos within the range substr accepts.
    void Advance(size_t n = 1)
    {
        for (size_t i = 0; i < n && mPos < mText.size(); ++i, ++mPos)
            if (mText[mPos] == '\n')
                ++mLine;
    }
    void SkipSpace()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n'))
            Advance();
    }
    void SkipUntil(std::string_view end)
    {
        while (!AtEnd() && !StartsWith(end))
            Advance();
        if (AtEnd())
            Fail("unexpected end of file");
        Advance(end.size());
    }
    // Spaces, comments, the declaration.
    void SkipMisc()
    {
        // Spaces, comments and declarations can follow one another in any order, so the search
        // starts over after each. A byte order mark counts only as the very first bytes.
        for (;;) {
            SkipSpace();
            if (StartsWith("<!--"))
                SkipUntil("-->");
            else if (StartsWith("<?"))
                SkipUntil("?>");
            else if (mPos == 0 && StartsWith("\xEF\xBB\xBF"))
                Advance(3);
            else
                return;
        }
    }
    // ASCII only: a byte above 0x7F ends a name. The first character has no stricter rule, so a
    // name may begin with a digit.
    static bool NameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ':' || c == '.';
    }
    std::string ReadName()
    {
        const size_t begin = mPos;
        while (!AtEnd() && NameChar(Peek()))
            Advance();
        if (mPos == begin)
            Fail(AtEnd() ? "unexpected end of file" : "a name was expected");
        return std::string(mText.substr(begin, mPos - begin));
    }
    // The quote that opens the value must close it; the other kind may stand inside. Line breaks
    // are kept as they are.
    std::string ReadValue()
    {
        const char quote = Peek();
        if (quote != '"' && quote != '\'')
            Fail(AtEnd() ? "unexpected end of file" : "a quoted value was expected");
        Advance();
        std::string value;
        while (!AtEnd() && Peek() != quote) {
            if (Peek() == '<')
                Fail("'<' in a value");
            // The decoded character is added and reading goes on after the entity, so nothing is
            // decoded twice: &amp;lt; gives the four characters &lt;. Numeric references are not
            // among the five and fail.
            if (Peek() == '&') {
                static const std::pair<std::string_view, char> kEntities[] = {
                    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
                bool known = false;
                for (const auto& [entity, c] : kEntities) {
                    if (StartsWith(entity)) {
                        value += c;
                        Advance(entity.size());
                        known = true;
                        break;
                    }
                }
                if (!known)
                    Fail("unknown entity in a value");
                continue;
            }
            value += Peek();
            Advance();
        }
        if (AtEnd())
            Fail("unexpected end of file");
        Advance();
        return value;
    }
    // Reads one element from its '<' through its end, calling itself for each child. The caller
    // must have skipped the spaces before it.
    Element ReadElement(int depth)
    {
        if (depth > kMaxDepth)
            Fail("elements nested too deeply");
        if (Peek() != '<')
            Fail("an element was expected");
        Element e;
        e.line = mLine;
        Advance();
        e.name = ReadName();
        for (;;) {
            // Tells whether any space was skipped before the next attribute: in a="1"b="2" the
            // position has not moved when b is reached, and that is a fault. The two ways of
            // ending the tag are tested first, as they need no space.
            const size_t before = mPos;
            SkipSpace();
            if (AtEnd())
                Fail("unexpected end of file");
            if (StartsWith("/>")) {
                Advance(2);
                return e;
            }
            if (Peek() == '>') {
                Advance();
                break;
            }
            if (mPos == before)
                Fail("a space was expected between attributes");
            Attribute a;
            a.line = mLine;
            a.name = ReadName();
            SkipSpace();
            if (Peek() != '=')
                Fail(AtEnd() ? "unexpected end of file" : "'=' was expected");
            Advance();
            SkipSpace();
            a.value = ReadValue();
            // Names must be unique within the element, because Attributes::Find returns the first
            // match and a second value would be lost without a word.
            for (const Attribute& other : e.attributes)
                if (other.name == a.name) Fail("attribute '" + plat::ExcerptUtf8(a.name) + "' given twice");
            e.attributes.push_back(std::move(a));
        }
        for (;;) {
            SkipSpace();
            if (AtEnd())
                Fail("unexpected end of file");
            if (StartsWith("<!--")) {
                SkipUntil("-->");
            } else if (StartsWith("</")) {
                Advance(2);
                const std::string closing = ReadName();
                if (closing != e.name)
                    Fail("'" + plat::ExcerptUtf8(closing) + "' closes '" + plat::ExcerptUtf8(e.name) + "'");
                SkipSpace();
                if (Peek() != '>')
                    Fail(AtEnd() ? "unexpected end of file" : "'>' was expected");
                Advance();
                return e;
            } else if (Peek() == '<') {
                e.children.push_back(ReadElement(depth + 1));
            } else {
                // Elements carry their data in attributes alone, so any character other than space
                // between the tags is refused.
                Fail("text is not allowed here");
            }
        }
    }

    std::string_view mText;
    size_t mPos = 0;
    int mLine = 1;
};

// ---- Values ------------------------------------------------------------------------------------------

std::vector<std::string> Words(const std::string& s)
{
    // Runs of white space count as one gap and give no empty words: "1  2" gives "1" and "2",
    // since the second space finds word empty.
    std::vector<std::string> words;
    std::string word;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// A number in the C locale: digits with an optional sign, point and exponent.
bool ParseNumber(const std::string& word, double& out)
{
    if (word.empty() || word.size() > 32)
        return false;
    // Lets only the characters of a decimal number through, which shuts out words such as "inf",
    // "nan" and "0x10" before the stream sees them.
    for (char c : word)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    std::istringstream in(word);
    // The program's global locale may use a decimal comma; the classic one reads a point
    // everywhere.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // The whole word must be used up, so "1.5.2" is refused, and so is a value too large for a
    // double, such as "1e999". On failure out keeps its old value.
    if (in.fail() || !in.eof() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Typed access to the attributes of one element. Each lookup notes the name it asked for, and
// CheckAllKnown then refuses the attributes nobody asked for; it must therefore come after the
// last lookup of an optional attribute.
class Attributes
{
public:
    explicit Attributes(const Element& e) : mElement(e) {}

    const Attribute* Find(const char* name)
    {
        // Noted even when the attribute is absent: asking for a name is what makes it a legal one.
        mKnown.insert(name);
        for (const Attribute& a : mElement.attributes)
            if (a.name == name)
                return &a;
        return nullptr;
    }
    const Attribute& Need(const char* name)
    {
        const Attribute* a = Find(name);
        // There is no attribute to take a line from, so the element's own line is reported.
        if (!a)
            throw ParseError{mElement.line, "'" + std::string(name) + "' is missing"};
        return *a;
    }
    static ParseError Bad(const Attribute& a)
    {
        return ParseError{a.line, "bad value for '" + plat::ExcerptUtf8(a.name) + "'"};
    }

    // Numbers with count words, each within [lo, hi].
    void Numbers(const char* name, int count, double lo, double hi, float* out)
    {
        const Attribute* a = Find(name);
        // An absent attribute leaves out untouched, so the caller's default stands. Callers that
        // require it call Need as well.
        if (!a)
            return;
        const std::vector<std::string> words = Words(a->value);
        if (static_cast<int>(words.size()) != count)
            throw Bad(*a);
        for (int i = 0; i < count; ++i) {
            double v = 0.0;
            // The range is checked in double, before the value is narrowed to float.
            if (!ParseNumber(words[size_t(i)], v) || v < lo || v > hi)
                throw Bad(*a);
            out[i] = static_cast<float>(v);
        }
    }
    void Number(const char* name, double lo, double hi, float& out) { Numbers(name, 1, lo, hi, &out); }
    void Integer(const char* name, int lo, int hi, int& out)
    {
        const Attribute* a = Find(name);
        if (!a)
            return;
        double v = 0.0;
        const std::vector<std::string> words = Words(a->value);
        // The value is judged by its size and not its spelling: "3.0" and "1e2" pass as 3 and 100,
        // "2.5" fails. The limits are ints, so a value that passes fits the cast below.
        if (words.size() != 1 || !ParseNumber(words[0], v) || v != std::floor(v) || v < lo || v > hi)
            throw Bad(*a);
        out = static_cast<int>(v);
    }
    // A "min max" pair with min <= max (or, not ordered, a "start end" pair).
    void Pair(const char* name, double lo, double hi, Range& out, bool ordered = true)
    {
        // Starts from the present pair, so that an absent attribute writes the same values back.
        float v[2] = {out.min, out.max};
        Numbers(name, 2, lo, hi, v);
        if (ordered && v[0] > v[1])
            throw Bad(Need(name));
        out = {v[0], v[1]};
    }
    // Every attribute must have been asked for.
    void CheckAllKnown()
    {
        for (const Attribute& a : mElement.attributes)
            if (!mKnown.count(a.name))
                throw ParseError{a.line, "unknown attribute '" + plat::ExcerptUtf8(a.name) + "'"};
    }

private:
    const Element& mElement;
    std::set<std::string> mKnown;
};

// Takes exactly eight digits with no prefix; eight shifts of four bits fill the 32 bits without
// loss. "80FF0000" gives 0x80FF0000, whose top byte is the alpha.
bool ParseHex32(const std::string& s, uint32_t& out)
{
    if (s.size() != 8)
        return false;
    uint32_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = (v << 4) | uint32_t(d);
    }
    out = v;
    return true;
}

// Starts from the defaults of EmitterDefinition and overwrites what the file gives. The emitter's
// own attributes are all looked up and checked before its children are read.
EmitterDefinition ReadEmitter(const Element& e)
{
    EmitterDefinition d;
    Attributes a(e);
    d.name = a.Need("name").value;
    bool printable = true;
    // The cast matters where char is signed: bytes of UTF-8 text above 0x7F would be negative
    // there and be taken for control characters. The limit of 64 below counts bytes.
    for (char c : d.name)
        printable = printable && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    // An emitter is created by its name as text: no control characters (a NUL would cut it short).
    if (d.name.empty() || d.name.size() > 64 || !printable)
        throw Attributes::Bad(a.Need("name"));
    if (const Attribute* t = a.Find("texture")) {
        static const std::map<std::string, ParticleShape> kShapes = {
            {"soft", ParticleShape::Soft}, {"disc", ParticleShape::Disc},     {"ring", ParticleShape::Ring},
            {"spark", ParticleShape::Spark}, {"star", ParticleShape::Star}, {"square", ParticleShape::Square}};
        auto it = kShapes.find(t->value);
        if (it == kShapes.end())
            throw Attributes::Bad(*t);
        d.texture = it->second;
    }
    a.Integer("texture_size", kMinTextureSize, kMaxTextureSize, d.textureSize);
    if (const Attribute* b = a.Find("blend")) {
        if (b->value == "add")
            d.additive = true;
        else if (b->value == "normal")
            d.additive = false;
        else
            throw Attributes::Bad(*b);
    }
    a.Number("start", 0.0, 3600.0, d.start);
    a.Number("duration", -1.0, 3600.0, d.duration);
    // The range above lets everything from -1 up through, but the only negative with a meaning is
    // -1, endless; -0.5 is refused here.
    if (d.duration < 0.0f && d.duration != -1.0f)
        throw Attributes::Bad(a.Need("duration"));
    a.Number("rate", 0.0, 100000.0, d.rate);
    a.Integer("max", 1, kMaxParticles, d.max);
    a.Integer("burst", 0, kMaxParticles, d.burst);
    a.Pair("life", 0.01, 60.0, d.life);
    a.Pair("speed", 0.0, 10000.0, d.speed);
    // Not ordered, because these are the widths at birth and at death: "32 4" is a particle that
    // shrinks.
    a.Pair("size", 0.0, 1024.0, d.size, false);
    a.Pair("spin", -3600.0, 3600.0, d.spin);
    a.Number("direction", -3600.0, 3600.0, d.direction);
    a.Number("spread", 0.0, 360.0, d.spread);
    float gravity[2] = {0.0f, 0.0f};
    a.Numbers("gravity", 2, -10000.0, 10000.0, gravity);
    d.gravityX = gravity[0];
    d.gravityY = gravity[1];
    a.Number("drag", 0.0, 100.0, d.drag);
    if (const Attribute* s = a.Find("shape")) {
        if (s->value == "point")
            d.shape = BirthShape::Point;
        else if (s->value == "circle")
            d.shape = BirthShape::Circle;
        else if (s->value == "rect")
            d.shape = BirthShape::Rect;
        else
            throw Attributes::Bad(*s);
    }
    a.Number("radius", 0.0, 2048.0, d.radius);
    float extent[2] = {0.0f, 0.0f};
    a.Numbers("extent", 2, 0.0, 4096.0, extent);
    d.extentX = extent[0];
    d.extentY = extent[1];
    a.Number("stretch", 0.0, 100.0, d.stretch);
    a.CheckAllKnown();

    for (const Element& child : e.children) {
        Attributes c(child);
        if (child.name == "color") {
            ColorKey key;
            // Number lets a missing attribute pass, so the call of Need after it is what makes t
            // required.
            c.Number("t", 0.0, 1.0, key.t);
            c.Need("t");
            const Attribute& argb = c.Need("argb");
            if (!ParseHex32(argb.value, key.argb))
                throw Attributes::Bad(argb);
            c.CheckAllKnown();
            // ColorAt searches the keys in order, so they may not go back in time. Two keys at the
            // same t are allowed and make a hard step in colour.
            if (!d.colors.empty() && key.t < d.colors.back().t)
                throw ParseError{child.line, "colours out of order"};
            d.colors.push_back(key);
        } else if (child.name == "burst") {
            // Bursts may come in any order, as the emitter keeps a separate flag for each of them.
            BurstKey key;
            c.Number("t", 0.0, 3600.0, key.t);
            c.Need("t");
            c.Integer("count", 0, kMaxParticles, key.count);
            c.Need("count");
            c.CheckAllKnown();
            if (d.bursts.size() >= 64)
                throw ParseError{child.line, "too many bursts"};
            d.bursts.push_back(key);
        } else {
            throw ParseError{child.line, "unknown element '" + plat::ExcerptUtf8(child.name) + "'"};
        }
    }
    // ColorAt takes the first key without checking that there is one, so an emitter must have at
    // least one colour.
    if (d.colors.empty())
        throw ParseError{e.line, "emitter '" + plat::ExcerptUtf8(d.name) + "' has no colour"};
    return d;
}

} // namespace

// For size 20 20 without stretch the width is 24 and the result (24 + 4) * 24 = 672. With stretch
// 1, a top speed of 100 and no gravity the length doubles to 48, and the result is 1344.
double EmitterDrawnArea(const EmitterDefinition& e)
{
    // The largest random scale, 1.2, as 6 / 5: a whole size of a multiple of 5 gives a whole width.
    const double width = std::max(std::fabs(double(e.size.min)), std::fabs(double(e.size.max))) * 6.0 / 5.0;
    double length = width;
    if (e.stretch > 0.0f) {
        // Drag is left out: it can only slow a particle, so the speed found here stays an upper
        // bound.
        const double fastest =
            double(e.speed.max) + std::hypot(double(e.gravityX), double(e.gravityY)) * double(e.life.max);
        length = width * (1.0 + double(e.stretch) * fastest / 100.0);
    }
    // The floor of 1 on the length gives even a particle of size 0 a cost of 4 pixels.
    return (width + 4.0) * std::max(length, 1.0);
}

// On failure out is not touched, since the definition is built in a local and moved out only at
// the end. Only ParseError is caught; other exceptions go on to the caller.
bool ParseEffectDefinition(std::string_view bytes, const std::string& fileName, EffectDefinition& out,
                           std::string& error)
{
    try {
        XmlReader reader(bytes);
        const Element root = reader.ReadDocument();
        if (root.name != "effect")
            throw ParseError{root.line, "the root is not 'effect'"};
        Attributes a(root);
        const Attribute& version = a.Need("version");
        // Compared as text, so "1.0" or " 1" is not version 1.
        if (version.value != "1")
            throw Attributes::Bad(version);
        EffectDefinition def;
        if (const Attribute* seed = a.Find("seed")) {
            double v = 0.0;
            // A double holds every whole number up to 4294967295 exactly, so the largest 32-bit
            // seed survives the trip. The value is not split into words, so spaces around it are
            // refused.
            if (!ParseNumber(seed->value, v) || v != std::floor(v) || v < 0.0 || v > 4294967295.0)
                throw Attributes::Bad(*seed);
            def.seed = static_cast<uint32_t>(v);
        }
        a.CheckAllKnown();
        int particles = 0;
        double pixels = 0.0;
        for (const Element& child : root.children) {
            if (child.name != "emitter")
                throw ParseError{child.line, "unknown element '" + plat::ExcerptUtf8(child.name) + "'"};
            if (static_cast<int>(def.emitters.size()) >= kMaxEmitters)
                throw ParseError{child.line, "more than 16 emitters"};
            EmitterDefinition e = ReadEmitter(child);
            // EngineFile::CreateEmitter finds an emitter by its name and takes the first match; a
            // second one of that name could not be reached.
            for (const EmitterDefinition& other : def.emitters)
                if (other.name == e.name)
                    throw ParseError{child.line, "emitter '" + plat::ExcerptUtf8(e.name) + "' named twice"};
            particles += e.max;
            // Checked after each emitter, so the sum stays far below the range of an int.
            if (particles > kMaxEffectParticles)
                throw ParseError{child.line, "the emitters' pools hold more than " +
                                                 std::to_string(kMaxEffectParticles) +
                                                 " particles together (the sum of 'max')"};
            // With the default size of 16 a particle costs (19.2 + 4) * 19.2 = 445.44 pixels, so a
            // single emitter with a max of 4096 comes to about 1824522 and is refused.
            pixels += double(e.max) * EmitterDrawnArea(e);
            if (pixels > double(kMaxEffectPixels))
                throw ParseError{child.line,
                                 "the emitters' particles may cost more than " +
                                     std::to_string(kMaxEffectPixels) +
                                     " pixels of drawing together (the sum of 'max' x the drawn size of a "
                                     "particle)"};
            def.emitters.push_back(std::move(e));
        }
        if (def.emitters.empty())
            throw ParseError{root.line, "no emitter"};
        out = std::move(def);
        return true;
    } catch (const ParseError& e) {
        // The message starts with a colon and a space, the form LoadEffectFile gives its own
        // messages; it passes this one on unchanged.
        error = ": " + fileName + ":" + std::to_string(e.line) + ": " + e.fault;
        return false;
    }
}

} // namespace PyroParticles
