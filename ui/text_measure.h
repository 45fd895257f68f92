#pragma once
#include <irrlicht.h>

#include <cstddef>
#include <string>

// Font look-up and text measuring shared by the widgets' click handling and drawing.
namespace topo {

struct GraphicsContext;

// The font of the table at index, falling back to the built-in font (index 0) and then to the
// engine's built-in font; null when there is no engine at all.
irr::gui::IGUIFont* toolkitFont(const GraphicsContext* ctx, int index);

// Width in pixels of the first n characters of text (bytes are characters, as the program's
// bitmap fonts hold one glyph per byte value). Without a font, 8 pixels per character.
int textWidth(irr::gui::IGUIFont* font, const char* text, size_t n);
// Height of the letter "A" (the line height of text areas); 14 without a font.
int lineHeight(irr::gui::IGUIFont* font);

// The text as it fits in maxWidth pixels: whole when it fits, else its longest start that fits
// followed by "..", with the spaces before the dots dropped ("" when not even ".." fits).
std::string fitText(irr::gui::IGUIFont* font, const char* text, int maxWidth);

// Copies n characters of text into a wide buffer of `capacity` characters (cut to fit).
void widenText(const char* text, size_t n, wchar_t* out, size_t capacity);

}  // namespace topo
