// System fonts rendered with FreeType from the installed faces (DejaVu where it is there).
#pragma once

#include "platform/gdi/SystemFont.h"

#include <memory>
#include <string>

namespace plat {

class FreeTypeFontEngine : public FontEngine
{
public:
    FreeTypeFontEngine();
    ~FreeTypeFontEngine() override;

    std::unique_ptr<SystemFont> CreateFont(const FontRequest& request) override;

    // The face file a request maps to: family by name (sans, serif or mono; sans for any unknown
    // name), then bold and italic; a missing style file falls back to the family's regular face
    // and then to the regular sans face. Each DejaVu face is looked for in QUORVALE_FONT_DIR, then
    // where fontconfig has it, then in the DejaVu packages' folders (QUORVALE_FONT_FOLDERS, a
    // colon-separated list, replaces those; empty, none); without any of them, the face fontconfig
    // prefers for sans-serif, serif or monospace in that style. Empty when no face is found.
    static std::string ResolveFaceFile(const FontRequest& request);

    struct Impl;

private:
    std::shared_ptr<Impl> mImpl;
};

} // namespace plat
